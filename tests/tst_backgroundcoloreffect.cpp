// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// GraphicsEffectBackgroundColor: the fill beneath an item or a widget, at full opacity.

#include <easel/effects.h>

#include "effectprobes.h"
#include "pixelcount.h"
#include "scenerendering.h"
#include "testimages.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

class TestBackgroundColorEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backgroundFillsAtFullOpacityUnderSource();
    void transparentBackgroundShowsSourceAlone();
    void backgroundFillsUnderWidget_data();
    void backgroundFillsUnderWidget();
    void widgetPaintsOverFillHoweverDrawn_data();
    void widgetPaintsOverFillHoweverDrawn();
};

void TestBackgroundColorEffect::backgroundFillsAtFullOpacityUnderSource()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 10), Qt::blue);
    // The source covers only the left half of its bounding rectangle.
    item->painting = [](QPainter *painter, const QRectF &rect) {
        painter->fillRect(QRectF(rect.topLeft(), QSizeF(10, 10)), Qt::blue);
    };
    item->setPos(5, 5);
    item->setOpacity(0.5);
    auto *effect = new Probe<GraphicsEffectBackgroundColor>(QColor(0, 255, 0));
    const QImage image = renderItem(item.get(), QSize(30, 20), effect);

    QImage expected = filled(QSize(30, 20), QRect(5, 5, 20, 10), QColor(0, 255, 0));
    {
        QPainter painter(&expected);
        painter.setOpacity(0.5);
        painter.fillRect(QRect(5, 5, 10, 10), Qt::blue);
    }
    COMPARE_IMAGES(image, expected);
    QCOMPARE(item->seen.opacity, 0.5);
    QCOMPARE(effect->exit.opacity, 0.5);
}

void TestBackgroundColorEffect::transparentBackgroundShowsSourceAlone()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 10, 10), QColor(200, 0, 0, 200));
    item->setPos(3, 4);
    const QImage plain = renderItem(item.get(), QSize(20, 20));
    const QImage withEffect
        = renderItem(item.get(), QSize(20, 20), new GraphicsEffectBackgroundColor(Qt::transparent));
    COMPARE_IMAGES(withEffect, plain);
}

namespace {

// A widget that paints only the left half of its rectangle, leaving the rest to what lies beneath.
class HalfPainted : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::blue);
    }
};

} // namespace

void TestBackgroundColorEffect::backgroundFillsUnderWidget_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("grabbed");

    QTest::newRow("grabbed") << 1.0 << true;
    QTest::newRow("rendered") << 1.0 << false;
    QTest::newRow("rendered at ratio 2") << 2.0 << false;
    QTest::newRow("rendered at ratio 1.5") << 1.5 << false;
}

// On a widget the fill covers the widget's own rectangle beneath what the widget paints, whatever
// the window paints around it, and however the window is drawn: grabbed, or rendered onto a
// painter of another device (a thumbnail, a print). Rendered so, the widget's content came out
// moved by the widget's position a second time.
void TestBackgroundColorEffect::backgroundFillsUnderWidget()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, grabbed);

    const auto windowImage = [ratio, grabbed](QGraphicsEffect *effect) {
        QWidget window;
        window.resize(40, 30);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        auto *child = new HalfPainted(&window); // the window owns it
        child->setGeometry(6, 5, 20, 12);
        child->setGraphicsEffect(effect); // the child owns it
        if (grabbed)
            return window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage image(QSize(40, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(0);
        window.render(&image);
        image.setDevicePixelRatio(1);
        return image;
    };

    QImage expected(QSize(40, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(ratio);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.fillRect(QRect(6, 5, 20, 12), QColor(0, 255, 0));
        painter.fillRect(QRect(6, 5, 10, 12), Qt::blue);
    }
    expected.setDevicePixelRatio(1);
    COMPARE_IMAGES(windowImage(new GraphicsEffectBackgroundColor(QColor(0, 255, 0))), expected);
    // A clear fill shows the window beneath.
    QImage plain = expected;
    {
        QPainter painter(&plain);
        painter.fillRect(QRectF(QPointF(16, 5) * ratio, QSizeF(10, 12) * ratio), Qt::white);
    }
    COMPARE_IMAGES(windowImage(new GraphicsEffectBackgroundColor(Qt::transparent)), plain);
}

namespace {

// How a test shows the widgets that carry the effects.
enum class Showing
{
    OnScreen, // the window shown, read back from the screen
    Grabbed, // QWidget::grab() of the window
    WindowRendered, // QWidget::render() of the window onto an image
    PanelRendered, // QWidget::render() of the panel itself onto an image
    InProxy, // the panel embedded in a scene through QGraphicsProxyWidget, rendered onto an image
    InProxyOnScreen, // the same scene shown in a view on screen
};

// Which widget carries which effect: the panel holds a child; the background colour goes on the
// panel, alone or over a shadow on the child, or on the child beneath a shadow on the panel.
enum class Effects
{
    BackgroundOnPanel,
    BackgroundOnPanelShadowOnChild,
    ShadowOnPanelBackgroundOnChild,
};

// Paints a coloured stripe down its left part, leaving the rest to what lies beneath, and, to
// draw the picture that the effect must give, a colour beneath one of its children.
class Stripe : public QWidget
{
public:
    Stripe(const QColor &stripe, int stripeWidth, QWidget *parent = nullptr)
        : QWidget(parent), m_stripe(stripe), m_stripeWidth(stripeWidth)
    { }

    QWidget *filledChild = nullptr;
    QColor childFill;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, m_stripeWidth, height()), m_stripe);
        if (filledChild)
            painter.fillRect(filledChild->geometry(), childFill);
    }

private:
    QColor m_stripe;
    int m_stripeWidth;
};

GraphicsEffectShadow *smallShadow()
{
    auto *shadow = new GraphicsEffectShadow;
    shadow->setDistance(2);
    shadow->setBlurRadius(2);
    shadow->setColor(QColor(0, 0, 0, 160));
    return shadow;
}

QImage premultiplied(const QImage &image)
{
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    converted.setDevicePixelRatio(1);
    return converted;
}

int differingPixels(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return -1;
    return countPixels(
        actual, [&](const QPoint &at, QRgb pixel) { return pixel != expected.pixel(at); });
}

// The picture of a white window holding a panel with a child, shown as \a showing says (at
// \a offset on an image of \a ratio where it is rendered), with the effects that \a effects
// names. With \a withBackground the background colour is an effect; without, it is painted
// beneath the widget that would carry it, by that widget's parent or on the image it is drawn on.
QImage picture(
    Showing showing, Effects effects, const QPoint &offset, qreal ratio, bool withBackground)
{
    const QColor background(0, 255, 0);
    Stripe window(Qt::yellow, 3);
    window.resize(60, 44);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    auto *panel = new Stripe(Qt::red, 6, &window); // the window owns it
    panel->setGeometry(7, 5, 40, 28);
    auto *child = new Stripe(Qt::blue, 10, panel); // the panel owns it
    child->setGeometry(12, 6, 20, 12);

    const bool panelFilled = effects != Effects::ShadowOnPanelBackgroundOnChild;
    QWidget *filled = panelFilled ? static_cast<QWidget *>(panel) : child;
    Stripe *beneath = panelFilled ? &window : panel;
    if (withBackground) {
        filled->setGraphicsEffect(new GraphicsEffectBackgroundColor(background));
    } else {
        beneath->filledChild = filled;
        beneath->childFill = background;
    }
    if (effects == Effects::BackgroundOnPanelShadowOnChild)
        child->setGraphicsEffect(smallShadow()); // the widget owns its effect
    else if (effects == Effects::ShadowOnPanelBackgroundOnChild)
        panel->setGraphicsEffect(smallShadow());

    QImage image(QSize(70, 50) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::gray);
    // Where the panel is drawn by itself, what lies beneath it is the image.
    if (!withBackground && panelFilled) {
        QPainter painter(&image);
        painter.fillRect(QRect(offset, panel->size()), background);
    }
    switch (showing) {
    case Showing::OnScreen:
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return QImage();
        window.repaint();
        return premultiplied(window.windowHandle()->screen()->grabWindow(window.winId()).toImage());
    case Showing::Grabbed:
        return premultiplied(window.grab().toImage());
    case Showing::WindowRendered:
        window.render(&image, offset);
        return premultiplied(image);
    case Showing::PanelRendered:
        panel->render(&image, offset);
        return premultiplied(image);
    case Showing::InProxy: {
        QGraphicsScene scene;
        panel->setParent(nullptr);
        QGraphicsProxyWidget *proxy = scene.addWidget(panel); // the scene owns both
        proxy->setPos(offset);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 70, 50), QRectF(0, 0, 70, 50));
        painter.end();
        return premultiplied(image);
    }
    case Showing::InProxyOnScreen: {
        QGraphicsScene scene(0, 0, 70, 50);
        scene.setBackgroundBrush(Qt::gray);
        panel->setParent(nullptr);
        scene.addWidget(panel)->setPos(offset); // the scene owns the proxy and the panel
        if (!withBackground && panelFilled)
            scene.addRect(QRectF(offset, panel->size()), Qt::NoPen, background)->setZValue(-1);
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(70, 50);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        view.viewport()->repaint();
        return premultiplied(view.windowHandle()->screen()->grabWindow(view.winId()).toImage());
    }
    }
    return QImage();
}

} // namespace

Q_DECLARE_METATYPE(Showing)
Q_DECLARE_METATYPE(Effects)

void TestBackgroundColorEffect::widgetPaintsOverFillHoweverDrawn_data()
{
    QTest::addColumn<Showing>("showing");
    QTest::addColumn<Effects>("effects");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<qreal>("ratio");

    const QPoint none(0, 0);
    const QPoint moved(5, 3);
    QTest::newRow("on screen") << Showing::OnScreen << Effects::BackgroundOnPanel << none << 1.0;
    QTest::newRow("grabbed") << Showing::Grabbed << Effects::BackgroundOnPanel << none << 1.0;
    QTest::newRow("window rendered")
        << Showing::WindowRendered << Effects::BackgroundOnPanel << none << 1.0;
    QTest::newRow("window rendered at offset")
        << Showing::WindowRendered << Effects::BackgroundOnPanel << moved << 1.0;
    QTest::newRow("window rendered at ratio 2")
        << Showing::WindowRendered << Effects::BackgroundOnPanel << moved << 2.0;
    QTest::newRow("panel rendered")
        << Showing::PanelRendered << Effects::BackgroundOnPanel << none << 1.0;
    QTest::newRow("panel rendered at offset")
        << Showing::PanelRendered << Effects::BackgroundOnPanel << moved << 1.0;
    QTest::newRow("panel rendered at ratio 2")
        << Showing::PanelRendered << Effects::BackgroundOnPanel << moved << 2.0;
    QTest::newRow("in proxy") << Showing::InProxy << Effects::BackgroundOnPanel << moved << 1.0;
    QTest::newRow("in proxy at ratio 2")
        << Showing::InProxy << Effects::BackgroundOnPanel << moved << 2.0;
    QTest::newRow("in proxy in a view on screen")
        << Showing::InProxyOnScreen << Effects::BackgroundOnPanel << moved << 1.0;
    for (const Effects nesting :
        {Effects::BackgroundOnPanelShadowOnChild, Effects::ShadowOnPanelBackgroundOnChild}) {
        const char *name = nesting == Effects::BackgroundOnPanelShadowOnChild ? "shadow on child"
                                                                              : "shadow on panel";
        QTest::addRow("%s, on screen", name) << Showing::OnScreen << nesting << none << 1.0;
        QTest::addRow("%s, grabbed", name) << Showing::Grabbed << nesting << none << 1.0;
        QTest::addRow("%s, window rendered", name)
            << Showing::WindowRendered << nesting << moved << 1.0;
        QTest::addRow("%s, panel rendered", name)
            << Showing::PanelRendered << nesting << moved << 1.0;
        QTest::addRow("%s, in proxy", name) << Showing::InProxy << nesting << moved << 1.0;
        QTest::addRow("%s, window rendered at ratio 2", name)
            << Showing::WindowRendered << nesting << moved << 2.0;
        QTest::addRow("%s, panel rendered at ratio 2", name)
            << Showing::PanelRendered << nesting << moved << 2.0;
        QTest::addRow("%s, in proxy at ratio 2", name)
            << Showing::InProxy << nesting << moved << 2.0;
    }
}

// However a widget with the background colour is drawn, it looks as it would painting the colour
// beneath itself: on screen, grabbed, rendered (itself or its window) onto an image at an offset
// and a ratio, inside a scene, and with a shadow on its child or its parent.
void TestBackgroundColorEffect::widgetPaintsOverFillHoweverDrawn()
{
    QFETCH(Showing, showing);
    QFETCH(Effects, effects);
    QFETCH(QPoint, offset);
    QFETCH(qreal, ratio);

    const QImage actual = picture(showing, effects, offset, ratio, true);
    const QImage expected = picture(showing, effects, offset, ratio, false);
    QVERIFY(!expected.isNull());
    // The panel and its child show in the picture to match.
    QVERIFY(countPixels(expected, qRgb(255, 0, 0)) > 0);
    QVERIFY(countPixels(expected, qRgb(0, 0, 255)) > 0);
    QVERIFY2(differingPixels(actual, expected) == 0,
        qPrintable(QStringLiteral("%1 pixels differ; %2")
                       .arg(differingPixels(actual, expected))
                       .arg(firstDifference(actual, expected))));
}

QTEST_MAIN(TestBackgroundColorEffect)
#include "tst_backgroundcoloreffect.moc"
