// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The shadow's private pieces: the filter that makes shadows (both ways it can work) against the
// plain steps, the coverage upscale, the colour fill, the work memory and the retained shadow.

#include "effectprobes.h"
#include "effects/shadow/coverageblur_p.h"
#include "effects/shadow/retainedshadow_p.h"
#include "effects/shadow/shadowfilter_p.h"
#include "effects/shadow/shadowworkmemory_p.h"
#include "effects/shadow/sourceincolorfill_p.h"
#include "shadowmodel.h"
#include "testimages.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

class TestShadowPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shadowSize_data();
    void shadowSize();
    void shadowColourFillMatchesPainter_data();
    void shadowColourFillMatchesPainter();
    void shadowFilterMatchesOracle_data();
    void shadowFilterMatchesOracle();
    void shadowFilterMatchesOracleOnAnyCoverage_data();
    void shadowFilterMatchesOracleOnAnyCoverage();
    void shadowsOfTwoStylesAlternately_data();
    void shadowsOfTwoStylesAlternately();
    void coverageUpscaleMatchesQtsPainter_data();
    void coverageUpscaleMatchesQtsPainter();
    void retainedShadowKeptUntilSomethingChanges();
    void retainedShadowDrawsBothImagesBytes_data();
    void retainedShadowDrawsBothImagesBytes();
    void shadowWorkMemoryGivenBackWhenIdle();
    void secondClaimWhileTheFirstIsHeld();
    void shadowDrawnWhileAnotherIsDrawing();
};

void TestShadowPieces::shadowSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("distance 4") << QSize(100, 60) << 4.0 << QSize(108, 68);
    QTest::newRow("distance 2.6 truncates") << QSize(10, 10) << 2.6 << QSize(15, 15);
    QTest::newRow("distance 0") << QSize(33, 7) << 0.0 << QSize(33, 7);
    QTest::newRow("shrinking") << QSize(30, 20) << -4.5 << QSize(21, 11);
    QTest::newRow("one side truncates to zero") << QSize(30, 10) << -4.9 << QSize();
    QTest::newRow("one side negative") << QSize(30, 10) << -8.0 << QSize();
    // The next four rows convert NaN or values beyond int's range, which only the undefined
    // behaviour sanitizer reports when the conversion is not saturated.
    QTest::newRow("NaN") << QSize(10, 10) << kNaN << QSize();
    QTest::newRow("minus infinity") << QSize(10, 10) << -kInf << QSize();
    QTest::newRow("infinity") << QSize(10, 10) << kInf << QSize();
    QTest::newRow("beyond int") << QSize(10, 10) << 1e9 << QSize();
    QTest::newRow("side beyond the raster limit") << QSize(10, 10) << 20000.0 << QSize();
    QTest::newRow("more than 256 MiB") << QSize(10, 10) << 4100.0 << QSize();
    QTest::newRow("largest that fits") << QSize(10, 10) << 4091.0 << QSize(8192, 8192);
}

void TestShadowPieces::shadowSize()
{
    QFETCH(QSize, source);
    QFETCH(double, distance);
    QFETCH(QSize, expected);
    QCOMPARE(Easel::shadowImageSize(source, distance), expected);
}

void TestShadowPieces::shadowColourFillMatchesPainter_data()
{
    QTest::addColumn<QColor>("color");

    QTest::newRow("default shadow colour") << QColor(0, 0, 0, 80);
    QTest::newRow("opaque") << QColor(20, 140, 255);
    QTest::newRow("translucent") << QColor(255, 30, 90, 200);
    QTest::newRow("transparent") << QColor(Qt::transparent);
    QTest::newRow("sixteen bits a channel") << QColor::fromRgba64(0x1234, 0x5678, 0x9abc, 0x8001);
    QTest::newRow("invalid") << QColor();
}

void TestShadowPieces::shadowColourFillMatchesPainter()
{
    QFETCH(QColor, color);

    // Every alpha, with colour bits of every kind, as a blur can leave them.
    QImage fast = everyPixelKind(5);
    QImage painted = fast;
    Easel::fillSourceIn(fast, Easel::sourceInFillTable(color));
    {
        QPainter painter(&painted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(painted.rect(), color);
    }
    COMPARE_IMAGES(fast, painted);
}

void TestShadowPieces::shadowFilterMatchesOracle_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");

    QTest::newRow("whole distance, moved in place") << QSize(61, 37) << 4.0 << 10.0;
    QTest::newRow("even sizes") << QSize(64, 40) << 2.0 << 6.0;
    QTest::newRow("fractional distance, drawn") << QSize(61, 37) << 2.6 << 3.0;
    QTest::newRow("negative whole distance") << QSize(50, 30) << -3.0 << 8.0;
    QTest::newRow("negative fractional distance") << QSize(50, 30) << -2.5 << 8.0;
    QTest::newRow("no distance") << QSize(33, 21) << 0.0 << 10.0;
    QTest::newRow("small blur, not halved") << QSize(45, 28) << 1.0 << 2.5;
    QTest::newRow("no blur") << QSize(45, 28) << 4.0 << 0.0;
    QTest::newRow("large blur") << QSize(120, 90) << 6.0 << 30.0;
    QTest::newRow("one pixel") << QSize(1, 1) << 1.0 << 4.0;
}

// Both ways of the filter against the oracle, through both of its doors, with the work memory
// left dirty by a larger shadow first.
void TestShadowPieces::shadowFilterMatchesOracle()
{
    QFETCH(QSize, size);
    QFETCH(double, distance);
    QFETCH(double, blurRadius);

    QImage sourceImage(size, QImage::Format_ARGB32_Premultiplied);
    sourceImage.fill(0);
    {
        QPainter painter(&sourceImage);
        paintGradientDisc(&painter, QRectF(QPointF(0, 0), size));
    }
    const QPixmap source = QPixmap::fromImage(sourceImage);
    const QColor colour(200, 40, 10, 230);
    const QImage expected = plainShadow(source, distance, blurRadius, colour);

    for (const Easel::ShadowFilter::PixelWork work :
        {Easel::ShadowFilter::PixelWork::Own, Easel::ShadowFilter::PixelWork::QtSteps}) {
        Easel::ShadowFilter filter(work);
        const QPixmap dirt = QPixmap::fromImage(mostlyOpaqueImage(3));
        const Easel::ShadowStyle dirtStyle {2.5, 4.0, QColor(Qt::green)};
        QImage drawnDirt(
            Easel::shadowImageSize(dirt.size(), 2.5), QImage::Format_ARGB32_Premultiplied);
        drawnDirt.fill(0);
        {
            QPainter painter(&drawnDirt);
            filter.draw(&painter, QPointF(0, 0), dirt, dirtStyle);
        }

        const Easel::ShadowStyle style {distance, blurRadius, colour};
        QImage rendered(
            Easel::shadowImageSize(source.size(), distance), QImage::Format_ARGB32_Premultiplied);
        rendered.fill(0x5a5a5a5a); // whatever was there before does not matter
        filter.render(source, style, rendered);
        COMPARE_IMAGES(rendered, expected);

        QImage drawn(expected.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(0);
        {
            QPainter painter(&drawn);
            filter.draw(&painter, QPointF(0, 0), source, style);
        }
        COMPARE_IMAGES(drawn, expected);

        Easel::RetainedShadow retained(filter);
        COMPARE_IMAGES(retained.shadowFor(source, style), expected);
    }
}

void TestShadowPieces::shadowFilterMatchesOracleOnAnyCoverage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");
    QTest::addColumn<QImage::Format>("format");

    // Lines and columns of one pixel, odd and even sides; distances that move the stretched image
    // by whole and by partial pixels, either way, or shrink it to almost nothing; radii on both
    // sides of where the blur starts to halve its image, and far beyond the image.
    const QSize sizes[] = {QSize(1, 1), QSize(1, 9), QSize(9, 1), QSize(2, 2), QSize(3, 5),
        QSize(61, 37), QSize(64, 40), QSize(203, 3)};
    const double distances[] = {0.0, 1.0, 4.0, 7.0, -3.0, 2.6, -2.5};
    const double radii[] = {-3.0, 0.0, 0.5, 2.5, 3.99, 4.0, 5.0, 7.99, 8.0, 10.0, 30.0, 300.0};
    for (const QSize &size : sizes) {
        for (const double distance : distances) {
            for (const double radius : radii) {
                if (Easel::shadowImageSize(size, distance).isEmpty() || !(distance + radius > 0))
                    continue;
                QTest::addRow(
                    "%dx%d, distance %g, radius %g", size.width(), size.height(), distance, radius)
                    << size << distance << radius << QImage::Format_ARGB32_Premultiplied;
            }
        }
    }
    // Sources of other formats come through Qt's own drawing.
    QTest::newRow("opaque source") << QSize(61, 37) << 4.0 << 10.0 << QImage::Format_RGB32;
    QTest::newRow("unpremultiplied source")
        << QSize(61, 37) << 4.0 << 10.0 << QImage::Format_ARGB32;
    QTest::newRow("16-bit source")
        << QSize(30, 20) << 3.0 << 6.0 << QImage::Format_ARGB4444_Premultiplied;
}

// Every alpha, beside colours above their alpha, through every size and radius of the blur's
// work: the coverage alone decides the shadow, whatever the colour channels hold.
void TestShadowPieces::shadowFilterMatchesOracleOnAnyCoverage()
{
    QFETCH(QSize, size);
    QFETCH(double, distance);
    QFETCH(double, blurRadius);
    QFETCH(QImage::Format, format);

    const QImage kinds = everyPixelKind(11);
    const QPixmap source
        = QPixmap::fromImage(kinds.copy(QRect(QPoint(17, 230), size)).convertToFormat(format));
    const QColor colour(200, 40, 10, 230);
    const Easel::ShadowStyle style {distance, blurRadius, colour};
    const QImage expected = plainShadow(source, distance, blurRadius, colour);
    // Both ways: the library's own pixel work, and Qt's steps, which the build option keeps.
    for (const Easel::ShadowFilter::PixelWork work :
        {Easel::ShadowFilter::PixelWork::Own, Easel::ShadowFilter::PixelWork::QtSteps}) {
        Easel::ShadowFilter filter(work);
        QImage rendered(
            Easel::shadowImageSize(source.size(), distance), QImage::Format_ARGB32_Premultiplied);
        rendered.fill(0x5a5a5a5a);
        filter.render(source, style, rendered);
        COMPARE_IMAGES(rendered, expected);
    }
}

Q_DECLARE_METATYPE(Easel::ShadowFilter::PixelWork)

void TestShadowPieces::shadowsOfTwoStylesAlternately_data()
{
    QTest::addColumn<Easel::ShadowFilter::PixelWork>("work");

    QTest::newRow("own pixel work") << Easel::ShadowFilter::PixelWork::Own;
    QTest::newRow("Qt's steps") << Easel::ShadowFilter::PixelWork::QtSteps;
}

// The filter keeps the colour table of the last colour and the stretch maps of the last pair of
// sizes: two shadows of other colours and sizes, made by turns through each of the filter's doors
// and by two retained shadows on it, each give their own shadow every time.
void TestShadowPieces::shadowsOfTwoStylesAlternately()
{
    QFETCH(Easel::ShadowFilter::PixelWork, work);

    struct Case
    {
        QPixmap source;
        Easel::ShadowStyle style;
        QImage expected;
    };
    QImage disc(61, 37, QImage::Format_ARGB32_Premultiplied);
    disc.fill(0);
    {
        QPainter painter(&disc);
        paintGradientDisc(&painter, QRectF(disc.rect()));
    }
    Case cases[] = {
        {QPixmap::fromImage(disc), {4.0, 10.0, QColor(200, 40, 10, 230)}, QImage()},
        {QPixmap::fromImage(mostlyOpaqueImage(2).copy(0, 0, 40, 30)),
            {2.0, 3.0, QColor(0, 90, 255)}, QImage()},
    };
    for (Case &each : cases)
        each.expected = plainShadow(
            each.source, each.style.distance, each.style.blurRadius, each.style.color);

    Easel::ShadowFilter filter(work);
    Easel::RetainedShadow retained[]
        = {Easel::RetainedShadow(filter), Easel::RetainedShadow(filter)};
    for (int turn = 0; turn < 4; ++turn) {
        const Case &each = cases[turn % 2];
        QImage rendered(each.expected.size(), QImage::Format_ARGB32_Premultiplied);
        filter.render(each.source, each.style, rendered);
        COMPARE_IMAGES(rendered, each.expected);

        QImage drawn(each.expected.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(0);
        {
            QPainter painter(&drawn);
            filter.draw(&painter, QPointF(0, 0), each.source, each.style);
        }
        COMPARE_IMAGES(drawn, each.expected);

        // A changed style makes the retained shadow anew, through the filter.
        Easel::ShadowStyle style = each.style;
        style.color.setAlpha(turn < 2 ? style.color.alpha() : 255);
        COMPARE_IMAGES(retained[turn % 2].shadowFor(each.source, style),
            plainShadow(each.source, style.distance, style.blurRadius, style.color));
    }
}
void TestShadowPieces::coverageUpscaleMatchesQtsPainter_data()
{
    QTest::addColumn<QSize>("half");
    QTest::addColumn<QSize>("margin");
    QTest::addColumn<int>("runLength");

    QTest::newRow("one pixel") << QSize(1, 1) << QSize(0, 0) << 1;
    QTest::newRow("one pixel, odd target") << QSize(1, 1) << QSize(1, 1) << 1;
    QTest::newRow("one line") << QSize(9, 1) << QSize(1, 0) << 1;
    QTest::newRow("one column") << QSize(1, 9) << QSize(0, 1) << 1;
    QTest::newRow("a vector and a half") << QSize(12, 5) << QSize(1, 0) << 1;
    QTest::newRow("vectors exactly") << QSize(16, 16) << QSize(0, 0) << 1;
    QTest::newRow("odd") << QSize(37, 29) << QSize(1, 1) << 1;
    // Qt works through a line in pieces of 2048 pixels.
    QTest::newRow("wider than Qt's line buffer") << QSize(1100, 3) << QSize(1, 1) << 1;
    // Runs of one value, as clear and covered parts of a shadow give, broken at any place.
    QTest::newRow("runs of one value") << QSize(101, 7) << QSize(1, 1) << 23;
    QTest::newRow("runs a vector long") << QSize(64, 4) << QSize(0, 0) << 8;
}

// The library's two-fold upscale of a coverage plane against Qt's painter doing it, on every
// alpha value in both sample phases.
void TestShadowPieces::coverageUpscaleMatchesQtsPainter()
{
    QFETCH(QSize, half);
    QFETCH(QSize, margin);
    QFETCH(int, runLength);

    QRandomGenerator random(quint32(half.width() * 131 + half.height()));
    std::vector<uchar> bits(size_t(half.width() * half.height()));
    QImage halfImage(half, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < half.height(); ++y) {
        uchar value = 0;
        for (int x = 0; x < half.width(); ++x) {
            if (x % runLength == 0)
                value
                    = uchar(random.bounded(4) == 0 ? random.bounded(256) : random.bounded(2) * 255);
            bits[size_t(y * half.width() + x)] = value;
            reinterpret_cast<QRgb *>(halfImage.scanLine(y))[x] = QRgb(value) << 24;
        }
    }
    const QSize size = half * 2 + margin;
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    {
        QPainter painter(&expected);
        painter.scale(2, 2);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), half), halfImage);
    }

    std::array<QRgb, 256> identity;
    for (int alpha = 0; alpha < 256; ++alpha)
        identity[size_t(alpha)] = QRgb(alpha) << 24;
    QImage upscaled(size, QImage::Format_ARGB32_Premultiplied);
    upscaled.fill(0x5a5a5a5a);
    std::vector<uchar> buffer(size_t((half.width() + 9) * 2 + size.width() + 16));
    Easel::upscaleCoverageTwice(Easel::CoveragePlane {bits.data(), half.width(), half.height()},
        identity.data(), upscaled, buffer.data());
    COMPARE_IMAGES(upscaled, expected);
}

void TestShadowPieces::retainedShadowKeptUntilSomethingChanges()
{
    QImage sourceImage(40, 30, QImage::Format_ARGB32_Premultiplied);
    sourceImage.fill(0);
    QPainter(&sourceImage).fillRect(10, 10, 20, 10, Qt::red);
    QPixmap source = QPixmap::fromImage(sourceImage);
    const Easel::ShadowStyle style {4.0, 6.0, QColor(0, 0, 0, 80)};

    Easel::RetainedShadow retained;
    const qint64 first = retained.shadowFor(source, style).cacheKey();
    QCOMPARE(retained.shadowFor(source, style).cacheKey(), first);
    QCOMPARE(retained.shadowFor(QPixmap(source), style).cacheKey(), first);
    // A source image made anew with the same pixels keeps the shadow too.
    QCOMPARE(retained.shadowFor(QPixmap::fromImage(sourceImage.copy()), style).cacheKey(), first);

    // Each of these makes the shadow anew, with the pixels of a fresh one.
    Easel::ShadowStyle otherColour = style;
    otherColour.color = Qt::blue;
    Easel::ShadowStyle otherBlur = style;
    otherBlur.blurRadius = 3;
    Easel::ShadowStyle otherDistance = style;
    otherDistance.distance = 2;
    for (const Easel::ShadowStyle &changed : {otherColour, otherBlur, otherDistance}) {
        const QImage &shadow = retained.shadowFor(source, changed);
        COMPARE_IMAGES(
            shadow, plainShadow(source, changed.distance, changed.blurRadius, changed.color));
    }
    QPainter(&source).fillRect(0, 0, 5, 5, Qt::green); // a new cache key
    COMPARE_IMAGES(retained.shadowFor(source, style), plainShadow(source, 4.0, 6.0, style.color));
    QPixmap finer = source;
    finer.setDevicePixelRatio(2);
    QCOMPARE(retained.shadowFor(finer, style).devicePixelRatio(), 2.0);

    // A shadow that comes out empty is kept as a null image.
    Easel::ShadowStyle shrinking = style;
    shrinking.distance = -40;
    QVERIFY(retained.shadowFor(source, shrinking).isNull());
}

namespace {

enum class CardKind
{
    Opaque,
    Rounded,
    Ring,
    ClearButColoured,
    EveryPixelKind,
    OpaqueOffCentre,
    Clear
};

// A 64 x 48 source image of the kind asked for.
QImage cardImage(CardKind kind)
{
    if (kind == CardKind::EveryPixelKind)
        return everyPixelKind(5).copy(QRect(20, 200, 64, 48));
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card(8, 8, 48, 32);
    switch (kind) {
    case CardKind::Opaque:
        painter.fillRect(card, QColor(90, 140, 200));
        break;
    case CardKind::Rounded:
        painter.setBrush(QColor(250, 240, 10));
        painter.drawRoundedRect(card, 9, 9);
        break;
    case CardKind::Ring:
        painter.setPen(QPen(Qt::darkRed, 6));
        painter.drawEllipse(card);
        break;
    case CardKind::ClearButColoured:
        painter.fillRect(card, QColor(90, 140, 200));
        painter.end();
        image.setPixel(1, 1, 0x00ff00ffu); // colour without alpha still adds when drawn
        image.setPixel(62, 46, 0x00102030u);
        break;
    case CardKind::OpaqueOffCentre:
        painter.fillRect(QRectF(2, 2, 20, 40), Qt::black);
        break;
    case CardKind::EveryPixelKind:
    case CardKind::Clear:
        break;
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(CardKind)
Q_DECLARE_METATYPE(QPainter::CompositionMode)

void TestShadowPieces::retainedShadowDrawsBothImagesBytes_data()
{
    QTest::addColumn<CardKind>("card");
    QTest::addColumn<QPainter::CompositionMode>("mode");
    QTest::addColumn<QTransform>("transform");

    const auto over = QPainter::CompositionMode_SourceOver;
    QTest::newRow("opaque card") << CardKind::Opaque << over << QTransform();
    QTest::newRow("rounded card") << CardKind::Rounded << over << QTransform();
    QTest::newRow("ring") << CardKind::Ring << over << QTransform();
    QTest::newRow("clear but coloured") << CardKind::ClearButColoured << over << QTransform();
    QTest::newRow("every pixel kind") << CardKind::EveryPixelKind << over << QTransform();
    QTest::newRow("opaque off centre") << CardKind::OpaqueOffCentre << over << QTransform();
    QTest::newRow("clear") << CardKind::Clear << over << QTransform();
    QTest::newRow("multiplied") << CardKind::Rounded << QPainter::CompositionMode_Multiply
                                << QTransform();
    QTest::newRow("replacing") << CardKind::Opaque << QPainter::CompositionMode_Source
                               << QTransform();
    QTest::newRow("between pixels")
        << CardKind::Opaque << over << QTransform::fromTranslate(0.5, 0.25);
    QTest::newRow("whole pixels away")
        << CardKind::Rounded << over << QTransform::fromTranslate(-7, 3);
    QTest::newRow("zoomed") << CardKind::Opaque << over << QTransform::fromScale(2, 2);
}

// Leaving out the shadow beneath the source's opaque middle and the source's clear border gives
// the bytes of drawing both images whole, on a background of every colour, or is not done. Drawn
// twice: once as the shadow is made, once as it is kept.
void TestShadowPieces::retainedShadowDrawsBothImagesBytes()
{
    QFETCH(CardKind, card);
    QFETCH(QPainter::CompositionMode, mode);
    QFETCH(QTransform, transform);

    const QPixmap source = QPixmap::fromImage(cardImage(card));
    const Easel::ShadowStyle style {4.0, 6.0, QColor(20, 0, 90, 160)};
    const QPointF position(9, 11);
    const QImage background = everyPixelKind(8).copy(0, 250, 90, 80);

    QImage expected = background;
    QImage drawn = background;
    Easel::RetainedShadow plain;
    Easel::RetainedShadow retained;
    for (int i = 0; i < 2; ++i) {
        QPainter expectedPainter(&expected);
        expectedPainter.setTransform(transform);
        expectedPainter.setCompositionMode(mode);
        expectedPainter.drawImage(position, plain.shadowFor(source, style));
        expectedPainter.drawPixmap(position, source, QRectF());

        QPainter painter(&drawn);
        painter.setTransform(transform);
        painter.setCompositionMode(mode);
        retained.draw(&painter, position, source, style);
    }
    COMPARE_IMAGES(drawn, expected);
}

// The work memory that shadows share outlives a draw only until the event loop has been idle of
// shadows for a few seconds.
void TestShadowPieces::shadowWorkMemoryGivenBackWhenIdle()
{
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(0);
    {
        QPainter painter(&target);
        Easel::ShadowFilter::shared().draw(&painter, QPointF(0, 0),
            QPixmap::fromImage(mostlyOpaqueImage(1)),
            Easel::ShadowStyle {2.5, 4.0, QColor(Qt::black)});
    }
    Easel::ShadowFilter &filter = Easel::ShadowFilter::shared();
    QVERIFY(filter.workMemory().holdsMemory());
    QTRY_VERIFY_WITH_TIMEOUT(
        !filter.workMemory().holdsMemory(), 4 * Easel::ShadowWorkMemory::idleMilliseconds);

    // A request beyond the bound gets memory of its own, and keeps none after.
    Easel::ShadowWorkMemory memory;
    {
        const Easel::ShadowWorkMemory::Claim large(memory, Easel::ShadowWorkMemory::bound + 4);
        QVERIFY(large.data() != nullptr);
    }
    QVERIFY(!memory.holdsMemory());
}

// A claim made while another holds the kept block gets memory of its own: the first claim's
// bytes survive the second's work, and the block is kept for the next claim.
void TestShadowPieces::secondClaimWhileTheFirstIsHeld()
{
    Easel::ShadowWorkMemory memory;
    constexpr qsizetype bytes = 4096;
    auto first = std::make_unique<Easel::ShadowWorkMemory::Claim>(memory, bytes);
    QVERIFY(first->holdsKeptBlock());
    uchar *const kept = first->data();
    std::fill_n(kept, bytes, uchar(0x11));
    {
        const Easel::ShadowWorkMemory::Claim second(memory, bytes);
        QVERIFY(!second.holdsKeptBlock());
        std::fill_n(second.data(), bytes, uchar(0x22));
        QVERIFY(std::all_of(kept, kept + bytes, [](uchar byte) { return byte == 0x11; }));
    }
    first.reset();
    const Easel::ShadowWorkMemory::Claim third(memory, bytes);
    QVERIFY(third.holdsKeptBlock());
    QCOMPARE(third.data(), kept);
}

namespace {

// A paint engine that, asked to draw an image, first runs \a nested (a host whose painting paints
// another shadow), then keeps a copy of the image it was given.
class NestingEngine : public QPaintEngine
{
public:
    std::function<void()> nested;
    QImage drawn;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawImage(
        const QRectF &, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        if (nested)
            nested();
        drawn = image.copy();
    }
    Type type() const override { return QPaintEngine::User; }
};

class NestingDevice : public QPaintDevice
{
public:
    mutable NestingEngine engine;

    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmWidthMM:
        case PdmHeightMM:
            return 53;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

} // namespace

// A shadow drawn while another shadow's draw still holds its work memory, the shadow image among
// it: each gets its own bytes.
void TestShadowPieces::shadowDrawnWhileAnotherIsDrawing()
{
    Easel::ShadowFilter &filter = Easel::ShadowFilter::shared();
    const QPixmap outer = QPixmap::fromImage(mostlyOpaqueImage(4).copy(0, 0, 60, 40));
    const Easel::ShadowStyle outerStyle {4.0, 10.0, QColor(200, 40, 10, 230)};
    QImage disc(50, 30, QImage::Format_ARGB32_Premultiplied);
    disc.fill(0);
    {
        QPainter painter(&disc);
        paintGradientDisc(&painter, QRectF(disc.rect()));
    }
    const QPixmap inner = QPixmap::fromImage(disc);
    const Easel::ShadowStyle innerStyle {2.0, 6.0, QColor(0, 90, 255)};
    QImage innerDrawn(Easel::shadowImageSize(inner.size(), innerStyle.distance),
        QImage::Format_ARGB32_Premultiplied);
    innerDrawn.fill(0);

    NestingDevice device;
    device.engine.nested = [&] {
        QPainter painter(&innerDrawn);
        filter.draw(&painter, QPointF(0, 0), inner, innerStyle);
    };
    {
        QPainter painter(&device);
        filter.draw(&painter, QPointF(0, 0), outer, outerStyle);
    }
    COMPARE_IMAGES(device.engine.drawn,
        plainShadow(outer, outerStyle.distance, outerStyle.blurRadius, outerStyle.color));
    COMPARE_IMAGES(innerDrawn,
        plainShadow(inner, innerStyle.distance, innerStyle.blurRadius, innerStyle.color));
}
QTEST_MAIN(TestShadowPieces)
#include "tst_shadowpieces.moc"
