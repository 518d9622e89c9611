// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>
#include <easel/geometry.h>

#include "common/imagelimits_p.h"
#include "transformentries.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <climits>
#include <limits>
#include <type_traits>

namespace {

// Checks how a draw context turns a caller's rectangle and transform into whole sizes and a pure
// scale. Static assertions make sure at compile time that no context can be built from a
// temporary, because a context refers to its arguments. At run time, one table holds the
// double-to-int conversion to its results at the edges of int, and another runs pairs of rectangle
// and transform through the three context types. A last test changes the caller's variables after
// construction. The contexts get a null painter, as only their arithmetic is looked at.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every context refers to its rectangle and transform, so none may be built from a temporary of
// either, while variables (const or not) are fine. tests/compile/ checks the same for the
// one-liner a QGraphicsItem::paint would write.
template<typename Context, typename... Extra> constexpr bool acceptsOnlyVariables()
{
    using Painter = QPainter *;
    // Extra stands for the argument types after the transform, so one check covers the longer
    // constructors too: int for DrawContextSVG, the style option and widget pointers for
    // DrawContextText.
    constexpr bool fromConstVariables
        = std::is_constructible_v<Context, Painter, const QRectF &, const QTransform &, Extra...>;
    constexpr bool fromVariables
        = std::is_constructible_v<Context, Painter, QRectF &, QTransform &, Extra...>;
    // In std::is_constructible_v a type without a reference stands for an rvalue, so plain QRectF
    // here means a temporary, while QRectF & above means a variable.
    constexpr bool fromTemporaryRect
        = std::is_constructible_v<Context, Painter, QRectF, const QTransform &, Extra...>;
    constexpr bool fromTemporaryTransform
        = std::is_constructible_v<Context, Painter, const QRectF &, QTransform, Extra...>;
    constexpr bool fromTemporaries
        = std::is_constructible_v<Context, Painter, QRectF, QTransform, Extra...>;
    // QRect converts to QRectF implicitly, so a context built from one would refer to a hidden
    // temporary that is gone once the declaration ends.
    constexpr bool fromConvertedRect
        = std::is_constructible_v<Context, Painter, QRect, const QTransform &, Extra...>;
    return fromConstVariables && fromVariables && !fromTemporaryRect && !fromTemporaryTransform
        && !fromTemporaries && !fromConvertedRect;
}
static_assert(acceptsOnlyVariables<DrawContext>());
static_assert(acceptsOnlyVariables<DrawContextSVG, int>());
static_assert(acceptsOnlyVariables<DrawContextText, const QStyleOptionGraphicsItem *, QWidget *>());

} // namespace

// What a draw context reports of the area: its logical and device sizes and its scale.
class TestDrawContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void truncation_data();
    void truncation();
    void contextSizes_data();
    void contextSizes();
    void contextReadsCallerValues();
};

void TestDrawContext::truncation_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("positive fraction") << 1.9 << 1;
    QTest::newRow("negative fraction") << -1.9 << -1;
    // The fraction is cut off before the limit matters: 2147483647.9 becomes 2147483647, which
    // still fits. The next row is the first whole value that does not, and a plain cast of it
    // would be undefined behaviour.
    QTest::newRow("just below int max + 1") << 2147483647.9 << INT_MAX;
    QTest::newRow("int max + 1") << 2147483648.0 << INT_MAX;
    QTest::newRow("just above int min - 1") << -2147483648.9 << INT_MIN;
    QTest::newRow("int min - 1") << -2147483649.0 << INT_MIN;
    QTest::newRow("1e300") << 1e300 << INT_MAX;
    QTest::newRow("-1e300") << -1e300 << INT_MIN;
    QTest::newRow("infinity") << kInf << INT_MAX;
    QTest::newRow("-infinity") << -kInf << INT_MIN;
    // NaN is neither above nor below a limit, so clamping alone gives no answer for it.
    QTest::newRow("NaN") << kNaN << 0;
}

void TestDrawContext::truncation()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(Easel::truncateToInt(value), expected);
}

void TestDrawContext::contextSizes_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QSize>("bound");
    QTest::addColumn<QSize>("cache");

    QTest::newRow("fractional, identity")
        << QRectF(0, 0, 10.9, 20.2) << QTransform() << QSize(10, 20) << QSize(11, 20);
    QTest::newRow("scaled and translated")
        << QRectF(0, 0, 100, 50) << QTransform::fromScale(2, 2) * QTransform::fromTranslate(30, 40)
        << QSize(100, 50) << QSize(200, 100);
    // 1.25 * 2 is 2.5, which goes up to 3 in the cache size, while the bound size cuts 1.25 down
    // to 1.
    QTest::newRow("half goes up") << QRectF(0, 0, 1.25, 1.25) << QTransform::fromScale(2, 2)
                                  << QSize(1, 1) << QSize(3, 3);
    QTest::newRow("corner ignored") << QRectF(5, 5, 100, 50) << QTransform::fromScale(2, 2)
                                    << QSize(100, 50) << QSize(200, 100);
    // After the quarter turn the factors 2 and 3 sit in m12 and m21 and the diagonal is zero, so a
    // scale read from m11 and m22 would give an empty cache.
    QTest::newRow("rotation ignored")
        << QRectF(0, 0, 100, 50) << QTransform().rotate(90).scale(2, 3) << QSize(100, 50)
        << QSize(200, 150);
    // The expected cache sizes are those of adding 0.5 and cutting toward zero: -0.7 gives -0.2
    // and then 0, -1.7 gives -1.2 and then -1. Rounding to nearest would give -1 and -2.
    QTest::newRow("negative") << QRectF(0, 0, -0.7, -1.7) << QTransform() << QSize(0, -1)
                              << QSize(0, -1);
    QTest::newRow("zero scale") << QRectF(0, 0, 100, 50) << QTransform::fromScale(0, 0)
                                << QSize(100, 50) << QSize(0, 0);
    QTest::newRow("NaN width") << QRectF(0, 0, kNaN, 50) << QTransform() << QSize(0, 50)
                               << QSize(0, 50);
    QTest::newRow("infinite width")
        << QRectF(0, 0, kInf, 50) << QTransform() << QSize(INT_MAX, 50) << QSize(INT_MAX, 50);
    QTest::newRow("-1e300 height")
        << QRectF(0, 0, 10, -1e300) << QTransform() << QSize(10, INT_MIN) << QSize(10, INT_MIN);
    QTest::newRow("scale 1e300") << QRectF(0, 0, 100, 50) << QTransform::fromScale(1e300, 1e300)
                                 << QSize(100, 50) << QSize(INT_MAX, INT_MAX);
    QTest::newRow("NaN transform") << QRectF(0, 0, 100, 50) << QTransform::fromScale(kNaN, kNaN)
                                   << QSize(100, 50) << QSize(0, 0);
    // Qt's type() takes these entries for zero, ExtractScale() does not: the x step
    // (1e-12, 1e-13) and the y step (-1e-20, 1.75) give the factors 0.1741 and 1.7413.
    QTest::newRow("off-diagonal entries below 1e-12")
        << QRectF(0, 0, 26, 26) << QTransform(1e-12, 1e-13, -1e-20, 1.75, 0, 0) << QSize(26, 26)
        << QSize(5, 45);
}

void TestDrawContext::contextSizes()
{
    QFETCH(QRectF, rect);
    QFETCH(QTransform, transform);
    QFETCH(QSize, bound);
    QFETCH(QSize, cache);

    DrawContext context(nullptr, rect, transform);
    QCOMPARE(context.boundSize(), bound);
    QCOMPARE(context.cacheSize(), cache);

    // The painter's scale is ExtractScale()'s, to the bit, whatever the transform.
    const QSizeF scale = ExtractScale(transform);
    const QTransform painterTransform = context.painterTransform();
    // A type of at most TxScale means that no rotation or shear is left. The message prints 17
    // significant digits, enough to tell two neighbouring doubles apart when a bit differs.
    QVERIFY2(Easel::sameEntry(painterTransform.m11(), scale.width())
            && Easel::sameEntry(painterTransform.m22(), scale.height())
            && painterTransform.type() <= QTransform::TxScale,
        qPrintable(QStringLiteral("painter scale %1 x %2, ExtractScale() %3 x %4")
                       .arg(painterTransform.m11(), 0, 'g', 17)
                       .arg(painterTransform.m22(), 0, 'g', 17)
                       .arg(scale.width(), 0, 'g', 17)
                       .arg(scale.height(), 0, 'g', 17)));

    // The variants add data only the host reads.
    DrawContextSVG svg(nullptr, rect, transform, 42);
    DrawContextText text(nullptr, rect, transform, nullptr, nullptr);
    QCOMPARE(svg.boundSize(), bound);
    QCOMPARE(svg.cacheSize(), cache);
    QCOMPARE(text.cacheSize(), cache);
    QCOMPARE(svg.userValue, 42);
}

void TestDrawContext::contextReadsCallerValues()
{
    QRectF rect(0, 0, 100, 50);
    QTransform transform = QTransform::fromScale(2, 2) * QTransform::fromTranslate(30, 40);
    DrawContext context(nullptr, rect, transform);
    QCOMPARE(context.painterTransform(), QTransform::fromScale(2, 2));

    // The context is not told of the change. A width of 10 * 3 = 30 can only come from reading
    // both variables at the time of the call, so they must outlive the context.
    rect.setWidth(10);
    transform = QTransform::fromScale(3, 1);
    QCOMPARE(context.boundSize(), QSize(10, 50));
    QCOMPARE(context.cacheSize(), QSize(30, 50));
    QCOMPARE(context.painterTransform(), QTransform::fromScale(3, 1));
}

QTEST_MAIN(TestDrawContext)
#include "tst_drawcontext.moc"
