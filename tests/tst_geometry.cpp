// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include "transformentries.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

// Checks the free functions that take transforms apart, carry them into and out of rectangle
// units, rescale between sizes and turn a drag into resize factors. Most tests compare one result
// with a row worked out by hand. The rest draw thousands of samples from a seeded Sampler, test a
// property on each and gather misses in PropertyFailures, so that a single check after the loop
// reports them all. Qt Test runs a slot ending in _data first and then the test once per row,
// where QFETCH reads the columns by name. The metatype declared here lets a window frame section
// be such a column.
Q_DECLARE_METATYPE(Qt::WindowFrameSection)

using Easel::allFinite;
using Easel::sameEntry;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The largest finite double. Rows expect it, with either sign, where a translation would overflow
// and is held at the end of the range instead of turning infinite.
constexpr double kMax = std::numeric_limits<double>::max();

// Positive degrees turn the x axis towards the y axis: the entries are m11 = cos, m12 = sin, m21 =
// -sin, m22 = cos.
QTransform rotation(double degrees)
{
    return QTransform().rotate(degrees);
}

// The arguments follow QTransform's order, where points are row vectors: x' = m11 x + m21 y + dx
// and y' = m12 x + m22 y + dy. So affine(1, 0, 0.5, 1) is a horizontal shear that sends (0, 1) to
// (0.5, 1).
QTransform affine(double m11, double m12, double m21, double m22, double dx = 0, double dy = 0)
{
    return QTransform(m11, m12, m21, m22, dx, dy);
}

// The tolerance is absolute for expected values up to 1 in size and relative above: 0.5 may be
// missed by 1e-9, 100 by 1e-7. A NaN result for a finite expectation fails, because a comparison
// with NaN is false.
bool close(double actual, double expected, double tolerance = 1e-9)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    // Infinities need their own case: the difference of two equal infinities is NaN, which would
    // fail the comparison below. The sign has to match as well.
    if (std::isinf(expected))
        return actual == expected;
    return std::abs(actual - expected) <= tolerance * qMax(1.0, std::abs(expected));
}

// Compares the six affine entries and the projective ones, with NaN equal to NaN.
void compareTransforms(const QTransform &actual, const QTransform &expected)
{
    const double a[] = {actual.m11(), actual.m12(), actual.m13(), actual.m21(), actual.m22(),
        actual.m23(), actual.m31(), actual.m32(), actual.m33()};
    const double e[] = {expected.m11(), expected.m12(), expected.m13(), expected.m21(),
        expected.m22(), expected.m23(), expected.m31(), expected.m32(), expected.m33()};
    // The index in the message counts row by row from m11, so entry 2 is m13, entry 6 is dx and
    // entry 7 is dy. QFAIL returns from this helper only; a caller goes on with its next statement
    // after a mismatch.
    for (int i = 0; i < 9; ++i) {
        if (!close(a[i], e[i]))
            QFAIL(qPrintable(QStringLiteral("entry %1: got %2, expected %3")
                                 .arg(i)
                                 .arg(a[i], 0, 'g', 17)
                                 .arg(e[i], 0, 'g', 17)));
    }
}

// Test values drawn from a fixed seed: every run checks the same inputs, on every platform.
class Sampler
{
public:
    // The seed fixes the generator's whole sequence. Each draw moves the generator on, so adding
    // or removing a draw in a test changes the samples that follow it.
    explicit Sampler(quint32 seed) : m_random(seed) { }

    double uniform(double low, double high)
    {
        // generateDouble() yields values from 0 up to but not including 1, so low can come out
        // while high is only approached.
        return low + (high - low) * m_random.generateDouble();
    }
    // A magnitude spread evenly over the decades from 10^lowDecade to 10^highDecade, never
    // below the smallest normal double.
    double magnitude(double lowDecade, double highDecade)
    {
        // The power underflows for very low decades, and the lower bound then takes over. With
        // decades from -400 to -307, an exponent of -350 gives 0 and is lifted to DBL_MIN, about
        // 2.2e-308; this happens to about 99 of 100 draws from that range.
        return qMax(DBL_MIN, std::pow(10.0, uniform(lowDecade, highDecade)));
    }
    // The result is never zero, since the magnitude is at least DBL_MIN. Tests that need zeros
    // have to add them on their own.
    double signedMagnitude(double lowDecade, double highDecade)
    {
        return sign() * magnitude(lowDecade, highDecade);
    }
    double sign() { return m_random.bounded(2) ? -1.0 : 1.0; }
    // Gives an integer from 0 to count - 1, so pick(8) can select the cases 0 to 7.
    int pick(int count) { return int(m_random.bounded(count)); }

private:
    QRandomGenerator m_random;
};

// Counts the samples of a property that fail and keeps the first of them for the report.
class PropertyFailures
{
public:
    void add(const QString &sample)
    {
        // The count is compared before it rises, so only the first call stores its text. After
        // three failures the count is 3 and the text is still that of the first.
        if (m_count++ == 0)
            m_first = sample;
    }
    bool none() const { return m_count == 0; }
    QByteArray report(int samples) const
    {
        // The sample text goes in last: each arg() call fills the lowest marker left, so a percent
        // sign with a digit inside the sample cannot be taken for a marker.
        return QStringLiteral("%1 of %2 samples fail, the first: %3")
            .arg(m_count)
            .arg(samples)
            .arg(m_first)
            .toUtf8();
    }

private:
    int m_count = 0;
    QString m_first;
};

QString number(double value)
{
    // Seventeen significant digits identify a double exactly, so a value from a failure report can
    // be pasted into a new row and gives the same bits.
    return QString::number(value, 'g', 17);
}

QString describe(const QTransform &t)
{
    // The entries are in the order that affine() takes them. The projective entries are left out,
    // since the samples described here are built affine. Passing all six strings to one arg() call
    // fills every marker in one pass.
    return QStringLiteral("(%1, %2, %3, %4, %5, %6)")
        .arg(number(t.m11()), number(t.m12()), number(t.m21()), number(t.m22()), number(t.dx()),
            number(t.dy()));
}

// A scale (sx, sy), then a rotation by degrees, then a move by (dx, dy), built entry by entry:
// Qt's own products drop entries that they take for zero.
QTransform scaledRotation(double sx, double sy, double degrees, double dx = 0, double dy = 0)
{
    const double radians = degrees * 3.141592653589793 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // The first row has length |sx| and the second |sy|, whatever the angle. With sx = 2, sy = 3
    // and 90 degrees the rows come to about (0, 2) and (-3, 0). The move is applied after the
    // rotation, so dx and dy go in unchanged.
    return QTransform(sx * c, sx * s, -sy * s, sy * c, dx, dy);
}

// How far apart two directions in degrees are, whatever turns lie between them.
double angleBetween(double a, double b)
{
    // Taking the remainder first removes whole turns, and the smaller way round is the answer: 359
    // and 1 differ by 358 one way and by 2 the other, so the result is 2. NaN passes through,
    // which is why callers write !(angle <= limit) and so count it as a failure.
    const double difference = std::fmod(std::abs(a - b), 360.0);
    return qMin(difference, 360.0 - difference);
}

// The transform with x and y swapped, on both sides.
QTransform transposed(const QTransform &t)
{
    // Swapping the axes of both input and output exchanges m11 with m22, m12 with m21 and dx with
    // dy. A scale of (2, 4) moved by (0, 50) becomes a scale of (4, 2) moved by (50, 0).
    return QTransform(t.m22(), t.m21(), t.m12(), t.m11(), t.dy(), t.dx());
}

} // namespace

// Qt Test calls the private slots in the order they are declared. The class has no fields, so no
// test depends on what another left behind, and each slot can be run alone by name. A test and its
// _data slot are tied by name only and must be renamed together.
class TestGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decomposition_data();
    void decomposition();
    void rotationOfTinyNegativeAngleIsExactly360();
    void translateIgnoresPerspective();
    void setRotation_data();
    void setRotation();
    void setRotationRoundTrip();
    void degenerateDecomposition_data();
    void degenerateDecomposition();
    void badValueInEveryArgument_data();
    void badValueInEveryArgument();
    void scaleIgnoresTranslation_data();
    void scaleIgnoresTranslation();
    void rotationSurvivesEveryScale_data();
    void rotationSurvivesEveryScale();

    void toUniform_data();
    void toUniform();
    void fromUniform_data();
    void fromUniform();
    void uniformRoundTrip_data();
    void uniformRoundTrip();
    void uniformOfZeroExtentRectangle();
    void toUniformRoundsTheExactMoveOnce_data();
    void toUniformRoundsTheExactMoveOnce();
    void uniformRoundTripOfAnyRectangle_data();
    void uniformRoundTripOfAnyRectangle();
    void rescale_data();
    void rescale();
    void rescaleOfTransposedSizesIsTransposed_data();
    void rescaleOfTransposedSizesIsTransposed();

    void resizeFactor_data();
    void resizeFactor();
    void resizeKeepingAspectGivesEqualFactors_data();
    void resizeKeepingAspectGivesEqualFactors();
};

// The expected values fix one way of taking a transform apart. The rotation is the direction in
// which the x step (m11, m12) points. Then that rotation is undone, and the scale is the width and
// height of the box around the unit square: |m11| + |m21| and |m12| + |m22| of the transform
// turned back.
void TestGeometry::decomposition_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QSizeF>("scale");

    const double sqrt3 = std::sqrt(3.0), sqrt5 = std::sqrt(5.0), sqrt7 = std::sqrt(7.0),
                 sqrt21 = std::sqrt(21.0);
    const double degreesPerRadian = 180.0 / 3.141592653589793;

    QTest::newRow("identity") << QTransform() << 0.0 << QSizeF(1, 1);
    QTest::newRow("translation") << QTransform::fromTranslate(13, -7) << 0.0 << QSizeF(1, 1);
    QTest::newRow("rotation 30") << rotation(30) << 30.0 << QSizeF(1, 1);
    // Rotations come out as positive angles, so a turn of -30 is reported as 330.
    QTest::newRow("rotation -30") << rotation(-30) << 330.0 << QSizeF(1, 1);
    QTest::newRow("rotation 180") << rotation(180) << 180.0 << QSizeF(1, 1);
    QTest::newRow("scale 2,3") << QTransform::fromScale(2, 3) << 0.0 << QSizeF(2, 3);
    QTest::newRow("scale then rotation")
        << QTransform::fromScale(2, 3) * rotation(30) << 30.0 << QSizeF(2, 3);
    QTest::newRow("scale, rotation, translation")
        << QTransform::fromScale(2, 3) * rotation(30) * QTransform::fromTranslate(5, 7) << 30.0
        << QSizeF(2, 3);
    // Here m11 = sqrt3, m12 = 1.5, m21 = -1 and m22 = 3 sqrt3 / 2. The x step points along
    // atan(1.5 / sqrt3) = atan(sqrt3 / 2) and is sqrt21 / 2 long. Turned back by that angle, the y
    // step is about (0.945, 2.619). The width adds its x part to the length, 2.291 + 0.945, and
    // the height is 12 / sqrt21 = 2.619.
    QTest::newRow("rotation then scale")
        << rotation(30) * QTransform::fromScale(2, 3) << std::atan(sqrt3 / 2) * degreesPerRadian
        << QSizeF(sqrt21 / 2 + 5 / (2 * sqrt7), 12 / sqrt21);
    // Mirroring x turns the x step round and so reads as half a turn. Mirroring y, in the next
    // row, leaves the x step alone and reads as no rotation. The scale is (2, 3) both times, so
    // rotation and scale together do not tell a mirrored y from an unmirrored one.
    QTest::newRow("mirrored x") << QTransform::fromScale(-2, 3) << 180.0 << QSizeF(2, 3);
    QTest::newRow("mirrored y") << QTransform::fromScale(2, -3) << 0.0 << QSizeF(2, 3);
    // The x step is untouched, so there is no rotation, and the shear widens the box around the
    // unit square: 1 + 0.5 = 1.5.
    QTest::newRow("horizontal shear") << affine(1, 0, 0.5, 1) << 0.0 << QSizeF(1.5, 1);
    // The x step (1, 0.5) is sqrt5 / 2 long. Turned back, the y step (0, 1) becomes (1 / sqrt5, 2
    // / sqrt5), which gives the width sqrt5 / 2 + 1 / sqrt5 = 7 / (2 sqrt5) and the height 2 /
    // sqrt5.
    QTest::newRow("vertical shear") << affine(1, 0.5, 0, 1) << std::atan(0.5) * degreesPerRadian
                                    << QSizeF(7 / (2 * sqrt5), 2 / sqrt5);
    // An x step of length zero has no direction. The rotation is then 0, and the y scale must
    // still come out.
    QTest::newRow("zero x scale") << QTransform::fromScale(0, 2) << 0.0 << QSizeF(0, 2);
    QTest::newRow("zero y scale") << QTransform::fromScale(2, 0) << 0.0 << QSizeF(2, 0);
    QTest::newRow("zero linear part") << affine(0, 0, 0, 0, 40, -3) << 0.0 << QSizeF(0, 0);
    // With no x step the rotation is 0 and nothing is turned back, so the width is the shear
    // alone, |-0.5|, and the height is 3.
    QTest::newRow("x step mapped to nothing, sheared")
        << affine(0, 0, -0.5, 3) << 0.0 << QSizeF(0.5, 3);
    // Entries within 1e-12 of zero count as entries: QTransform::map would take these for no
    // rotation at all.
    QTest::newRow("rotation by -1e-11") << rotation(-1e-11) << 360 - 1e-11 << QSizeF(1, 1);
    // The square of 1e-300 underflows to zero, so a length worked out as the root of a plain sum
    // of squares would lose such a transform altogether.
    QTest::newRow("scale 1e-300, then rotation by 30")
        << scaledRotation(1e-300, 1e-300, 30) << 30.0 << QSizeF(1e-300, 1e-300);
    QTest::newRow("scale 1e-13 x 1, rotation by 120, translation")
        << scaledRotation(1e-13, 1, 120, 1e4, -1e4) << 120.0 << QSizeF(1e-13, 1);
}

void TestGeometry::decomposition()
{
    QFETCH(QTransform, transform);
    // QFETCH finds the column by the variable's name, so this name must match the one in
    // decomposition_data(). Inside this function it hides the helper rotation().
    QFETCH(double, rotation);
    QFETCH(QSizeF, scale);

    QVERIFY2(close(ExtractRotation(transform), rotation),
        qPrintable(QString::number(ExtractRotation(transform), 'g', 17)));
    const QSizeF actual = ExtractScale(transform);
    QVERIFY2(close(actual.width(), scale.width()) && close(actual.height(), scale.height()),
        qPrintable(QStringLiteral("%1 x %2").arg(actual.width()).arg(actual.height())));
}

void TestGeometry::rotationOfTinyNegativeAngleIsExactly360()
{
    // The shear keeps the tiny entry in play; the angle is too small to survive adding 360.
    const QTransform transform = affine(1, -1e-20, 0.5, 1);
    // The angle is about -5.7e-19 degrees, while doubles just below 360 are about 5.7e-14 apart,
    // so adding a full turn rounds to 360 itself. The range of results thus includes its upper
    // end, as the bounds in degenerateDecomposition() allow.
    QCOMPARE(ExtractRotation(transform), 360.0);
}

void TestGeometry::translateIgnoresPerspective()
{
    QCOMPARE(ExtractTranslate(QTransform::fromTranslate(10, 20)), QPointF(10, 20));
    // The bottom right entry is 2, so mapping the origin would divide by it and give (5, 10). The
    // expected result is the raw pair of entries, (10, 20).
    const QTransform projective(1, 0, 0.001, 0, 1, 0.002, 10, 20, 2);
    QCOMPARE(ExtractTranslate(projective), QPointF(10, 20));
}

void TestGeometry::setRotation_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QTransform>("expected");

    const double sqrt2 = std::sqrt(2.0);
    // The rotation of 30 is replaced, not added to. The scale (2, 3) at 45 degrees gives 2 / sqrt2
    // = sqrt2 in the first row and 3 / sqrt2 = 1.5 sqrt2 in the second, and the move (5, 7) stays.
    QTest::newRow("scale, rotation, translation to 45")
        << QTransform::fromScale(2, 3) * rotation(30) * QTransform::fromTranslate(5, 7) << 45.0
        << affine(sqrt2, sqrt2, -1.5 * sqrt2, 1.5 * sqrt2, 5, 7);
    QTest::newRow("mirroring is dropped")
        << QTransform::fromScale(-2, 3) << 0.0 << QTransform::fromScale(2, 3);
    // The shear lives on only in the extracted scale, (1.5, 1). At 90 degrees that scale gives the
    // rows (0, 1.5) and (-1, 0).
    QTest::newRow("shear is dropped")
        << affine(1, 0, 0.5, 1, 3, 4) << 90.0 << affine(0, 1.5, -1, 0, 3, 4);
    QTest::newRow("angle not normalised") << QTransform() << 450.0 << QTransform().rotate(450.0);
}

void TestGeometry::setRotation()
{
    QFETCH(QTransform, transform);
    QFETCH(double, angle);
    QFETCH(QTransform, expected);
    compareTransforms(SetRotation(transform, angle), expected);
}

void TestGeometry::setRotationRoundTrip()
{
    const QTransform built
        = QTransform::fromScale(2.5, 0.5) * rotation(10) * QTransform::fromTranslate(-4, 9);
    for (double angle : {0.0, 45.0, 135.0, -60.0, 359.0, 725.0}) {
        const QTransform rotated = SetRotation(built, angle);
        // fmod keeps the sign of its first argument, so one remainder is not enough: -60 stays
        // -60, becomes 300 after a turn is added, and the second remainder brings 360 and above
        // back into range. 725 ends as 5.
        const double expected = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
        QVERIFY2(close(ExtractRotation(rotated), expected), qPrintable(QString::number(angle)));
        QVERIFY(close(ExtractScale(rotated).width(), 2.5));
        QVERIFY(close(ExtractScale(rotated).height(), 0.5));
        QCOMPARE(ExtractTranslate(rotated), QPointF(-4, 9));
    }
}

// There is no column of expected values: for these entries the test checks only bounds that hold
// whatever the functions compute.
void TestGeometry::degenerateDecomposition_data()
{
    QTest::addColumn<QTransform>("transform");

    QTest::newRow("all NaN") << QTransform(kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN);
    QTest::newRow("NaN scale") << QTransform::fromScale(kNaN, 2);
    QTest::newRow("infinite scale") << QTransform::fromScale(kInf, kInf);
    QTest::newRow("infinite shear") << affine(1, kInf, -kInf, 1);
    // The squares of these entries overflow, although the length of a row, about 1.41e308, still
    // fits in a double.
    QTest::newRow("huge entries") << affine(1e308, -1e308, 1e308, 1e308, 1e308, -1e308);
    QTest::newRow("denormal entries") << affine(5e-324, 0, 0, 5e-324);
    QTest::newRow("negative zero") << affine(-0.0, -0.0, -0.0, -0.0, -0.0, -0.0);
    QTest::newRow("projective") << QTransform(1, 0, 0.5, 0, 1, 0.25, 3, 4, 1);
    QTest::newRow("projective with zero weight") << QTransform(1, 0, 0, 0, 1, 0, 0, 0, 0);
}

void TestGeometry::degenerateDecomposition()
{
    QFETCH(QTransform, transform);

    // Whatever the entries, the functions return; a finite rotation stays within [0, 360] and a
    // scale is never negative.
    const double angle = ExtractRotation(transform);
    // NaN is an accepted answer here, and it has to be let through first because both comparisons
    // below are false for it.
    if (!std::isnan(angle)) {
        QVERIFY(angle >= 0.0);
        QVERIFY(angle <= 360.0);
    }
    const QSizeF scale = ExtractScale(transform);
    // Written as "not below zero" so that a NaN width or height passes while a negative one fails.
    QVERIFY(!(scale.width() < 0.0));
    QVERIFY(!(scale.height() < 0.0));
    const QTransform rebuilt = SetRotation(transform, 30.0);
    // The result must be free of perspective even when the input has some, as in the two
    // projective rows.
    QCOMPARE(rebuilt.m13(), 0.0);
    QCOMPARE(rebuilt.m23(), 0.0);
    Q_UNUSED(ExtractTranslate(transform));

    // Negative zeros compare equal to zero, so this picks the "negative zero" row. The arctangent
    // of two negative zeros is minus pi, so an angle taken straight from atan2 would show as 180
    // here instead of 0.
    if (transform == QTransform(-0.0, -0.0, -0.0, -0.0, -0.0, -0.0)) {
        QCOMPARE(angle, 0.0);
        QCOMPARE(scale, QSizeF(0, 0));
    }
}

void TestGeometry::scaleIgnoresTranslation_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("xDecade");
    QTest::addColumn<double>("yDecade");
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("translationDecade");

    // Scales around 10^xDecade and 10^yDecade (give or take spread decades), any rotation, moves
    // of up to 10^translationDecade.
    QTest::newRow("ordinary") << 1u << 0.0 << 0.0 << 1.0 << 3.0;
    // A spread of 0.3 decades around -4 means magnitudes from about 5e-5 to 2e-4.
    QTest::newRow("1e-4 x 1e4, moved 1e4") << 2u << -4.0 << 4.0 << 0.3 << 4.0;
    QTest::newRow("1e4 x 1e-4, moved 1e4") << 3u << 4.0 << -4.0 << 0.3 << 4.0;
    QTest::newRow("tiny, moved far") << 4u << -250.0 << -250.0 << 50.0 << 300.0;
    QTest::newRow("huge, moved far") << 5u << 250.0 << 250.0 << 50.0 << 300.0;
    QTest::newRow("every magnitude") << 6u << 0.0 << 0.0 << 300.0 << 300.0;
}

// The scale of a scale (sx, sy), rotated and moved, is (|sx|, |sy|) whatever the move: the same
// bits as without it, and as close to (|sx|, |sy|) as the entries themselves are.
void TestGeometry::scaleIgnoresTranslation()
{
    QFETCH(quint32, seed);
    QFETCH(double, xDecade);
    QFETCH(double, yDecade);
    QFETCH(double, spread);
    QFETCH(double, translationDecade);

    Sampler sample(seed);
    PropertyFailures failures;
    const int samples = 2000;
    for (int i = 0; i < samples; ++i) {
        const double sx = sample.signedMagnitude(xDecade - spread, xDecade + spread);
        const double sy = sample.signedMagnitude(yDecade - spread, yDecade + spread);
        const double degrees = sample.uniform(0, 360);
        const double dx = sample.signedMagnitude(0, translationDecade);
        const double dy = sample.signedMagnitude(0, translationDecade);
        const QTransform moved = scaledRotation(sx, sy, degrees, dx, dy);
        // scaledRotation() stores the move without mixing it into the other entries, so the two
        // transforms have the same linear part bit for bit, and their scales can be compared with
        // != below.
        const QTransform unmoved = scaledRotation(sx, sy, degrees);

        const QSizeF scale = ExtractScale(moved);
        const QSizeF scaleUnmoved = ExtractScale(unmoved);
        // The limit follows the larger scale, because turning the transform back leaves rounding
        // remainders of the larger row next to the smaller scale. For 1e-4 by 1e4 it is 1e-9 for
        // both.
        const double tolerance = 1e-13 * qMax(std::abs(sx), std::abs(sy));
        // The negated comparisons make NaN count as a failure, which a plain "greater than
        // tolerance" would let pass.
        if (scale.width() != scaleUnmoved.width() || scale.height() != scaleUnmoved.height()
            || !(std::abs(scale.width() - std::abs(sx)) <= tolerance)
            || !(std::abs(scale.height() - std::abs(sy)) <= tolerance)) {
            failures.add(QStringLiteral("%1 gives %2 x %3, unmoved %4 x %5")
                             .arg(describe(moved), number(scale.width()), number(scale.height()),
                                 number(scaleUnmoved.width()), number(scaleUnmoved.height())));
        }
    }
    QVERIFY2(failures.none(), failures.report(samples).constData());
}

void TestGeometry::rotationSurvivesEveryScale_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("lowDecade");
    QTest::addColumn<double>("highDecade");

    // |sx| and |sy| each from 10^lowDecade to 10^highDecade, never below the smallest normal.
    QTest::newRow("ordinary") << 11u << -1.0 << 1.0;
    QTest::newRow("1e-11") << 12u << -11.0 << -10.0;
    QTest::newRow("1e-13") << 13u << -13.0 << -12.0;
    QTest::newRow("1e-100") << 14u << -101.0 << -99.0;
    QTest::newRow("smallest normal") << 15u << -400.0 << -307.0;
    QTest::newRow("huge") << 16u << 290.0 << 300.0;
    QTest::newRow("every magnitude") << 17u << -308.0 << 300.0;
}

// A scale (sx, sy), any rotation and any move: ExtractRotation gives the rotation back (turned by
// 180 where sx mirrors), SetRotation replaces it and keeps the scale and the move.
void TestGeometry::rotationSurvivesEveryScale()
{
    QFETCH(quint32, seed);
    QFETCH(double, lowDecade);
    QFETCH(double, highDecade);

    Sampler sample(seed);
    PropertyFailures failures;
    const int samples = 2000;
    for (int i = 0; i < samples; ++i) {
        const double sx = sample.signedMagnitude(lowDecade, highDecade);
        const double sy = sample.signedMagnitude(lowDecade, highDecade);
        const double degrees = sample.uniform(0, 360);
        const double dx = sample.signedMagnitude(-3, 6);
        const double dy = sample.signedMagnitude(-3, 6);
        const QTransform transform = scaledRotation(sx, sy, degrees, dx, dy);
        const double rotation = ExtractRotation(transform);
        // A negative sx reverses the x step, from which the rotation is read, so 30 degrees is
        // expected as 210. The sum may exceed a full turn, which angleBetween() takes off. The
        // sign of sy has no effect.
        const double expected = sx < 0 ? degrees + 180 : degrees;
        if (!(angleBetween(rotation, expected) <= 1e-9)) {
            failures.add(QStringLiteral("%1 gives rotation %2, not %3")
                             .arg(describe(transform), number(rotation), number(expected)));
            // With the wrong rotation the checks below would only report the same sample again.
            // This also leaves out the draw of the new angle, so the samples after a failure
            // differ from those of a passing run.
            continue;
        }

        const double angle = sample.uniform(-720, 720);
        const QTransform rotated = SetRotation(transform, angle);
        // The reference is the scale extracted before the change, not sx and sy: this part asks
        // only that SetRotation keeps it. How close it is to |sx| and |sy| is the matter of
        // scaleIgnoresTranslation().
        const QSizeF scale = ExtractScale(transform);
        const QSizeF rotatedScale = ExtractScale(rotated);
        const double tolerance = 1e-13 * qMax(scale.width(), scale.height());
        // The new angle may be several turns either way, hence the comparison through
        // angleBetween(). The move is compared with no tolerance, as it must pass through
        // unchanged.
        if (!(angleBetween(ExtractRotation(rotated), angle) <= 1e-9)
            || !(std::abs(rotatedScale.width() - scale.width()) <= tolerance)
            || !(std::abs(rotatedScale.height() - scale.height()) <= tolerance)
            || ExtractTranslate(rotated).x() != dx || ExtractTranslate(rotated).y() != dy) {
            failures.add(QStringLiteral("%1 rotated to %2 gives %3: rotation %4, scale %5 x %6")
                             .arg(describe(transform), number(angle), describe(rotated),
                                 number(ExtractRotation(rotated)), number(rotatedScale.width()),
                                 number(rotatedScale.height())));
        }
    }
    QVERIFY2(failures.none(), failures.report(samples).constData());
}

void TestGeometry::toUniform_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QTransform>("expected");

    // The centre of this rectangle is (60, 45). The linear part stays as it is, and the
    // translation becomes the move of the centre measured in widths and heights. Scaling by (2, 3)
    // takes the centre to (120, 135), a move of (60, 90), which is (0.6, 1.8) after division by
    // 100 and 50.
    const QRectF rect(10, 20, 100, 50);
    QTest::newRow("scale about the origin")
        << rect << QTransform::fromScale(2, 3) << affine(2, 0, 0, 3, 0.6, 1.8);
    QTest::newRow("translation") << rect << QTransform::fromTranslate(10, 20)
                                 << QTransform::fromTranslate(0.1, 0.4);
    QTest::newRow("identity") << rect << QTransform() << QTransform();
    // The quarter turn takes the centre (60, 45) to (-45, 60), a move of (-105, 15), or -1.05
    // widths and 0.3 heights.
    QTest::newRow("rotation about the origin keeps its linear part")
        << rect << rotation(90) << affine(0, 1, -1, 0, -1.05, 0.3);
    // The signed extents are the divisors: 5 / -10 = -0.5 and 5 / -20 = -0.25. Normalising the
    // rectangle first would flip both signs.
    QTest::newRow("negative rectangle is not normalised") << QRectF(0, 0, -10,
        -20) << QTransform::fromTranslate(5, 5) << QTransform::fromTranslate(-0.5, -0.25);
    QTest::newRow("1e-300 rectangle")
        << QRectF(1, 1, 1e-300, 1e-300) << QTransform::fromTranslate(5, 7)
        << QTransform::fromTranslate(5e300, 7e300);
    // The quotient 1e10 / 1e-300 is 1e310, which no double holds. The result stays at the largest
    // finite value with the sign of the move, so later arithmetic does not start from an infinity.
    QTest::newRow("move beyond the range of double is held") << QRectF(0, 0, 1e-300,
        1e-300) << QTransform::fromTranslate(1e10, -1e10) << QTransform::fromTranslate(kMax, -kMax);
    // The centre moves by 3.5e308: more than double holds, but only 2.33 widths.
    QTest::newRow("move of the centre beyond the range of double")
        << QRectF(1e308, 0, 1.5e308, 1) << QTransform::fromScale(3, 1)
        << affine(3, 0, 0, 1, 2 * ((1e308 + 0.75e308) / 1.5e308), 0);
}

void TestGeometry::toUniform()
{
    QFETCH(QRectF, rect);
    QFETCH(QTransform, transform);
    QFETCH(QTransform, expected);
    compareTransforms(ToUniform(rect, transform), expected);
}

void TestGeometry::fromUniform_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QTransform>("uniform");
    QTest::addColumn<QTransform>("expected");

    const QRectF rect(10, 20, 100, 50);
    QTest::newRow("identity") << rect << QTransform() << QTransform();
    QTest::newRow("identity, empty rectangle") << QRectF() << QTransform() << QTransform();
    QTest::newRow("translation in widths and heights")
        << rect << QTransform::fromTranslate(0.1, 0.4) << QTransform::fromTranslate(10, 20);
    // A uniform transform without translation leaves the centre where it is, so the quarter turn
    // is about (60, 45). Written out, the expected move is (105, -15).
    QTest::newRow("rotation about the centre")
        << rect << rotation(90)
        << QTransform::fromTranslate(-60, -45) * rotation(90) * QTransform::fromTranslate(60, 45);
    // The translation is multiplied by the extents, and 3 and 4 times zero leave no move. Nothing
    // is divided in this direction, so no NaN or infinity arises.
    QTest::newRow("zero rectangle drops the translation")
        << QRectF(5, 5, 0, 0) << QTransform::fromTranslate(3, 4) << QTransform();
    QTest::newRow("1e-300 rectangle")
        << QRectF(1, 1, 1e-300, 1e-300) << QTransform::fromTranslate(5e300, 7e300)
        << QTransform::fromTranslate(5, 7);
    // The product 1e10 * 1e300 overflows, and the move is held at the largest finite value just as
    // in ToUniform.
    QTest::newRow("translation beyond the range of double is held") << QRectF(0, 0, 1e300,
        1e300) << QTransform::fromTranslate(1e10, -1e10) << QTransform::fromTranslate(kMax, -kMax);
}

void TestGeometry::fromUniform()
{
    QFETCH(QRectF, rect);
    QFETCH(QTransform, uniform);
    QFETCH(QTransform, expected);
    compareTransforms(FromUniform(rect, uniform), expected);
}

void TestGeometry::uniformRoundTrip_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QTransform>("transform");

    QTest::newRow("scale, rotation, translation") << QRectF(10, 20, 100,
        50) << QTransform::fromScale(2, 0.5) * rotation(33) * QTransform::fromTranslate(-8, 12);
    QTest::newRow("shear") << QRectF(-40, 7, 3, 9) << affine(1, 0.25, -0.75, 2, 1, 1);
    // The mirror maps the rectangle onto itself. Its centre x of 320 goes to -320 + 640 = 320, so
    // the uniform form has no translation.
    QTest::newRow("mirror") << QRectF(0, 0, 640, 480) << affine(-1, 0, 0, 1, 640, 0);
}

void TestGeometry::uniformRoundTrip()
{
    QFETCH(QRectF, rect);
    QFETCH(QTransform, transform);
    // Both orders are tried, since each function has to undo the other. This needs rectangles with
    // an extent along both axes, as all rows here have.
    compareTransforms(FromUniform(rect, ToUniform(rect, transform)), transform);
    compareTransforms(ToUniform(rect, FromUniform(rect, transform)), transform);
}

void TestGeometry::uniformOfZeroExtentRectangle()
{
    // Nothing guards the division: the IEEE quotient shows in the translation.
    const QTransform uniform = ToUniform(QRectF(0, 0, 0, 10), QTransform::fromTranslate(5, 5));
    // A zero extent is treated differently from a quotient that overflows: 5 / 0 is expected as
    // infinity and is not held at the largest double. The axes do not affect each other, so dy is
    // still 5 / 10.
    QCOMPARE(uniform.dx(), kInf);
    QCOMPARE(uniform.dy(), 0.5);
    const QTransform still = ToUniform(QRectF(0, 0, 0, 0), QTransform());
    // Zero over zero is NaN, but a plain zero is accepted as well, so the test does not fix which
    // of the two appears.
    QVERIFY(std::isnan(still.dx()) || still.dx() == 0.0);
}

void TestGeometry::toUniformRoundsTheExactMoveOnce_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<double>("moveX");
    QTest::addColumn<double>("moveY");

    // The translation takes back nearly all of the move of the centre, c·L − c, so that what is
    // left is far below the terms themselves, and a small extent magnifies it. The expected
    // moves are the exact rational values, (c·L + t − c) / extent, rounded to double.
    QTest::newRow("rectangle 1e-12 high")
        << QRectF(250, 1000, 3, 1e-12) << affine(1, 0.3, 0, 1.1, 0, -0x1.5ee666666666bp+7) << 0.0
        << 0x1.5a6877556ccffp-8;
    // The row above with x and y swapped, so that both axes get the same precision.
    QTest::newRow("rectangle 1e-12 wide")
        << QRectF(1000, 250, 1e-12, 3) << affine(1.1, 0, 0.3, 1, -0x1.5ee666666666bp+7, 0)
        << 0x1.5a6877556ccffp-8 << 0.0;
    // Doubles near 1e300 lie about 1.5e284 apart, which is some 15000 widths of this rectangle,
    // yet the expected move is only about -412 widths. It can be found only if the rounding errors
    // of the large terms are carried along.
    QTest::newRow("far rectangle, terms near 1e299")
        << QRectF(1e300, 0, 1e280, 1) << affine(1.1, 0, 0, 1, -0x1.31cfd3999f7b5p+993, 0)
        << -0x1.9c057fc71f982p+8 << 0.0;
}

void TestGeometry::toUniformRoundsTheExactMoveOnce()
{
    QFETCH(QRectF, rect);
    QFETCH(QTransform, transform);
    QFETCH(double, moveX);
    QFETCH(double, moveY);

    const QTransform uniform = ToUniform(rect, transform);
    // Compared with == and not with close(), so an error in the last bit fails. In the first row
    // what is left of terms near 1000 is about 5.3e-15, while doubles there are about 1.1e-13
    // apart; rounding on the way would swamp the expected 0.0053.
    QVERIFY2(uniform.dx() == moveX && uniform.dy() == moveY,
        qPrintable(
            QStringLiteral("move (%1, %2), exact (%3, %4)")
                .arg(number(uniform.dx()), number(uniform.dy()), number(moveX), number(moveY))));
}

void TestGeometry::uniformRoundTripOfAnyRectangle_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("offsetDecade");
    QTest::addColumn<double>("lowSizeDecade");
    QTest::addColumn<double>("highSizeDecade");
    QTest::addColumn<double>("linearDecade");
    QTest::addColumn<double>("translationDecade");
    QTest::addColumn<bool>("representable");

    // Rectangles at up to 10^offsetDecade from the origin, of extents from 10^lowSizeDecade to
    // 10^highSizeDecade with either sign; affine transforms with entries up to 10^linearDecade and
    // moves up to 10^translationDecade. Where the move of the centre is representable in
    // rectangle widths, the round trip gives the transform back; everywhere it stays finite.
    QTest::newRow("ordinary") << 21u << 3.0 << 0.0 << 3.0 << 1.0 << 3.0 << true;
    QTest::newRow("1e-300 rectangle") << 22u << 3.0 << -300.0 << -299.0 << 1.0 << 3.0 << true;
    // Nearly every extent here is exactly 2^-1022. Offsets, entries and moves stay below 1, so the
    // centre moves by less than 4, and 4 / 2^-1022 is 2^1024, the bound that finite doubles stay
    // under. Raising one of these decades would make the move unrepresentable.
    QTest::newRow("smallest normal rectangle")
        << 23u << 0.0 << -400.0 << -307.0 << 0.0 << 0.0 << true;
    QTest::newRow("rectangle far away") << 24u << 300.0 << 0.0 << 3.0 << 1.0 << 3.0 << true;
    QTest::newRow("huge rectangle, huge transform")
        << 25u << 306.0 << 300.0 << 306.0 << 5.0 << 300.0 << true;
    // Moves of up to 1e10 over extents near 1e-300 reach 1e310 and are held at the largest double.
    // The original move cannot be recovered from that, so only finiteness is asked for.
    QTest::newRow("1e-300 rectangle moved far")
        << 26u << 10.0 << -300.0 << -299.0 << 1.0 << 10.0 << false;
    QTest::newRow("every magnitude") << 27u << 307.0 << -308.0 << 307.0 << 307.0 << 307.0 << false;
}

void TestGeometry::uniformRoundTripOfAnyRectangle()
{
    QFETCH(quint32, seed);
    QFETCH(double, offsetDecade);
    QFETCH(double, lowSizeDecade);
    QFETCH(double, highSizeDecade);
    QFETCH(double, linearDecade);
    QFETCH(double, translationDecade);
    QFETCH(bool, representable);

    Sampler sample(seed);
    PropertyFailures failures;
    const int samples = 2000;
    for (int i = 0; i < samples; ++i) {
        const QRectF rect(sample.signedMagnitude(-3, offsetDecade),
            sample.signedMagnitude(-3, offsetDecade),
            sample.signedMagnitude(lowSizeDecade, highSizeDecade),
            sample.signedMagnitude(lowSizeDecade, highSizeDecade));
        const QTransform transform(sample.signedMagnitude(-3, linearDecade),
            sample.signedMagnitude(-3, linearDecade), sample.signedMagnitude(-3, linearDecade),
            sample.signedMagnitude(-3, linearDecade), sample.signedMagnitude(-3, translationDecade),
            sample.signedMagnitude(-3, translationDecade));
        const QTransform back = FromUniform(rect, ToUniform(rect, transform));

        bool sound = allFinite(back);
        if (sound && representable) {
            // The linear part passes through untouched; the move comes back as well as the
            // magnitudes it was computed from allow.
            const double largestLinear
                = qMax(qMax(std::abs(transform.m11()), std::abs(transform.m12())),
                    qMax(std::abs(transform.m21()), std::abs(transform.m22())));
            // The centre is multiplied by the linear part and then subtracted again, so the error
            // follows the size of the rectangle's coordinates even where the move itself is small.
            // With a reach of 1000 and a largest entry of 9 this adds 1e-12 * 1000 * 10 = 1e-8 to
            // the tolerance.
            const double reach = std::abs(rect.x()) + std::abs(rect.y()) + std::abs(rect.width())
                + std::abs(rect.height());
            const double tolerance = 1e-12
                * (std::abs(transform.dx()) + std::abs(transform.dy())
                    + reach * (1 + largestLinear));
            // The four linear entries must come back bit for bit; only the move is allowed a
            // tolerance.
            sound = back.m11() == transform.m11() && back.m12() == transform.m12()
                && back.m21() == transform.m21() && back.m22() == transform.m22() && back.isAffine()
                && std::abs(back.dx() - transform.dx()) <= tolerance
                && std::abs(back.dy() - transform.dy()) <= tolerance;
        }
        if (!sound) {
            failures.add(QStringLiteral("rectangle (%1, %2, %3, %4), %5 comes back as %6")
                             .arg(number(rect.x()), number(rect.y()), number(rect.width()),
                                 number(rect.height()), describe(transform), describe(back)));
        }
    }
    QVERIFY2(failures.none(), failures.report(samples).constData());
}

void TestGeometry::rescale_data()
{
    QTest::addColumn<QSizeF>("from");
    QTest::addColumn<QSizeF>("to");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<QTransform>("expected");

    QTest::newRow("stretch") << QSizeF(100, 50) << QSizeF(200, 200) << false
                             << QTransform::fromScale(2, 4);
    // The factors are 200 / 100 = 2 and 200 / 50 = 4, and the smaller one fits the source inside
    // the target. The height then fills 100 of 200, and half of the rest moves it down by 50.
    QTest::newRow("keep aspect, centred vertically")
        << QSizeF(100, 50) << QSizeF(200, 200) << true << affine(2, 0, 0, 2, 0, 50);
    QTest::newRow("keep aspect, centred horizontally")
        << QSizeF(50, 100) << QSizeF(200, 100) << true << affine(1, 0, 0, 1, 75, 0);
    QTest::newRow("same size") << QSizeF(100, 50) << QSizeF(100, 50) << false << QTransform();
    // A source without any extent gives no factor at all, so the result is the identity, as it is
    // for a target of zero size below.
    QTest::newRow("from null") << QSizeF(0, 0) << QSizeF(30, 40) << true << QTransform();
    QTest::newRow("from negative zeros")
        << QSizeF(-0.0, -0.0) << QSizeF(30, 40) << false << QTransform();
    QTest::newRow("to null") << QSizeF(30, 40) << QSizeF(0, 0) << false << QTransform();
    // QSizeF compares with a tolerance of about one part in 10^12. A difference of 1e-11 in 100 is
    // 1e-13 and counts as equal; the 1e-9 of the next row is 1e-11 and does not.
    QTest::newRow("fuzzy equal sizes")
        << QSizeF(100, 50) << QSizeF(100 + 1e-11, 50 - 1e-11) << false << QTransform();
    QTest::newRow("nearly but not fuzzy equal") << QSizeF(100,
        50) << QSizeF(100 + 1e-9, 50) << false << QTransform::fromScale((100 + 1e-9) / 100, 1);
    // A source without extent along one axis is scaled by the other axis's factor and centred
    // along the axis it lacks, in either mode and whichever axis that is.
    QTest::newRow("zero width, keep aspect")
        << QSizeF(0, 5) << QSizeF(0, 10) << true << QTransform::fromScale(2, 2);
    QTest::newRow("zero height, keep aspect")
        << QSizeF(5, 0) << QSizeF(10, 0) << true << QTransform::fromScale(2, 2);
    QTest::newRow("zero width, stretch")
        << QSizeF(0, 5) << QSizeF(0, 10) << false << QTransform::fromScale(2, 2);
    // The height gives the factor 10 / 5 = 2. A width of zero stays zero when scaled, so the
    // source is put in the middle of the target, at 10 / 2 = 5.
    QTest::newRow("zero width into a wider target, centred")
        << QSizeF(0, 5) << QSizeF(10, 10) << false << affine(2, 0, 0, 2, 5, 0);
    QTest::newRow("zero height, stretch, centred")
        << QSizeF(10, 0) << QSizeF(20, 10) << false << affine(2, 0, 0, 2, 0, 5);
    QTest::newRow("zero height, keep aspect, centred")
        << QSizeF(10, 0) << QSizeF(20, 10) << true << affine(2, 0, 0, 2, 0, 5);
    QTest::newRow("negative zero width")
        << QSizeF(-0.0, 5) << QSizeF(-10, 10) << true << affine(2, 0, 0, 2, -5, 0);
    // Whether a minimum returns NaN can depend on the order of its arguments, so this row and the
    // next put the NaN on either side. The finite factor 2 must win both times, while the centring
    // along the NaN axis stays NaN.
    QTest::newRow("NaN factor first loses")
        << QSizeF(100, 50) << QSizeF(kNaN, 100) << true << affine(2, 0, 0, 2, kNaN, 0);
    QTest::newRow("NaN factor second loses too")
        << QSizeF(100, 50) << QSizeF(200, kNaN) << true << affine(2, 0, 0, 2, 0, kNaN);
    QTest::newRow("negative target mirrors")
        << QSizeF(10, 10) << QSizeF(-10, 20) << false << QTransform::fromScale(-1, 2);
}

void TestGeometry::rescale()
{
    QFETCH(QSizeF, from);
    QFETCH(QSizeF, to);
    QFETCH(bool, keepAspectRatio);
    QFETCH(QTransform, expected);
    compareTransforms(RescaleTransform(from, to, keepAspectRatio), expected);
}

void TestGeometry::rescaleOfTransposedSizesIsTransposed_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("keepAspectRatio");

    QTest::newRow("stretch") << 31u << false;
    QTest::newRow("keep aspect") << 32u << true;
}

// Swapping width and height in both sizes swaps the result's axes, whichever extent is zero,
// and finite sizes never give NaN.
void TestGeometry::rescaleOfTransposedSizesIsTransposed()
{
    QFETCH(quint32, seed);
    QFETCH(bool, keepAspectRatio);

    Sampler sample(seed);
    // Two of the eight cases are zeros of either sign, one is negative, one is tiny and one huge;
    // the other three draw ordinary sizes. Zeros are this frequent so that sizes lacking one or
    // both extents turn up often among the 5000 samples.
    const auto extent = [&sample]() {
        switch (sample.pick(8)) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return -sample.magnitude(-2, 3);
        case 3:
            return sample.magnitude(-300, -200);
        case 4:
            return sample.magnitude(200, 300);
        default:
            return sample.magnitude(-2, 3);
        }
    };
    PropertyFailures failures;
    const int samples = 5000;
    for (int i = 0; i < samples; ++i) {
        const QSizeF from(extent(), extent());
        const QSizeF to(extent(), extent());
        const QTransform result = RescaleTransform(from, to, keepAspectRatio);
        // The sizes go in with their axes swapped and the result is swapped back, so a function
        // that treats both axes alike gives the same transform twice.
        const QTransform swapped
            = transposed(RescaleTransform(from.transposed(), to.transposed(), keepAspectRatio));
        bool sound = sameEntry(result.m11(), swapped.m11())
            && sameEntry(result.m12(), swapped.m12()) && sameEntry(result.m21(), swapped.m21())
            && sameEntry(result.m22(), swapped.m22()) && sameEntry(result.dx(), swapped.dx())
            && sameEntry(result.dy(), swapped.dy());
        // The comparison above cannot catch a NaN that appears on both sides, because sameEntry
        // takes two NaNs as the same; the NaN row of resizeFactor_data() relies on that. So NaN is
        // ruled out separately.
        for (double entry :
            {result.m11(), result.m12(), result.m21(), result.m22(), result.dx(), result.dy()}) {
            sound = sound && !std::isnan(entry);
        }
        if (!sound) {
            failures.add(QStringLiteral("%1 x %2 to %3 x %4 gives %5, transposed %6")
                             .arg(number(from.width()), number(from.height()), number(to.width()),
                                 number(to.height()), describe(result), describe(swapped)));
        }
    }
    QVERIFY2(failures.none(), failures.report(samples).constData());
}

void TestGeometry::resizeFactor_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("current");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<Qt::WindowFrameSection>("section");
    QTest::addColumn<QSizeF>("expected");

    // The frame reaches from the anchor to the start point, so it is 100 by 50. Dragged to (150,
    // 100), it grows by 150 / 100 = 1.5 and 100 / 50 = 2.
    const QPointF origin(0, 0), start(100, 50);
    QTest::newRow("corner") << origin << start << QPointF(150, 100) << false
                            << Qt::BottomRightSection << QSizeF(1.5, 2);
    // Sections that are not an edge, here and in the next two rows, behave like a corner: both
    // axes follow the drag.
    QTest::newRow("no section") << origin << start << QPointF(150, 100) << false << Qt::NoSection
                                << QSizeF(1.5, 2);
    QTest::newRow("title bar") << origin << start << QPointF(150, 100) << false << Qt::TitleBarArea
                               << QSizeF(1.5, 2);
    QTest::newRow("value beyond the enumeration") << origin << start << QPointF(150, 100) << false
                                                  << Qt::WindowFrameSection(15) << QSizeF(1.5, 2);
    // An edge frees only the axis across it and keeps the other factor at 1. Left gives the same
    // as right, since the direction comes from the anchor and not from the section.
    QTest::newRow("right edge") << origin << start << QPointF(150, 100) << false << Qt::RightSection
                                << QSizeF(1.5, 1);
    QTest::newRow("left edge") << origin << start << QPointF(150, 100) << false << Qt::LeftSection
                               << QSizeF(1.5, 1);
    QTest::newRow("bottom edge") << origin << start << QPointF(150, 100) << false
                                 << Qt::BottomSection << QSizeF(1, 2);
    QTest::newRow("top edge") << origin << start << QPointF(150, 100) << false << Qt::TopSection
                              << QSizeF(1, 2);
    // The factor is the projection of the dragged point onto the diagonal, divided by the
    // diagonal: (150 * 100 + 100 * 50) / (100 * 100 + 50 * 50) = 20000 / 12500 = 1.6.
    QTest::newRow("keep aspect projects onto the diagonal")
        << origin << start << QPointF(150, 100) << true << Qt::BottomRightSection
        << QSizeF(1.6, 1.6);
    QTest::newRow("keep aspect ignores the edge")
        << origin << start << QPointF(150, 100) << true << Qt::RightSection << QSizeF(1.6, 1.6);
    // A default QSizeF is (-1, -1), which is invalid. It stands for "the handle did not move" and
    // so differs from (1, 1), which is an answer.
    QTest::newRow("not moved") << origin << start << start << false << Qt::BottomRightSection
                               << QSizeF();
    QTest::newRow("not moved, keep aspect")
        << origin << start << start << true << Qt::RightSection << QSizeF();
    QTest::newRow("moved within 1e-12")
        << origin << start << QPointF(100 + 1e-13, 50) << false << Qt::LeftSection << QSizeF();
    // The horizontal factor would be -10 / 100 = -0.1. One negative factor discards both, so the
    // vertical factor of 2 is dropped as well.
    QTest::newRow("past the anchor horizontally")
        << origin << start << QPointF(-10, 100) << false << Qt::BottomRightSection << QSizeF(1, 1);
    // The projection is (-50 * 100 - 20 * 50) / 12500 = -0.48, which lies behind the anchor, so
    // the frame keeps its size.
    QTest::newRow("projection past the anchor")
        << origin << start << QPointF(-50, -20) << true << Qt::BottomRightSection << QSizeF(1, 1);
    // The current point lies on the perpendicular to the diagonal through the anchor, so the
    // exact factor is zero: it must come out as zero, not a remainder of either sign.
    QTest::newRow("projection exactly at the anchor")
        << QPointF(6, -6) << QPointF(7, -9) << QPointF(-3, -9) << true << Qt::BottomRightSection
        << QSizeF(0, 0);
    QTest::newRow("projection exactly at the anchor, 3-4-5 diagonal")
        << origin << QPointF(3, 4) << QPointF(-4, 3) << true << Qt::BottomRightSection
        << QSizeF(0, 0);
    // The diagonal is longer than the largest double; the anchor's 173 is below its last digit.
    QTest::newRow("diagonal beyond the range of double")
        << QPointF(0, -173) << QPointF(kMax, kMax) << QPointF(kMax / 2, kMax / 2) << true
        << Qt::BottomRightSection << QSizeF(0.5, 0.5);
    QTest::newRow("diagonal beyond the range of double, off the line")
        << QPointF(0, -173) << QPointF(kMax, kMax) << QPointF(kMax / 4, kMax / 2) << true
        << Qt::BottomRightSection << QSizeF(0.375, 0.375);
    // A factor of zero is not negative and is passed on, so a frame can be resized down to nothing
    // along one axis.
    QTest::newRow("level with the anchor gives zero")
        << origin << start << QPointF(0, 100) << false << Qt::BottomRightSection << QSizeF(0, 2);
    // Without a height before the drag there is nothing to divide by, so that axis keeps the
    // factor 1 while the width still halves.
    QTest::newRow("zero extent before keeps factor 1")
        << origin << QPointF(100, 0) << QPointF(50, 30) << false << Qt::BottomRightSection
        << QSizeF(0.5, 1);
    // The handle moved by 15 down, but a left edge does not follow that axis. The answer is the
    // factor 1 for both axes and not the invalid size, since the test for movement looks at the
    // point and not at the free axis.
    QTest::newRow("moved along a pinned axis is not 'unmoved'")
        << QPointF(100, 25) << QPointF(0, 25) << QPointF(0, 40) << false << Qt::LeftSection
        << QSizeF(1, 1);
    QTest::newRow("anchor at start, moved")
        << start << start << QPointF(120, 70) << false << Qt::BottomRightSection << QSizeF(1, 1);
    QTest::newRow("anchor at start, keep aspect")
        << start << start << QPointF(120, 70) << true << Qt::BottomRightSection << QSizeF(1, 1);
    // NaN is not below zero, so it is passed on in its own axis, and the other axis still gets 100
    // / 50 = 2. In the next row the factor of minus infinity is negative and turns both into 1.
    QTest::newRow("NaN current point") << origin << start << QPointF(kNaN, 100) << false
                                       << Qt::BottomRightSection << QSizeF(kNaN, 2);
    QTest::newRow("infinite current point") << origin << start << QPointF(kInf, -kInf) << false
                                            << Qt::BottomRightSection << QSizeF(1, 1);
}

void TestGeometry::resizeFactor()
{
    QFETCH(QPointF, anchor);
    QFETCH(QPointF, start);
    QFETCH(QPointF, current);
    QFETCH(bool, keepAspectRatio);
    QFETCH(Qt::WindowFrameSection, section);
    QFETCH(QSizeF, expected);

    // Every expected factor is a double, and the factor is the exact ratio rounded once.
    const QSizeF actual = CalculateResizeFactor(anchor, start, current, keepAspectRatio, section);
    QVERIFY2(sameEntry(actual.width(), expected.width())
            && sameEntry(actual.height(), expected.height()),
        qPrintable(QStringLiteral("%1 x %2").arg(number(actual.width()), number(actual.height()))));
}

void TestGeometry::resizeKeepingAspectGivesEqualFactors_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("offsetDecade");
    QTest::addColumn<double>("lowExtentDecade");
    QTest::addColumn<double>("highExtentDecade");

    // Anchors up to 10^offsetDecade from the origin, frames and drags of extents from
    // 10^lowExtentDecade to 10^highExtentDecade.
    QTest::newRow("screen") << 41u << 3.5 << 0.0 << 3.0;
    QTest::newRow("far from the origin") << 42u << 7.0 << 0.0 << 3.0;
    QTest::newRow("small frames") << 43u << 0.0 << -9.0 << -3.0;
    QTest::newRow("huge") << 44u << 100.0 << 95.0 << 100.0;
    QTest::newRow("every magnitude") << 45u << 300.0 << -10.0 << 300.0;
}

// With the aspect ratio kept the frame scales evenly: both factors are the same number, unless
// the frame had no extent along one axis or the handle did not move.
void TestGeometry::resizeKeepingAspectGivesEqualFactors()
{
    QFETCH(quint32, seed);
    QFETCH(double, offsetDecade);
    QFETCH(double, lowExtentDecade);
    QFETCH(double, highExtentDecade);

    Sampler sample(seed);
    PropertyFailures failures;
    const int samples = 5000;
    for (int i = 0; i < samples; ++i) {
        const QPointF anchor(
            sample.signedMagnitude(-3, offsetDecade), sample.signedMagnitude(-3, offsetDecade));
        const QPointF start = anchor
            + QPointF(sample.signedMagnitude(lowExtentDecade, highExtentDecade),
                sample.signedMagnitude(lowExtentDecade, highExtentDecade));
        const QPointF current = start
            + QPointF(sample.signedMagnitude(lowExtentDecade, highExtentDecade),
                sample.signedMagnitude(lowExtentDecade, highExtentDecade));
        const QPointF before = anchor - start;
        // An axis with no extent to speak of keeps the factor 1 while the other one follows the
        // drag, so equal factors cannot be expected. In the widest row this happens often: an
        // anchor near 1e300 swallows a small extent when the two are added.
        if (qFuzzyIsNull(before.x()) || qFuzzyIsNull(before.y()))
            continue;
        const auto section = Qt::WindowFrameSection(sample.pick(10));
        const QSizeF factor = CalculateResizeFactor(anchor, start, current, true, section);

        // The handle scaled by the factor about the anchor lands at the foot of the perpendicular
        // from the current point to the diagonal; only a handle that did not move along the
        // diagonal reports the invalid size.
        const double length = std::hypot(before.x(), before.y());
        // The unit vector from the anchor to the handle. The length comes from hypot, as the
        // squares of extents near 1e300 would overflow.
        const QPointF towardsStart = -before / length;
        const auto alongDiagonal = [&towardsStart](QPointF vector) {
            return vector.x() * towardsStart.x() + vector.y() * towardsStart.y();
        };
        // The width's factor alone is used, because the equality of the two is checked separately.
        // With the anchor at the origin, start (100, 50) and current (150, 100), the factor 1.6
        // puts the handle at (160, 80); what remains to the current point, (-10, 20), is at right
        // angles to the diagonal.
        const QPointF scaledHandle = anchor - factor.width() * before;
        // Rounding errors follow the size of the coordinates and not of the frame, so the limit
        // for landing on the foot is scaled by the largest coordinate.
        const double reach = qMax(qMax(std::abs(anchor.x()), std::abs(anchor.y())),
            qMax(std::abs(current.x()), std::abs(current.y())));
        const bool notMoved = factor.width() == -1.0 && factor.height() == -1.0;
        // A factor of exactly 1 is also the answer when the projection falls behind the anchor.
        // The scaled handle is then not at the foot, so such samples are exempt from that check.
        const bool keptAsItWas = factor.width() == 1.0 && factor.height() == 1.0;
        const bool onTheFoot = std::abs(alongDiagonal(current - scaledHandle)) <= 1e-12 * reach;
        const double movedAlong = alongDiagonal(current - start);
        // Three ways to fail: unequal factors, the invalid size although the handle moved
        // noticeably along the diagonal, or a computed factor that misses the foot of the
        // perpendicular.
        if (factor.width() != factor.height()
            || (notMoved && std::abs(movedAlong) > 1e-9 * length + 2e-12)
            || (!notMoved && !keptAsItWas && !onTheFoot)) {
            failures.add(QStringLiteral("anchor (%1, %2), start (%3, %4), current (%5, %6): "
                                        "%7 x %8")
                             .arg(number(anchor.x()), number(anchor.y()), number(start.x()),
                                 number(start.y()), number(current.x()), number(current.y()),
                                 number(factor.width()), number(factor.height())));
        }
    }
    QVERIFY2(failures.none(), failures.report(samples).constData());
}

void TestGeometry::badValueInEveryArgument_data()
{
    QTest::addColumn<double>("bad");
    QTest::newRow("NaN") << kNaN;
    QTest::newRow("infinity") << kInf;
    QTest::newRow("minus infinity") << -kInf;
    QTest::newRow("1e308") << 1e308;
    QTest::newRow("-1e308") << -1e308;
    QTest::newRow("denormal") << 5e-324;
    QTest::newRow("negative zero") << -0.0;
}

// One bad value in each argument of each function in turn, the rest ordinary: every call returns,
// and what always holds still holds.
void TestGeometry::badValueInEveryArgument()
{
    QFETCH(double, bad);

    // The entries run row by row, so 2 and 5 are the perspective entries, 6 and 7 the translation
    // and 8 the weight. The array is rebuilt on each pass, so only one entry is bad at a time.
    for (int entry = 0; entry < 9; ++entry) {
        double m[9] = {2, 0.5, 0, -0.25, 3, 0, 10, 20, 1};
        m[entry] = bad;
        const QTransform t(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
        const double angle = ExtractRotation(t);
        QVERIFY(std::isnan(angle) || (angle >= 0.0 && angle <= 360.0));
        const QSizeF scale = ExtractScale(t);
        QVERIFY(!(scale.width() < 0.0) && !(scale.height() < 0.0));
        // QCOMPARE takes two NaNs as equal, so this also holds when the bad value is the
        // translation itself.
        QCOMPARE(ExtractTranslate(t).x(), m[6]);
        const QTransform rotated = SetRotation(t, 30.0);
        QVERIFY(rotated.isAffine());
        // The results are dropped on purpose: with such input they may be NaN or infinite, and
        // only the return of the calls is tested.
        ToUniform(QRectF(10, 20, 100, 50), t);
        FromUniform(QRectF(10, 20, 100, 50), t);
    }

    const QTransform ordinary = QTransform::fromScale(2, 3) * QTransform().rotate(30);
    // A bad angle may spoil the linear part but must not bring in perspective.
    QVERIFY(SetRotation(ordinary, bad).isAffine());
    for (int side = 0; side < 4; ++side) {
        double r[4] = {10, 20, 100, 50};
        r[side] = bad;
        const QRectF rect(r[0], r[1], r[2], r[3]);
        ToUniform(rect, ordinary);
        FromUniform(rect, ordinary);
    }

    // The first two values are the source size and the last two the target size, tried in both
    // modes because they choose their factors differently.
    for (int side = 0; side < 4; ++side) {
        double s[4] = {100, 50, 200, 200};
        s[side] = bad;
        for (bool keep : {false, true}) {
            const QTransform rescale
                = RescaleTransform(QSizeF(s[0], s[1]), QSizeF(s[2], s[3]), keep);
            QVERIFY(rescale.isAffine());
        }
    }

    // The six values are the anchor, the start and the current point. The corner section leaves
    // both axes free, so each bad coordinate reaches the computation.
    for (int coordinate = 0; coordinate < 6; ++coordinate) {
        double p[6] = {0, 0, 100, 50, 150, 100};
        p[coordinate] = bad;
        for (bool keep : {false, true}) {
            const QSizeF factor = CalculateResizeFactor(QPointF(p[0], p[1]), QPointF(p[2], p[3]),
                QPointF(p[4], p[5]), keep, Qt::BottomRightSection);
            // Negative factors never come out: the invalid size, (1, 1) or what was computed.
            QVERIFY(factor == QSizeF() || (!(factor.width() < 0) && !(factor.height() < 0)));
        }
    }
}

// The tests use only value types such as QTransform and QRectF, so a core application is enough
// and no display or platform plugin is needed.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
