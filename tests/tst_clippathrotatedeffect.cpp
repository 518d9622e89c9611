// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// GraphicsEffectClipPathRotated: the clip path turned about its pivot and placed by its
// transform, held against the exact shape and against Qt's own path clipping, vast curves and
// paths found by fuzzing included.

#include <easel/effects.h>

#include "effectprobes.h"
#include "pixelcount.h"
#include "scenerendering.h"
#include "testimages.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPropertyAnimation>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestClipPathRotatedEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rotatedClip_data();
    void rotatedClip();
    void rotatedClipFoundByFuzzing_data();
    void rotatedClipFoundByFuzzing();
    void rotatedClipOfLargeCurveAtEveryAngle();
    void rotatedClipOfLargeClosedCurve_data();
    void rotatedClipOfLargeClosedCurve();
    void rotatedClipOfOrdinaryPathKeepsItsPixels_data();
    void rotatedClipOfOrdinaryPathKeepsItsPixels();
    void angleAnimates();
};

namespace {

// Clips its source as the rotated clip did before it cut vast curves: the placed path cut to the
// source's rectangle by Qt's path clipper alone. Only for paths on which that clipper is sound.
class PlainIntersectionClip : public QGraphicsEffect
{
public:
    explicit PlainIntersectionClip(const QPainterPath &placed) : m_placed(placed) { }

protected:
    void draw(QPainter *painter) override
    {
        QPainterPath bounds;
        bounds.addRect(boundingRect());
        const QPainterPath clip = m_placed.intersected(bounds);
        if (clip.isEmpty())
            return;
        painter->save();
        painter->setClipPath(clip, Qt::IntersectClip);
        drawSource(painter);
        painter->restore();
    }

private:
    QPainterPath m_placed;
};

// Clips its source to the exact shape, through the painter's clip alone: the source's rectangle,
// then the placed path, with no path clipper involved.
class PainterOnlyClip : public QGraphicsEffect
{
public:
    explicit PainterOnlyClip(const QPainterPath &placed) : m_placed(placed) { }

protected:
    void draw(QPainter *painter) override
    {
        painter->save();
        painter->setClipRect(boundingRect(), Qt::IntersectClip);
        painter->setClipPath(m_placed, Qt::IntersectClip);
        drawSource(painter);
        painter->restore();
    }

private:
    QPainterPath m_placed;
};

// An item filling sourceRect at (10, 10), drawn through the effect onto a 100 x 100 image.
QImage renderThrough(QGraphicsEffect *effect, const QRectF &sourceRect, bool antialiased)
{
    const auto item = std::make_unique<SpyItem>(sourceRect);
    item->setPos(10, 10);
    const QPainter::RenderHints hints
        = antialiased ? QPainter::Antialiasing : QPainter::RenderHints();
    return renderItem(item.get(), SceneRendering(QSize(100, 100)).withHints(hints), effect);
}

// How an image differs from the exact one: the largest difference of a channel, and the number
// of differing pixels that are away from the clip's edge (all nine pixels around them alike in
// the exact image).
struct EdgeDifference
{
    int largest = 0;
    int differing = 0;
    int awayFromEdge = 0;
};

EdgeDifference differenceAlongEdge(const QImage &actual, const QImage &exact)
{
    EdgeDifference difference;
    for (int y = 0; y < exact.height(); ++y) {
        for (int x = 0; x < exact.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = exact.pixel(x, y);
            if (a == e)
                continue;
            ++difference.differing;
            difference.largest = std::max(
                {difference.largest, std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                    std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint near(x + dx, y + dy);
                    if (exact.rect().contains(near) && exact.pixel(near) != e)
                        uniform = false;
                }
            }
            if (uniform)
                ++difference.awayFromEdge;
        }
    }
    return difference;
}

} // namespace

void TestClipPathRotatedEffect::rotatedClip_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QPointF>("pivot");
    QTest::addColumn<QTransform>("pathTransform");
    QTest::addColumn<QRect>("painted");

    // The source runs from (-20, -20) to (120, 120) and sits at (30, 30); painted is in item
    // coordinates.
    const QPainterPath unit = square(QRectF(0, 0, 10, 10));
    QTest::newRow("angle 0, pivot has no effect")
        << 0.0 << unit << QPointF(77, -3) << QTransform() << QRect(0, 0, 10, 10);
    QTest::newRow("quarter turn about the centre keeps the square")
        << 90.0 << unit << QPointF(5, 5) << QTransform() << QRect(0, 0, 10, 10);
    QTest::newRow("quarter turn about the origin")
        << 90.0 << unit << QPointF(0, 0) << QTransform() << QRect(-10, 0, 10, 10);
    QTest::newRow("rotation before path transform")
        << 90.0 << unit << QPointF(0, 0) << QTransform::fromTranslate(100, 0)
        << QRect(90, 0, 10, 10);
    QTest::newRow("half turn about a corner, then scaled")
        << 180.0 << unit << QPointF(10, 10) << QTransform::fromScale(2, 1) << QRect(20, 10, 20, 10);
    QTest::newRow("clipped by the source's bounds")
        << 0.0 << square(QRectF(110, 110, 50, 50)) << QPointF() << QTransform()
        << QRect(110, 110, 10, 10);
    QTest::newRow("outside the source draws nothing")
        << 0.0 << square(QRectF(200, 0, 10, 10)) << QPointF() << QTransform() << QRect();
    QTest::newRow("rotated out of the source draws nothing")
        << 180.0 << square(QRectF(100, 100, 10, 10)) << QPointF(0, 0) << QTransform() << QRect();
    QTest::newRow("empty path draws nothing")
        << 0.0 << QPainterPath() << QPointF() << QTransform() << QRect();
    QTest::newRow("NaN angle draws nothing")
        << kNaN << unit << QPointF() << QTransform() << QRect();
}

void TestClipPathRotatedEffect::rotatedClip()
{
    QFETCH(double, angle);
    QFETCH(QPainterPath, path);
    QFETCH(QPointF, pivot);
    QFETCH(QTransform, pathTransform);
    QFETCH(QRect, painted);

    const auto item = std::make_unique<SpyItem>(QRectF(-20, -20, 140, 140));
    item->setPos(30, 30);
    auto *effect = new Probe<GraphicsEffectClipPathRotated>(angle, path, pivot, pathTransform);
    // A painter clip around the whole source: what shows is the effect's clip alone.
    effect->entryClip = QRectF(-20, -20, 140, 140);
    const QImage image = renderItem(item.get(), QSize(160, 160), effect);

    const QRect expected = painted.translated(30, 30);
    COMPARE_IMAGES(image, filled(QSize(160, 160), expected, Qt::red));
    QCOMPARE(item->paints, painted.isEmpty() ? 0 : 1);
    if (!painted.isEmpty()) {
        QCOMPARE(item->seen.clip, QRectF(painted));
        QCOMPARE(item->seen.transform, QTransform::fromTranslate(30, 30));
    }
    QVERIFY(effect->exit == effect->entry);
}

void TestClipPathRotatedEffect::rotatedClipFoundByFuzzing_data()
{
    QTest::addColumn<QPainterPath>("path");

    // A curve some 1e11 units long against a source one unit wide. Cutting it to the source's
    // rectangle made Qt's path clipper lose the curve's piece inside and dereference an empty
    // path.
    QPainterPath vastCurve;
    vastCurve.moveTo(2, 0.5);
    vastCurve.cubicTo(233333333335.33334, 4666666667.166667, 150000000002, 3000000000.5,
        -249999999998, -4999999999.5);
    QTest::newRow("vast curve") << vastCurve;

    // A small curve along the line y = x - 1, through the corner of the source, closed by
    // straight lines reaching 1e19 units away. No curve is large, but Qt's path clipper, cutting
    // the lines that far away, left nothing of the path along one edge of the source and then
    // read the last element of that empty path.
    QPainterPath farLines;
    farLines.moveTo(0, -1);
    farLines.cubicTo(0, -1, 2, 1, 6.1, 5.1);
    farLines.lineTo(1e17, 3e16);
    farLines.lineTo(-1e19, -1e19);
    QTest::newRow("far lines beside small curve") << farLines;
}

void TestClipPathRotatedEffect::rotatedClipFoundByFuzzing()
{
    QFETCH(QPainterPath, path);
    const auto item = std::make_unique<SpyItem>(QRectF(5, 5, 1, 1));
    auto *effect = new GraphicsEffectClipPathRotated(0, path, QPointF(), QTransform());
    const QImage image = renderItem(item.get(), QSize(10, 10), effect);

    // Both paths miss the source's one unit, so nothing of it is drawn.
    QCOMPARE(image, filled(QSize(10, 10), QRect(), Qt::red));
}

void TestClipPathRotatedEffect::rotatedClipOfLargeCurveAtEveryAngle()
{
    // A curve some 300 times larger than the source: at a few whole-degree angles Qt's path
    // clipper lost track of its pieces and crashed. The clip must come out as the exact shape at
    // every angle, up to the rasterizing of its edge: as filed, and moved so that the curve runs
    // through the source at every angle (the pivot on the curve, carried to the source's centre).
    QPainterPath path;
    path.moveTo(768.09, -4201.32);
    path.quadTo(1664.64, 5211.26, -1114.56, -4264.18);
    const QPointF onCurve(745.7025, 489.255); // the curve at t = 0.5
    const QRectF source(0, 0, 40, 30);
    struct Placement
    {
        QPointF pivot;
        QTransform pathTransform;
    };
    const Placement placements[] = {{QPointF(20, 15), QTransform()},
        {onCurve, QTransform::fromTranslate(20 - onCurve.x(), 15 - onCurve.y())}};
    for (const Placement &placement : placements) {
        for (int angle = 0; angle < 360; ++angle) {
            for (const bool antialiased : {false, true}) {
                const QImage image = renderThrough(new GraphicsEffectClipPathRotated(angle, path,
                                                       placement.pivot, placement.pathTransform),
                    source, antialiased);
                const QImage exact = renderThrough(new PainterOnlyClip(placedAsItem(path, angle,
                                                       placement.pivot, placement.pathTransform)),
                    source, antialiased);
                const EdgeDifference difference = differenceAlongEdge(image, exact);
                QVERIFY2(difference.awayFromEdge == 0,
                    qPrintable(QStringLiteral("angle %1: %2")
                                   .arg(angle)
                                   .arg(firstDifference(image, exact))));
                // Rasterized with antialiasing, the exact clip and Qt's own cut of an ordinary
                // curve differ by up to about 20 levels along the edge; aliased, by a few pixels.
                if (antialiased)
                    QVERIFY2(difference.largest <= 48, qPrintable(QString::number(angle)));
                else
                    QVERIFY2(difference.differing <= 10, qPrintable(QString::number(angle)));
            }
        }
    }
}

void TestClipPathRotatedEffect::rotatedClipOfLargeClosedCurve_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<int>("visiblePixels");

    // Four cubics that approximate a circle 20,000 units across, around a 40 x 40 source.
    QTest::newRow("source inside") << QPointF(20, 20) << 1600;
    QTest::newRow("edge through the source") << QPointF(-9980, 20) << 800;
    QTest::newRow("source outside") << QPointF(-10100, 20) << 0;
}

void TestClipPathRotatedEffect::rotatedClipOfLargeClosedCurve()
{
    QFETCH(QPointF, centre);
    QFETCH(int, visiblePixels);

    const double radius = 10000;
    const double k = 0.5522847498 * radius;
    const double cx = centre.x();
    const double cy = centre.y();
    QPainterPath circle;
    circle.moveTo(cx + radius, cy);
    circle.cubicTo(cx + radius, cy + k, cx + k, cy + radius, cx, cy + radius);
    circle.cubicTo(cx - k, cy + radius, cx - radius, cy + k, cx - radius, cy);
    circle.cubicTo(cx - radius, cy - k, cx - k, cy - radius, cx, cy - radius);
    circle.cubicTo(cx + k, cy - radius, cx + radius, cy - k, cx + radius, cy);
    circle.closeSubpath();

    const QRectF source(0, 0, 40, 40);
    for (const double angle : {0.0, 1.0, 45.0, 90.0, 180.0, 265.0, 266.0, 359.0}) {
        const QPointF pivot = centre;
        const QPainterPath placed = placedAsItem(circle, angle, pivot, QTransform());
        const QImage image = renderThrough(
            new GraphicsEffectClipPathRotated(angle, circle, pivot, QTransform()), source, false);
        const QImage exact = renderThrough(new PainterOnlyClip(placed), source, false);
        const EdgeDifference difference = differenceAlongEdge(image, exact);
        QCOMPARE(difference.awayFromEdge, 0);
        const int visible = countPixels(image, [](QRgb pixel) { return qAlpha(pixel) != 0; });
        QVERIFY2(std::abs(visible - visiblePixels) <= 40, qPrintable(QString::number(visible)));
    }
}

void TestClipPathRotatedEffect::rotatedClipOfOrdinaryPathKeepsItsPixels_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QPointF>("pivot");
    QTest::addColumn<QTransform>("pathTransform");

    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(-10, 5, 70, 30));
    QPainterPath quad;
    quad.moveTo(-30, -20);
    quad.quadTo(100, 10, -20, 80);
    QPainterPath loop;
    loop.moveTo(0, 0);
    loop.cubicTo(150, -60, -110, -60, 40, 30);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(-60, -50, 160, 130), 40, 40);
    QTest::newRow("ellipse across the source") << ellipse << QPointF(20, 15) << QTransform();
    QTest::newRow("quadratic curve") << quad << QPointF(0, 0) << QTransform();
    QTest::newRow("self-crossing cubic") << loop << QPointF(20, 15) << QTransform();
    QTest::newRow("rounded rectangle four times the source")
        << rounded << QPointF(20, 15) << QTransform();
    QTest::newRow("scaled ellipse") << ellipse << QPointF(20, 15) << QTransform::fromScale(3, 2);
}

void TestClipPathRotatedEffect::rotatedClipOfOrdinaryPathKeepsItsPixels()
{
    QFETCH(QPainterPath, path);
    QFETCH(QPointF, pivot);
    QFETCH(QTransform, pathTransform);

    const QRectF source(0, 0, 40, 30);
    for (int angle = 0; angle < 360; angle += 7) {
        for (const bool antialiased : {false, true}) {
            const QImage image = renderThrough(
                new GraphicsEffectClipPathRotated(angle, path, pivot, pathTransform), source,
                antialiased);
            const QImage plain = renderThrough(
                new PlainIntersectionClip(placedAsItem(path, angle, pivot, pathTransform)), source,
                antialiased);
            COMPARE_IMAGES(image, plain);
        }
    }
}

void TestClipPathRotatedEffect::angleAnimates()
{
    GraphicsEffectClipPathRotated effect(0, square(QRectF(0, 0, 10, 10)), QPointF(), QTransform());
    QPropertyAnimation animation(&effect, "angle");
    animation.setStartValue(0.0);
    animation.setEndValue(90.0);
    animation.setDuration(40);

    // An animation writes the property only while it runs.
    animation.start();
    animation.pause();
    animation.setCurrentTime(20);
    QCOMPARE(effect.angle(), 45.0);

    animation.resume();
    QTRY_COMPARE(animation.state(), QAbstractAnimation::Stopped);
    QCOMPARE(effect.angle(), 90.0);
}

QTEST_MAIN(TestClipPathRotatedEffect)
#include "tst_clippathrotatedeffect.moc"
