#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""A slow Python item made fast by Easel: drawn through a CachedDrawer, with a shadow.

The item strokes 1,500 lines in Python, which takes tens of milliseconds. Through the
drawer it does so only when its size in device pixels changes; every other repaint copies the
cached image. Zoom with the mouse wheel (the item redraws once per zoom step), or drag the item
around (it never redraws). The title bar counts the calls of the Python draw function.

    python3 slowitem.py                  a window
    python3 slowitem.py --screenshot F   renders the view into F (PNG) and exits; needs no
                                         display (it renders offscreen unless QT_QPA_PLATFORM
                                         names a platform)
    python3 slowitem.py --no-cache       the same item drawn directly, for comparison

Run it with the interpreter that has PyQt6, with the installed module on its path (see the
README's Python section).
"""
import argparse
import math
import os
import sys

from PyQt6.QtCore import QPointF, QRectF, Qt
from PyQt6.QtGui import QColor, QPainter, QPen
from PyQt6.QtWidgets import QApplication, QGraphicsItem, QGraphicsScene, QGraphicsView

import easel


class SlowItem(QGraphicsItem):
    """A card of many coloured chords, drawn through a drawer."""

    def __init__(self, lines=1500, cache_type=easel.CacheType.ImmediateCache):
        super().__init__()
        self.lines = lines
        self.draws = 0
        self.on_draw = None
        # The drawer calls this item's method; it owns the drawer, which Python collects with
        # the item.
        self.drawer = easel.CachedDrawer(self.draw_content)
        self.drawer.setCacheType(cache_type)
        self.setFlag(QGraphicsItem.GraphicsItemFlag.ItemIsMovable)

    def boundingRect(self):
        return QRectF(-150, -150, 300, 300)

    def paint(self, painter, option, widget=None):
        # The drawer builds the context: the area from (0, 0), and the device transform that
        # carries the view's zoom and the screen's pixel ratio, so the cache lands pixel for
        # pixel.
        self.drawer.paintItem(painter, self.boundingRect(), option, widget)

    def draw_content(self, context):
        """The slow part: only ever called by the drawer, and draws through context.painter."""
        self.draws += 1
        painter = context.painter
        size = context.rect.size()
        painter.setPen(Qt.PenStyle.NoPen)
        painter.setBrush(QColor(255, 255, 255))
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2), 14, 14)

        # Chords from each angle to three times it: their envelope is a nephroid.
        centre = QPointF(size.width() / 2, size.height() / 2)
        radius = min(size.width(), size.height()) / 2 - 16
        pen = QPen()
        pen.setWidthF(0.7)
        for i in range(self.lines):
            angle = 2 * math.pi * i / self.lines
            pen.setColor(QColor.fromHsvF(i / self.lines, 0.75, 0.8, 0.35))
            painter.setPen(pen)
            painter.drawLine(
                centre + QPointF(math.cos(angle), math.sin(angle)) * radius,
                centre + QPointF(math.cos(3 * angle), math.sin(3 * angle)) * radius)
        if self.on_draw:
            self.on_draw(self.draws)


class View(QGraphicsView):
    def wheelEvent(self, event):
        factor = 1.15 if event.angleDelta().y() > 0 else 1 / 1.15
        self.scale(factor, factor)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screenshot", metavar="FILE", help="render into FILE (PNG) and exit")
    parser.add_argument("--no-cache", action="store_true", help="draw the item directly")
    arguments = parser.parse_args()
    if arguments.screenshot and not os.environ.get("QT_QPA_PLATFORM"):
        os.environ["QT_QPA_PLATFORM"] = "offscreen"  # a screenshot needs no display

    app = QApplication(sys.argv[:1])
    scene = QGraphicsScene(-250, -200, 500, 400)
    scene.setBackgroundBrush(QColor(245, 245, 240))
    cache_type = easel.CacheType.NoCache if arguments.no_cache else easel.CacheType.ImmediateCache
    item = SlowItem(cache_type=cache_type)
    shadow = easel.GraphicsEffectShadow()
    shadow.setDistance(6)
    shadow.setBlurRadius(12)
    shadow.setColor(QColor(0, 0, 60, 110))
    item.setGraphicsEffect(shadow)  # the item owns the shadow from here on
    scene.addItem(item)

    view = View(scene)
    view.setRenderHint(QPainter.RenderHint.Antialiasing)
    view.setDragMode(QGraphicsView.DragMode.ScrollHandDrag)
    view.resize(560, 460)
    # Keep the left-button drag on the viewport even when the pointer leaves it.
    guard = easel.GraphicsViewportMouseGuard(view)
    view.viewport().installEventFilter(guard)

    def show_count(draws):
        view.setWindowTitle(f"Easel from Python: {draws} draws of the slow item")

    item.on_draw = show_count
    show_count(0)

    if arguments.screenshot:
        view.show()
        for _ in range(3):
            app.processEvents()
        if not view.grab().save(arguments.screenshot, "PNG"):
            print(f"slowitem.py: cannot write {arguments.screenshot}", file=sys.stderr)
            return 1
        return 0

    view.show()
    return app.exec()


if __name__ == "__main__":
    sys.exit(main())
