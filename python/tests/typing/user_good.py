# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Typed user code that the type checkers must accept with the package's stubs (check-wheel)."""
from typing import List, Optional

import easel
from PyQt6.QtCore import QRectF
from PyQt6.QtGui import QColor, QImage, QPainter
from PyQt6.QtWidgets import QGraphicsItem, QStyleOptionGraphicsItem, QWidget


class Chart(QGraphicsItem):
    def __init__(self) -> None:
        super().__init__()
        self.drawer = easel.CachedDrawer(self.draw_content)
        self.drawer.setCacheType(easel.CacheType.DeferredCache)
        self.drawer.paintNeeded.connect(self.update)
        self.setGraphicsEffect(easel.GraphicsEffectShadow())

    def boundingRect(self) -> QRectF:
        return QRectF(0, 0, 300, 200)

    def paint(self, painter: Optional[QPainter], option: Optional[QStyleOptionGraphicsItem],
              widget: Optional[QWidget] = None) -> None:
        self.drawer.paintItem(painter, self.boundingRect(), option, widget)

    def draw_content(self, context: easel.DrawContext) -> None:
        painter = context.painter
        if painter is not None:
            painter.drawEllipse(context.rect)


def paint_by_hand(image: QImage) -> List[int]:
    sizes: List[int] = []

    def draw(context: easel.DrawContext) -> None:
        sizes.append(context.boundSize().width())

    drawer = easel.CachedDrawer(draw)
    painter = QPainter(image)
    drawer.paint(easel.DrawContext(painter, QRectF(0, 0, 20, 10), painter.deviceTransform()))
    painter.end()
    cached: bool = drawer.isValid()
    policy: easel.CacheType = drawer.cacheType()
    shadow = easel.GraphicsEffectShadow()
    shadow.setBlurRadius(4.0)
    shadow.setColor(QColor(0, 0, 0, 128))
    radius: float = shadow.blurRadius()
    version: str = easel.__version__
    del cached, policy, radius, version
    return sizes
