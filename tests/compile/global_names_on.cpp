// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Code written before the library had a namespace uses its names unqualified, or qualified with
// the global namespace's ::. Without EASEL_NO_GLOBAL_NAMES each of those names still compiles,
// and each is the library's own.
#include <easel/cacheddrawer.h>
#include <easel/effects.h>
#include <easel/geometry.h>
#include <easel/mouseguard.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <type_traits>

// Pins the unqualified names to the library's own at compile time: the assertions compare types
// and enumerator values, so a look-alike type at global scope fails even where code using it would
// compile. The function after them uses the names together, from the drawer and its contexts
// through the geometry calls to the effects. The free functions have no assertion, so for them a
// call that compiles is the check.
static_assert(std::is_same_v<CachedDrawer, Easel::CachedDrawer>);
static_assert(std::is_same_v<::CacheType, Easel::CacheType>);
static_assert(std::is_same_v<DrawContext, Easel::DrawContext>);
static_assert(std::is_same_v<DrawContextSVG, Easel::DrawContextSVG>);
static_assert(std::is_same_v<DrawContextText, Easel::DrawContextText>);
static_assert(std::is_same_v<DrawFunction, Easel::DrawFunction>);
static_assert(std::is_same_v<GraphicsEffectBackgroundColor, Easel::GraphicsEffectBackgroundColor>);
static_assert(std::is_same_v<GraphicsEffectClip, Easel::GraphicsEffectClip>);
static_assert(std::is_same_v<GraphicsEffectClipPathRotated, Easel::GraphicsEffectClipPathRotated>);
static_assert(std::is_same_v<GraphicsEffectGradientNoise, Easel::GraphicsEffectGradientNoise>);
static_assert(std::is_same_v<GraphicsEffectShadow, Easel::GraphicsEffectShadow>);
static_assert(std::is_same_v<GraphicsViewportMouseGuard, Easel::GraphicsViewportMouseGuard>);
// An unscoped enum's enumerators are names of their own, so a global CacheType alone would not
// bring NoCache along.
static_assert(std::is_same_v<decltype(NoCache), Easel::CacheType>);
static_assert(NoCache == 0 && ImmediateCache == 1 && StaticCache == 2 && AdaptiveCache == 3
    && DeferredCache == 4);

void useGlobalNames(QPainter &painter, QImage &image, QWidget *widget)
{
    const DrawFunction draw = [](DrawContext *context) { (void)context; };
    ::CachedDrawer drawer(draw);
    // The mix of plain and :: names tries both lookups. CacheType(7) matches no enumerator, and
    // setCacheType must still take it as an argument.
    const CacheType policies[]
        = {NoCache, ImmediateCache, StaticCache, AdaptiveCache, ::DeferredCache, CacheType(7)};
    for (const CacheType policy : policies)
        drawer.setCacheType(policy);
    // 2 is StaticCache, as asserted above, so an integer held by a caller still converts to that
    // policy.
    drawer.setCacheType(static_cast<CacheType>(2));
    // The rectangle and the transform are named variables because the contexts refuse temporaries
    // for them: both must outlive the contexts.
    const QRectF area(0, 0, 10, 10);
    const QTransform toDevice = painter.deviceTransform();
    DrawContext plain(&painter, area, toDevice);
    DrawContextSVG svg(&painter, area, toDevice, 1);
    DrawContextText text(&painter, area, toDevice, nullptr, widget);
    drawer.paint(&plain);
    drawer.paint(&svg);
    drawer.paint(&text);
    applyCommonDPI(image);
    ::applyCommonDPI(image);

    // The arguments are Qt types, so argument-dependent lookup does not search Easel; the plain
    // calls compile only when the global names exist.
    const QSizeF scale = ExtractScale(toDevice);
    const double angle = ::ExtractRotation(toDevice);
    const QPointF shift = ExtractTranslate(toDevice);
    const QTransform turned = SetRotation(toDevice, angle + 90);
    const QTransform uniform = ToUniform(area, turned);
    const QTransform back = FromUniform(area, uniform);
    const QTransform rescale = RescaleTransform(scale, area.size(), true);
    const QSizeF factor
        = CalculateResizeFactor(shift, QPointF(1, 1), QPointF(2, 2), false, Qt::BottomRightSection);
    (void)back;
    (void)rescale;
    (void)factor;

    const auto background = std::make_unique<GraphicsEffectBackgroundColor>(Qt::red);
    const auto clip = std::make_unique<GraphicsEffectClip>(area);
    const auto rotated = std::make_unique<GraphicsEffectClipPathRotated>(
        angle, QPainterPath(), QPointF(), QTransform());
    const auto noise = std::make_unique<GraphicsEffectGradientNoise>();
    const auto shadow = std::make_unique<::GraphicsEffectShadow>();
    const auto guard = std::make_unique<GraphicsViewportMouseGuard>();
}
