// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/mouseguard.h>

#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Records the presses, releases and drag moves that reach it, to show that the guard passes all of
// them on and which widget a drag reaches. Like any plain widget it ignores presses, so Qt hands
// them on to its parent.
class SpyWidget : public QWidget
{
public:
    using QWidget::QWidget;

    QList<QEvent::Type> received;

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            received.append(event->type());
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

// Runs a host's reaction to a left press from inside its mousePressEvent, as a view does that
// opens a context menu or a dialog on a click.
class ReactingWidget : public QWidget
{
public:
    std::function<void()> onLeftPress;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onLeftPress)
            onLeftPress();
    }
};

// Records the events of mouse types that reach an object that is not a widget.
class SpyObject : public QObject
{
public:
    QList<QEvent::Type> received;

    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            received.append(event->type());
            break;
        default:
            break;
        }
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

// Mouse input through the window system, routed by Qt as a user's would be: to the grabber, to
// an open popup, or past a window blocked by a modal one.
void pressOn(QWidget *widget)
{
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
        widget->mapTo(widget->window(), QPoint(5, 5)));
}

void releaseOn(QWidget *widget)
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
        widget->mapTo(widget->window(), QPoint(5, 5)));
}

void showExposed(QWidget *widget, const QPoint &position)
{
    widget->setGeometry(QRect(position, QSize(100, 100)));
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
}

// A shown widget whose mouse input passes through a guard.
template<typename Widget> struct GuardedWidget
{
    Widget widget;
    GraphicsViewportMouseGuard guard;

    GuardedWidget()
    {
        widget.show();
        widget.installEventFilter(&guard);
    }
};

// A guarded viewport on screen beside another window: once the viewport no longer holds the
// mouse, a click on the other window reaches it.
template<typename Viewport> struct ViewportBesideWindow
{
    Viewport viewport;
    SpyWidget other;
    GraphicsViewportMouseGuard guard;

    ViewportBesideWindow()
    {
        showExposed(&viewport, QPoint(0, 0));
        showExposed(&other, QPoint(200, 0));
        viewport.installEventFilter(&guard);
    }
};

// How a test drags: through the window system, routed by Qt to the grabber or the widget under the
// pointer, or sent by the application straight to a widget.
enum class Delivery
{
    WindowSystem,
    Sent
};

void pressLeft(QWidget *widget, Delivery delivery)
{
    if (delivery == Delivery::WindowSystem)
        pressOn(widget);
    else
        send(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
}

void moveLeft(QWidget *widget, Delivery delivery)
{
    if (delivery == Delivery::WindowSystem)
        QTest::mouseMove(
            widget->window()->windowHandle(), widget->mapTo(widget->window(), QPoint(7, 7)));
    else
        send(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
}

void releaseLeft(QWidget *widget, Delivery delivery)
{
    if (delivery == Delivery::WindowSystem)
        releaseOn(widget);
    else
        send(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// The widgets of a WindowWithViewport, as data tables name them.
enum class Which
{
    Nobody,
    Item,
    Viewport,
    Other
};

// A window with a view's viewport in it and, on the viewport, a plain widget that ignores presses;
// another window beside it. Where the guard goes is up to each test.
struct WindowWithViewport
{
    QWidget window;
    QWidget *const viewport = new QWidget(&window);
    SpyWidget *const item = new SpyWidget(viewport);
    QWidget other;
    GraphicsViewportMouseGuard guard;

    WindowWithViewport()
    {
        viewport->setGeometry(20, 20, 70, 70);
        item->setGeometry(10, 10, 40, 40);
        showExposed(&window, QPoint(0, 0));
        showExposed(&other, QPoint(200, 0));
    }

    QWidget *widget(Which which)
    {
        switch (which) {
        case Which::Item:
            return item;
        case Which::Viewport:
            return viewport;
        case Which::Other:
            return &other;
        case Which::Nobody:
            break;
        }
        return nullptr;
    }
};

// Installs a guard on the whole application for one test, as a host may.
class ApplicationWideInstall
{
public:
    explicit ApplicationWideInstall(QObject *guard) : m_guard(guard)
    {
        QCoreApplication::instance()->installEventFilter(m_guard);
    }
    ~ApplicationWideInstall() { QCoreApplication::instance()->removeEventFilter(m_guard); }

private:
    QObject *const m_guard;
    Q_DISABLE_COPY(ApplicationWideInstall)
};

} // namespace

Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Delivery)
Q_DECLARE_METATYPE(Which)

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
    void popupOpenedByLeftPressEndsTheGrab();
    void modalDialogOpenedByLeftPressEndsTheGrab();
    void guardDestroyedDuringDragReleases();
    void guardRemovedDuringDragReleasesAtItsEnd();
    void hidingTheWidgetReleases();
    void applicationsOwnGrabIsKept();
    void grabTakenByAnotherWidgetIsLeftAlone();
    void grabHeldByAnotherWidgetIsKept_data();
    void grabHeldByAnotherWidgetIsKept();
    void pressHandedOnToAGuardedParentTakesNoGrab_data();
    void pressHandedOnToAGuardedParentTakesNoGrab();
    void applicationWideGuardGrabsForThePressedWidget_data();
    void applicationWideGuardGrabsForThePressedWidget();
    void guardHasItsOwnMetaObject();
    void plainEventsOfMouseTypesAreNoMouseEvents_data();
    void plainEventsOfMouseTypesAreNoMouseEvents();
};

void TestMouseGuard::cleanup()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void TestMouseGuard::leftPressGrabsAndLeftReleaseUngrabs()
{
    GuardedWidget<QWidget> guarded;
    QWidget &widget = guarded.widget;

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
    GuardedWidget<QWidget> guarded;
    QWidget &widget = guarded.widget;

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
    GuardedWidget<QWidget> guarded;
    QWidget &widget = guarded.widget;

    send(&widget, QEvent::MouseButtonDblClick, button, button);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::widgetReceivesEveryEvent()
{
    GuardedWidget<SpyWidget> guarded;
    SpyWidget &widget = guarded.widget;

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
    QCOMPARE(object.received, QList<QEvent::Type> {QEvent::MouseButtonPress});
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

    // The guard must not touch the destroyed widget afterwards, which only the address
    // sanitizer would report.
    grabbing.reset();
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    QWidget next;
    next.show();
    next.installEventFilter(&guard);
    send(&next, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &next);
    send(&next, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

void TestMouseGuard::popupOpenedByLeftPressEndsTheGrab()
{
    ViewportBesideWindow<ReactingWidget> windows;
    ReactingWidget &viewport = windows.viewport;
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    viewport.onLeftPress = [&] { menu.popup(viewport.mapToGlobal(QPoint(5, 5))); };

    pressOn(&viewport);
    QVERIFY(menu.isVisible());
    // The release goes to the open popup, never to the viewport.
    releaseOn(&menu);
    menu.close();

    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QTest::mouseClick(windows.other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(windows.other.received.contains(QEvent::MouseButtonPress));
}

void TestMouseGuard::modalDialogOpenedByLeftPressEndsTheGrab()
{
    ViewportBesideWindow<ReactingWidget> windows;
    ReactingWidget &viewport = windows.viewport;
    QWidget *grabberInDialog = &viewport;
    viewport.onLeftPress = [&] {
        QDialog dialog;
        dialog.setGeometry(400, 0, 100, 100);
        QTimer::singleShot(0, &dialog, [&] {
            // The window system sends the release to the window that holds the grab, and the
            // dialog blocks that window, so the release reaches no widget.
            releaseOn(&viewport);
            grabberInDialog = QWidget::mouseGrabber();
            dialog.accept();
        });
        dialog.exec();
    };

    pressOn(&viewport);
    // The viewport must not keep the mouse from the dialog.
    QCOMPARE(grabberInDialog, nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QTest::mouseClick(windows.other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(windows.other.received.contains(QEvent::MouseButtonPress));
}

void TestMouseGuard::guardDestroyedDuringDragReleases()
{
    QWidget widget;
    widget.show();
    auto guard = std::make_unique<GraphicsViewportMouseGuard>();
    widget.installEventFilter(guard.get());
    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &widget);

    guard.reset();
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

void TestMouseGuard::guardRemovedDuringDragReleasesAtItsEnd()
{
    ViewportBesideWindow<SpyWidget> windows;
    SpyWidget &widget = windows.viewport;
    pressOn(&widget);
    QCOMPARE(QWidget::mouseGrabber(), &widget);

    widget.removeEventFilter(&windows.guard);
    // The drag goes on under the grab; the release ends it even with the guard gone.
    QTest::mouseMove(widget.windowHandle(), QPoint(90, 50));
    QCOMPARE(QWidget::mouseGrabber(), &widget);
    releaseOn(&widget);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    QTest::mouseClick(windows.other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(windows.other.received.contains(QEvent::MouseButtonPress));
}

void TestMouseGuard::hidingTheWidgetReleases()
{
    QWidget window;
    auto *child = new QWidget(&window);
    child->setGeometry(0, 0, 50, 50);
    window.show();
    GraphicsViewportMouseGuard guard;
    child->installEventFilter(&guard);

    send(child, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), child);
    child->hide();
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    // Hiding the window hides the child too.
    child->show();
    send(child, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), child);
    window.hide();
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::applicationsOwnGrabIsKept()
{
    GuardedWidget<QWidget> guarded;
    QWidget &widget = guarded.widget;
    widget.grabMouse();

    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), &widget);
}

void TestMouseGuard::grabTakenByAnotherWidgetIsLeftAlone()
{
    QWidget widget, taker;
    widget.show();
    taker.show();
    GraphicsViewportMouseGuard guard;
    widget.installEventFilter(&guard);

    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    taker.grabMouse();
    send(&taker, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), &taker);
}

void TestMouseGuard::grabHeldByAnotherWidgetIsKept_data()
{
    // Which widget the application grabbed, and where the drag goes.
    QTest::addColumn<Which>("holder");
    QTest::addColumn<Delivery>("delivery");
    QTest::newRow("child of the viewport, through the window")
        << Which::Item << Delivery::WindowSystem;
    QTest::newRow("child of the viewport, sent to it") << Which::Item << Delivery::Sent;
    QTest::newRow("the viewport, through the window") << Which::Viewport << Delivery::WindowSystem;
    QTest::newRow("another window, sent to the viewport's child") << Which::Other << Delivery::Sent;
}

void TestMouseGuard::grabHeldByAnotherWidgetIsKept()
{
    // QWidget::grabMouse() silently ends the grab of whichever widget holds it, so a guard that
    // grabbed on a press its widget was handed on would take the application's grab away and
    // then end it with the release.
    QFETCH(Which, holder);
    QFETCH(Delivery, delivery);
    WindowWithViewport windows;
    windows.window.installEventFilter(&windows.guard);
    windows.viewport->installEventFilter(&windows.guard);
    QWidget *const grabber = windows.widget(holder);
    grabber->grabMouse();

    pressLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), grabber);
    moveLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), grabber);
    releaseLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), grabber);
}

void TestMouseGuard::pressHandedOnToAGuardedParentTakesNoGrab_data()
{
    QTest::addColumn<Delivery>("delivery");
    QTest::newRow("through the window") << Delivery::WindowSystem;
    QTest::newRow("sent to the child") << Delivery::Sent;
}

void TestMouseGuard::pressHandedOnToAGuardedParentTakesNoGrab()
{
    // The child under the pointer ignores the press and Qt hands it on to the guarded window. A
    // grab there would take the drag's moves from the child that was pressed.
    QFETCH(Delivery, delivery);
    WindowWithViewport windows;
    windows.window.installEventFilter(&windows.guard);

    pressLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    moveLeft(windows.item, delivery);
    QVERIFY(windows.item->received.contains(QEvent::MouseMove));
    releaseLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    // Pressed where it has no child, the window is the first to receive the press and grabs.
    pressLeft(&windows.window, delivery);
    QCOMPARE(QWidget::mouseGrabber(), &windows.window);
    releaseLeft(&windows.window, delivery);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestMouseGuard::applicationWideGuardGrabsForThePressedWidget_data()
{
    // Which widget the application grabbed beforehand, if any, and how the drag on the child of
    // the viewport is delivered.
    QTest::addColumn<Which>("holder");
    QTest::addColumn<Delivery>("delivery");
    QTest::newRow("no grab, through the window") << Which::Nobody << Delivery::WindowSystem;
    QTest::newRow("no grab, sent") << Which::Nobody << Delivery::Sent;
    QTest::newRow("grab on the child, through the window") << Which::Item << Delivery::WindowSystem;
    QTest::newRow("grab in another window, sent") << Which::Other << Delivery::Sent;
}

void TestMouseGuard::applicationWideGuardGrabsForThePressedWidget()
{
    // Installed on the application, the guard sees the press at the child first and then at
    // every parent that Qt hands it on to. Only the child may grab, and only if nobody holds the
    // grab already.
    QFETCH(Which, holder);
    QFETCH(Delivery, delivery);
    WindowWithViewport windows;
    const ApplicationWideInstall install(&windows.guard);
    QWidget *const grabber = windows.widget(holder);
    if (grabber)
        grabber->grabMouse();
    QWidget *const duringTheDrag = grabber ? grabber : windows.item;

    pressLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), duringTheDrag);
    moveLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), duringTheDrag);
    releaseLeft(windows.item, delivery);
    QCOMPARE(QWidget::mouseGrabber(), grabber);
}

// Found by qobject_cast and reported by its own class name, as a QObject a host looks up.
void TestMouseGuard::guardHasItsOwnMetaObject()
{
    GraphicsViewportMouseGuard guard;
    QObject *object = &guard;
    QCOMPARE(qobject_cast<GraphicsViewportMouseGuard *>(object), &guard);
    QCOMPARE(guard.metaObject(), &GraphicsViewportMouseGuard::staticMetaObject);
    QVERIFY(guard.inherits(GraphicsViewportMouseGuard::staticMetaObject.className()));
}

void TestMouseGuard::plainEventsOfMouseTypesAreNoMouseEvents_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<bool>("posted");

    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
             QEvent::MouseButtonDblClick, QEvent::MouseMove}) {
        const QByteArray name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        QTest::addRow("%s, sent", name.constData()) << type << false;
        QTest::addRow("%s, posted", name.constData()) << type << true;
    }
}

void TestMouseGuard::plainEventsOfMouseTypesAreNoMouseEvents()
{
    // A host may send or post a plain QEvent of a mouse type. Read as a QMouseEvent, its buttons
    // lie past the end of the object: garbage in the plain build, and a buffer overflow that the
    // address sanitizer reports in the sanitized one.
    QFETCH(QEvent::Type, type);
    QFETCH(bool, posted);

    GuardedWidget<QWidget> guarded;
    QWidget &widget = guarded.widget;
    // The guard's own filter on the widget, called as Qt calls it: sending the plain event to a
    // widget would make Qt's own delivery read it as a mouse event first. The event lies on the
    // heap, where the address sanitizer sees any read past its end.
    QObject &filter = guarded.guard;
    const auto plain = std::make_unique<QEvent>(type);
    QVERIFY(!filter.eventFilter(&widget, plain.get()));
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    // While the grab is held the guard watches the events of every object. A plain event says
    // nothing of the buttons, so the drag goes on.
    send(&widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(QWidget::mouseGrabber(), &widget);
    SpyObject other;
    if (posted) {
        QCoreApplication::postEvent(&other, new QEvent(type)); // the event queue owns it
        QCoreApplication::sendPostedEvents(&other);
    } else {
        QCoreApplication::sendEvent(&other, plain.get());
    }
    QCOMPARE(other.received, QList<QEvent::Type> {type});
    QCOMPARE(QWidget::mouseGrabber(), &widget);
    QVERIFY(!filter.eventFilter(&widget, plain.get()));
    QCOMPARE(QWidget::mouseGrabber(), &widget);

    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

QTEST_MAIN(TestMouseGuard)
#include "tst_mouseguard.moc"
