// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "galleryhooks.h"

#include "cachedflowitem.h"
#include "controlpanel.h"
#include "galleryview.h"
#include "gallerywindow.h"
#include "tile.h"
#include "transformframeitem.h"

#include <easel/effects.h>
#include <easel/mouseguard.h>

#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonObject>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

// Where the clip path stops for a still picture: far enough from 0 that the rotation shows.
constexpr double kStillClipAngle = 20;

QString kindName(Tile::Kind kind)
{
    switch (kind) {
    case Tile::Kind::Effect:
        return QStringLiteral("effect");
    case Tile::Kind::Cache:
        return QStringLiteral("cache");
    case Tile::Kind::Geometry:
        return QStringLiteral("geometry");
    case Tile::Kind::Guard:
        return QStringLiteral("guard");
    }
    return QString();
}

} // namespace

void GalleryHooks::apply(GalleryWindow &window, const GalleryOptions &options)
{
    if (options.servicesOff)
        turnServicesOff(window);
    if (options.stillFrame)
        holdStill(window);
}

// Every tile shows the same items painted plainly: the effects stay attached but disabled, every
// drawer paints directly (which is what a cached image must reproduce pixel for pixel), the
// frame keeps only its position, and the viewport has no mouse guard.
void GalleryHooks::turnServicesOff(GalleryWindow &window)
{
    const QList<QGraphicsItem *> items = window.m_scene->items();
    for (QGraphicsItem *item : items) {
        if (QGraphicsEffect *effect = item->graphicsEffect())
            effect->setEnabled(false);
    }

    for (auto &cacheTile : window.m_cacheTiles) {
        Tile *tile = cacheTile.first;
        auto *direct = new CachedFlowItem(tile->contentRect().size(), NoCache, tile->content());
        delete cacheTile.second;
        cacheTile.second = direct;
    }

    const QTransform placed = window.m_frame->transform();
    window.m_frame->setTransform(QTransform::fromTranslate(placed.dx(), placed.dy()));

    window.m_view->viewport()->removeEventFilter(window.m_guard);
}

// A picture that comes out the same at every run: the clip path stands at a fixed angle, and the
// readouts, which would show the timings of this one run, are left empty.
void GalleryHooks::holdStill(GalleryWindow &window)
{
    window.m_clipAnimation->stop();
    window.m_clipPath->setAngle(kStillClipAngle);
    window.m_clipPathSource->update();
    window.m_panel->showClipAngle(kStillClipAngle);

    window.m_readoutTimer->stop();
    for (const auto &cacheTile : std::as_const(window.m_cacheTiles))
        cacheTile.first->setReadout(QString());
    window.m_guardTile->setReadout(QString());
}

QJsonDocument GalleryHooks::tileGeometry(const GalleryWindow &window, qreal pixelRatio)
{
    QJsonArray tiles;
    for (const Tile *tile : window.m_tiles) {
        const QRectF inScene = tile->mapRectToScene(tile->contentRect());
        const QRect inViewport = window.m_view->mapFromScene(inScene).boundingRect();
        const QPoint topLeft = window.m_view->viewport()->mapTo(&window, inViewport.topLeft());
        const QRectF inWindow(
            QPointF(topLeft) * pixelRatio, QSizeF(inViewport.size()) * pixelRatio);
        QJsonObject entry;
        entry[QStringLiteral("name")] = tile->name();
        entry[QStringLiteral("kind")] = kindName(tile->kind());
        entry[QStringLiteral("x")] = qRound(inWindow.x());
        entry[QStringLiteral("y")] = qRound(inWindow.y());
        entry[QStringLiteral("width")] = qRound(inWindow.width());
        entry[QStringLiteral("height")] = qRound(inWindow.height());
        tiles.append(entry);
    }
    QJsonObject root;
    root[QStringLiteral("cardColor")] = Tile::cardColor().name();
    root[QStringLiteral("tiles")] = tiles;
    return QJsonDocument(root);
}
