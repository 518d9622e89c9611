#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""How much a drawer saves a slow Python item: a benchmark, not a test.

The item strokes 2,000 lines in its Python draw function: short hatching, where Python's
calls cost more than Qt's rasterising, or with --long-lines chords across the item, where
rasterising dominates. Side by side in one run, with the rounds interleaved so that a slower
moment of the machine hits every case alike:

  item.paint()      the item's paint() onto an image painter, through a drawer under NoCache
                    (the draw function runs at every paint) and under ImmediateCache (a cache
                    hit: the draw function does not run, the image is copied);
  viewport repaint  a synchronous repaint of a QGraphicsView showing the item: the drawer
                    under NoCache and under ImmediateCache, and Qt's own
                    QGraphicsItem.DeviceCoordinateCache on the same item drawing directly.

Prints the median time of one paint for each case and the ratios. Run it offscreen with the
interpreter that has PyQt6 and the installed module on its path:

    QT_QPA_PLATFORM=offscreen PYTHONPATH=<prefix>/<site> /usr/bin/python3 bench_paint.py
"""
import argparse
import math
import statistics
import sys
import time

from PyQt6.QtCore import QPointF, QRectF
from PyQt6.QtGui import QColor, QImage, QPainter, QPen
from PyQt6.QtWidgets import (QApplication, QGraphicsItem, QGraphicsScene, QGraphicsView,
                             QStyleOptionGraphicsItem)

import easel

LINES = 2000
SIZE = 400
LONG_LINES = False


class LinesItem(QGraphicsItem):
    """Strokes LINES lines in Python; through a drawer, or directly."""

    def __init__(self, cache_type=None):
        super().__init__()
        self.draws = 0
        self.drawer = None
        if cache_type is not None:
            self.drawer = easel.CachedDrawer(self.draw_content)
            self.drawer.setCacheType(cache_type)

    def boundingRect(self):
        return QRectF(0, 0, SIZE, SIZE)

    def paint(self, painter, option, widget=None):
        if self.drawer is None:
            self.draw_lines(painter)
            return
        area = self.boundingRect()
        context = easel.DrawContext(painter, area, painter.deviceTransform())
        self.drawer.paint(context)

    def draw_content(self, context):
        self.draw_lines(context.painter)

    def draw_lines(self, painter):
        self.draws += 1
        pen = QPen(QColor(20, 60, 160, 160))
        pen.setWidthF(1.2)
        painter.setPen(pen)
        if LONG_LINES:
            # Chords across the whole item: Qt's rasterising outweighs Python's calls.
            for i in range(LINES):
                angle = 2 * math.pi * i / LINES
                painter.drawLine(
                    QPointF(SIZE / 2 + math.cos(angle) * 190, SIZE / 2 + math.sin(angle) * 190),
                    QPointF(SIZE / 2 + math.cos(3 * angle) * 190,
                            SIZE / 2 + math.sin(3 * angle) * 190))
            return
        # A hatch of short strokes: Python's calls outweigh Qt's rasterising.
        columns = 50
        step = SIZE / columns
        for i in range(LINES):
            x = (i % columns) * step
            y = (i // columns) * step
            tilt = math.sin(i * 0.37) * step / 2
            painter.drawLine(QPointF(x + 1, y + step / 2 - tilt),
                             QPointF(x + step - 1, y + step / 2 + tilt))


def time_per_call(call, seconds):
    """The mean time of one call over about `seconds`, after one call that fills the caches."""
    call()  # warm: builds the caches
    calls = 0
    start = time.perf_counter()
    deadline = start + seconds
    while True:
        call()
        calls += 1
        now = time.perf_counter()
        if now >= deadline:
            return (now - start) / calls


def item_paint_case(cache_type):
    item = LinesItem(cache_type)
    image = QImage(SIZE, SIZE, QImage.Format.Format_ARGB32_Premultiplied)
    image.fill(0)
    painter = QPainter(image)
    painter.setRenderHint(QPainter.RenderHint.Antialiasing)  # as the drawer's images have it
    option = QStyleOptionGraphicsItem()

    def call():
        item.paint(painter, option, None)

    return item, call, (image, painter)


def view_case(cache_type, item_cache=QGraphicsItem.CacheMode.NoCache):
    item = LinesItem(cache_type)
    item.setCacheMode(item_cache)
    scene = QGraphicsScene(0, 0, SIZE, SIZE)
    scene.addItem(item)
    view = QGraphicsView(scene)
    view.setRenderHint(QPainter.RenderHint.Antialiasing)
    view.resize(SIZE + 20, SIZE + 20)
    view.show()
    QApplication.processEvents()

    def call():
        view.viewport().repaint()

    return item, call, (scene, view)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=0.3, help="per case and round")
    parser.add_argument("--long-lines", action="store_true",
                        help="stroke chords across the item instead of short hatching")
    arguments = parser.parse_args()
    global LONG_LINES
    LONG_LINES = arguments.long_lines

    app = QApplication(sys.argv[:1])
    cache = easel.CacheType
    cases = {
        "item.paint, NoCache": item_paint_case(cache.NoCache),
        "item.paint, ImmediateCache hit": item_paint_case(cache.ImmediateCache),
        "viewport, drawer NoCache": view_case(cache.NoCache),
        "viewport, drawer ImmediateCache hit": view_case(cache.ImmediateCache),
        "viewport, DeviceCoordinateCache hit": view_case(
            None, QGraphicsItem.CacheMode.DeviceCoordinateCache),
    }
    times = {name: [] for name in cases}
    draws_before = {name: case[0].draws for name, case in cases.items()}
    for _ in range(arguments.rounds):
        for name, (_, call, _) in cases.items():
            times[name].append(time_per_call(call, arguments.seconds))
    median = {name: statistics.median(values) for name, values in times.items()}

    print(f"{LINES} {'long' if LONG_LINES else 'short'} lines drawn in Python, {SIZE} x {SIZE} pixels, "
          f"median of {arguments.rounds} rounds")
    print(f"{'case':40} {'per paint':>12} {'draws':>8}  (draw function calls, warm-up included)")
    for name in cases:
        draws = cases[name][0].draws - draws_before[name]
        print(f"{name:40} {median[name] * 1e6:9.1f} us {draws:8}")
    print()
    ratios = [
        ("item.paint", "item.paint, NoCache", "item.paint, ImmediateCache hit"),
        ("viewport", "viewport, drawer NoCache", "viewport, drawer ImmediateCache hit"),
        ("viewport", "viewport, drawer NoCache", "viewport, DeviceCoordinateCache hit"),
        ("viewport", "viewport, DeviceCoordinateCache hit", "viewport, drawer ImmediateCache hit"),
    ]
    print("ratio of the times per paint")
    for level, slow, fast in ratios:
        label = f"{level}: {slow.split(', ', 1)[1]} / {fast.split(', ', 1)[1]}"
        print(f"{label:70} {median[slow] / median[fast]:8.2f}")

    for _, _, keep in cases.values():
        if isinstance(keep[1], QPainter):
            keep[1].end()
    return 0


if __name__ == "__main__":
    sys.exit(main())
