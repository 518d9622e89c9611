// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/mouseguard.h>

#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Records every mouse event that reaches it, to show that the guard passes all of them on.
class SpyWidget : public QWidget
{
public:
    QList<QEvent::Type> received;

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            received.append(event->type());
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

class SpyObject : public QObject
{
public:
    int mouseEvents = 0;

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++mouseEvents;
        return QObject::event(event);
    }
};

// The button that caused the event and the set still held after it are passed separately so
// that a press of another button during a left drag can be told apart from the left press.
void send(QObject *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(
        type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

Q_DECLARE_METATYPE(Qt::MouseButton)

class TestMouseGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void leftPressGrabsAndLeftReleaseUngrabs();
    void otherButtonsLeaveTheGrabAlone_data();
    void otherButtonsLeaveTheGrabAlone();
    void doubleClickTakesNoGrab_data();
    void doubleClickTakesNoGrab();
    void widgetReceivesEveryEvent();
    void nonWidgetPassesThrough();
    void oneGuardServesTwoWidgets();
    void removedGuardHasNoEffect();
    void widgetDestroyedWhileGrabbing();
};

void TestMouseGuard::cleanup()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void TestMouseGuard::leftPressGrabsAndLeftReleaseUngrabs()
{
    QWidget widget;
    widget.show();
    GraphicsViewportMouseGuard guard;
    widget.installEventFilter(&guard);

    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &widget);
    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::otherButtonsLeaveTheGrabAlone_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
    QTest::newRow("back") << Qt::BackButton;
}

void TestMouseGuard::otherButtonsLeaveTheGrabAlone()
{
    QFETCH(Qt::MouseButton, button);
    QWidget widget;
    widget.show();
    GraphicsViewportMouseGuard guard;
    widget.installEventFilter(&guard);

    send(&widget, QEvent::MouseButtonPress, button, button);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    send(&widget, QEvent::MouseButtonRelease, button, Qt::NoButton);

    // During a left drag another button's press and release, with the left button still in the
    // held set, must not end the grab.
    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(&widget, QEvent::MouseButtonPress, button, Qt::LeftButton | button);
    send(&widget, QEvent::MouseButtonRelease, button, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &widget);
    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::doubleClickTakesNoGrab_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
}

void TestMouseGuard::doubleClickTakesNoGrab()
{
    QFETCH(Qt::MouseButton, button);
    QWidget widget;
    widget.show();
    GraphicsViewportMouseGuard guard;
    widget.installEventFilter(&guard);

    send(&widget, QEvent::MouseButtonDblClick, button, button);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::widgetReceivesEveryEvent()
{
    SpyWidget widget;
    widget.show();
    GraphicsViewportMouseGuard guard;
    widget.installEventFilter(&guard);

    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(&widget, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(&widget, QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton);
    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    send(&widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);

    const QList<QEvent::Type> expected {QEvent::MouseButtonPress, QEvent::MouseButtonPress,
        QEvent::MouseButtonRelease, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick};
    QCOMPARE(widget.received, expected);
}

void TestMouseGuard::nonWidgetPassesThrough()
{
    SpyObject object;
    GraphicsViewportMouseGuard guard;
    object.installEventFilter(&guard);

    send(&object, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(object.mouseEvents, 1);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::oneGuardServesTwoWidgets()
{
    QWidget first, second;
    first.show();
    second.show();
    GraphicsViewportMouseGuard guard;
    first.installEventFilter(&guard);
    second.installEventFilter(&guard);

    send(&first, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &first);
    send(&first, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    send(&second, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &second);
    send(&second, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::removedGuardHasNoEffect()
{
    QWidget widget;
    widget.show();
    auto *guard = new GraphicsViewportMouseGuard(&widget);
    widget.installEventFilter(guard);
    widget.removeEventFilter(guard);

    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QCOMPARE(guard->parent(), &widget);
}

void TestMouseGuard::widgetDestroyedWhileGrabbing()
{
    GraphicsViewportMouseGuard guard;
    auto grabbing = std::make_unique<QWidget>();
    grabbing->show();
    grabbing->installEventFilter(&guard);
    send(grabbing.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), grabbing.get());

    grabbing.reset();
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    QWidget next;
    next.show();
    next.installEventFilter(&guard);
    send(&next, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &next);
    send(&next, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

QTEST_MAIN(TestMouseGuard)
#include "tst_mouseguard.moc"
