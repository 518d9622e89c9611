// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#include "scenerendering.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

// Renders a scene to an image that tests can examine. renderItem puts one item in a temporary
// scene and passes that to renderScene, which sizes the image in device pixels but paints in view
// units, because the device pixel ratio set on the image scales the painter. Resetting the ratio
// after painting leaves the pixels unchanged.
QImage renderScene(QGraphicsScene &scene, const SceneRendering &how)
{
    const QRectF area(QPointF(0, 0), QSizeF(how.size));
    scene.setSceneRect(area);
    const QSizeF viewSize = QSizeF(how.size) * how.zoom;
    QImage image((viewSize * how.devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(how.devicePixelRatio);
    image.fill(how.background);
    QPainter painter(&image);
    painter.setRenderHints(how.hints);
    if (!how.turn.isIdentity()) {
        const QPointF centre(viewSize.width() / 2, viewSize.height() / 2);
        painter.translate(centre);
        painter.setWorldTransform(how.turn, true);
        painter.translate(-centre);
    }
    const QRectF source = how.part.isNull() ? area : how.part;
    scene.render(&painter, QRectF(source.topLeft() * how.zoom, source.size() * how.zoom), source);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

QImage renderItem(QGraphicsItem *item, const SceneRendering &how, QGraphicsEffect *effect)
{
    QGraphicsScene scene;
    scene.addItem(item);
    if (effect)
        item->setGraphicsEffect(effect);
    const QImage image = renderScene(scene, how);
    // The scene's destructor deletes the items still in it, so the item is taken out first.
    scene.removeItem(item);
    return image;
}
