// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// GraphicsEffectBackgroundColor: the fill beneath an item or a widget, at full opacity.

#include <easel/effects.h>

#include "effectprobes.h"
#include "scenerendering.h"
#include "testimages.h"

#include <QPainter>
#include <QWidget>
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

QTEST_MAIN(TestBackgroundColorEffect)
#include "tst_backgroundcoloreffect.moc"
