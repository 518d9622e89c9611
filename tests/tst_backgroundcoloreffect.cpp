// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// GraphicsEffectBackgroundColor: the fill beneath an item, at full opacity.

#include <easel/effects.h>

#include "effectprobes.h"
#include "scenerendering.h"
#include "testimages.h"

#include <QPainter>
#include <QtTest>

#include <memory>

class TestBackgroundColorEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backgroundFillsAtFullOpacityUnderSource();
    void transparentBackgroundShowsSourceAlone();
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

QTEST_MAIN(TestBackgroundColorEffect)
#include "tst_backgroundcoloreffect.moc"
