// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#ifndef EASEL_TESTS_SCENERENDERING_H
#define EASEL_TESTS_SCENERENDERING_H

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QTransform>

class QGraphicsEffect;
class QGraphicsItem;
class QGraphicsScene;

/*
 * How a test shows a scene: the area from (0, 0) to size, as a view at zoom would show it on a
 * screen of devicePixelRatio, onto an image of (size * zoom * devicePixelRatio) device pixels
 * filled with background first. The painter may be turned about the image's centre (turn, in
 * logical units), carry render hints, and draw only a part of the area, in place.
 *
 * Built from a size (one scene unit on one pixel) and the steps that change it.
 */
struct SceneRendering
{
    // On purpose not explicit: a size alone is the plainest rendering.
    SceneRendering(const QSize &size) : size(size) { }

    SceneRendering &zoomed(double factor)
    {
        zoom = factor;
        return *this;
    }
    SceneRendering &atRatio(double ratio)
    {
        devicePixelRatio = ratio;
        return *this;
    }
    SceneRendering &turned(const QTransform &transform)
    {
        turn = transform;
        return *this;
    }
    SceneRendering &withHints(QPainter::RenderHints renderHints)
    {
        hints = renderHints;
        return *this;
    }
    SceneRendering &onBackground(QRgb colour)
    {
        background = colour;
        return *this;
    }
    SceneRendering &only(const QRectF &area)
    {
        part = area;
        return *this;
    }

    QSize size;
    double zoom = 1;
    double devicePixelRatio = 1;
    QTransform turn;
    QPainter::RenderHints hints;
    QRgb background = 0;
    QRectF part;
};

// The scene rendered as \a how says, onto a Format_ARGB32_Premultiplied image whose device pixel
// ratio is 1 again once it is drawn; the scene's rectangle becomes the area.
QImage renderScene(QGraphicsScene &scene, const SceneRendering &how);

// One item, with \a effect when there is one (the item then owns it), rendered as \a how says in a
// scene of its own; the item leaves the scene afterwards and stays the caller's.
QImage renderItem(
    QGraphicsItem *item, const SceneRendering &how, QGraphicsEffect *effect = nullptr);

#endif // EASEL_TESTS_SCENERENDERING_H
