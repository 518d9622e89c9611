// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// A host with names of its own that the library's would collide with switches the library's
// global names off and reaches the library through Easel::. Every name that the headers declare
// is declared here as well, at global scope, as the host's own: a name that the headers still put
// into the global namespace makes this file fail to compile. Half of the host's names come before
// the headers and half after, as they would in a host's own headers and sources.
#define EASEL_NO_GLOBAL_NAMES

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <memory>
#include <string>
#include <type_traits>

// The host's own policies, under the library's names.
enum CacheType
{
    NoCache,
    ImmediateCache,
    StaticCache,
    AdaptiveCache,
    DeferredCache
};
using DrawFunction = void (*)();
struct DrawContext
{
    std::string name;
};
struct DrawContextSVG;
struct DrawContextText;
QSizeF ExtractScale(const QTransform &transform);
double ExtractRotation(const QTransform &transform);
QPointF ExtractTranslate(const QTransform &transform);
QTransform SetRotation(const QTransform &transform, double angle);

#include <easel/cacheddrawer.h>
#include <easel/effects.h>
#include <easel/geometry.h>
#include <easel/mouseguard.h>

class CachedDrawer
{
public:
    int hostValue = 0;
};
QTransform ToUniform(const QRectF &rect, const QTransform &transform);
QTransform FromUniform(const QRectF &rect, const QTransform &uniform);
QTransform RescaleTransform(const QSizeF &from, const QSizeF &to, bool keepAspectRatio);
QSizeF CalculateResizeFactor(QPointF anchor, QPointF start, QPointF current, bool keepAspectRatio,
    Qt::WindowFrameSection section);
void applyCommonDPI(QImage &image);
struct GraphicsEffectBackgroundColor
{
};
struct GraphicsEffectClip
{
};
struct GraphicsEffectClipPathRotated
{
};
struct GraphicsEffectGradientNoise
{
};
struct GraphicsEffectShadow
{
};
struct GraphicsViewportMouseGuard
{
};

// Unqualified names are the host's; the library's are those of Easel.
static_assert(std::is_same_v<decltype(NoCache), ::CacheType>);
static_assert(!std::is_same_v<CacheType, Easel::CacheType>);
static_assert(!std::is_same_v<DrawContext, Easel::DrawContext>);
static_assert(!std::is_same_v<CachedDrawer, Easel::CachedDrawer>);
static_assert(Easel::NoCache == 0 && Easel::ImmediateCache == 1 && Easel::StaticCache == 2
    && Easel::AdaptiveCache == 3 && Easel::DeferredCache == 4);
static_assert(std::is_same_v<std::underlying_type_t<Easel::CacheType>, int>);

void useHostAndEasel(QPainter &painter, QImage &image, QWidget *widget)
{
    const CacheType hostPolicy = DeferredCache;
    const CachedDrawer hostDrawer;
    const DrawContext hostContext {"host"};
    (void)hostPolicy;
    (void)hostDrawer;
    (void)hostContext;

    const Easel::DrawFunction draw = [](Easel::DrawContext *context) { (void)context; };
    Easel::CachedDrawer drawer(draw);
    drawer.setCacheType(Easel::ImmediateCache);
    drawer.setCacheType(Easel::CacheType(7)); // any int converts
    const QRectF area(0, 0, 10, 10);
    const QTransform toDevice = painter.deviceTransform();
    Easel::DrawContext plain(&painter, area, toDevice);
    Easel::DrawContextSVG svg(&painter, area, toDevice, 1);
    Easel::DrawContextText text(&painter, area, toDevice, nullptr, widget);
    drawer.paint(&plain);
    drawer.paint(&svg);
    drawer.paint(&text);
    Easel::applyCommonDPI(image);

    const QSizeF scale = Easel::ExtractScale(toDevice);
    const double angle = Easel::ExtractRotation(toDevice);
    const QPointF shift = Easel::ExtractTranslate(toDevice);
    const QTransform turned = Easel::SetRotation(toDevice, angle + 90);
    const QTransform uniform = Easel::ToUniform(area, turned);
    const QTransform back = Easel::FromUniform(area, uniform);
    const QTransform rescale = Easel::RescaleTransform(scale, area.size(), true);
    const QSizeF factor = Easel::CalculateResizeFactor(
        shift, QPointF(1, 1), QPointF(2, 2), false, Qt::BottomRightSection);
    (void)back;
    (void)rescale;
    (void)factor;

    const auto background = std::make_unique<Easel::GraphicsEffectBackgroundColor>(Qt::red);
    const auto clip = std::make_unique<Easel::GraphicsEffectClip>(area);
    const auto rotated = std::make_unique<Easel::GraphicsEffectClipPathRotated>(
        angle, QPainterPath(), QPointF(), QTransform());
    const auto noise = std::make_unique<Easel::GraphicsEffectGradientNoise>();
    const auto shadow = std::make_unique<Easel::GraphicsEffectShadow>();
    const auto guard = std::make_unique<Easel::GraphicsViewportMouseGuard>();
}
