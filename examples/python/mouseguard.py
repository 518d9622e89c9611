#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""A graphics view whose viewport keeps the mouse while the left button drags.

The viewport holds a GraphicsViewportMouseGuard: a left press on it makes it the mouse grabber
until the button is released, so a drag that leaves the view (or the window) still reaches it.
Drag the card, out of the window too; the bar below names QWidget.mouseGrabber() and turns green
while the viewport holds the grab.

    python3 mouseguard.py                  a window
    python3 mouseguard.py --screenshot F   simulates a drag of the card with mouse events, renders
                                           the window into F (PNG) while the button is down,
                                           prints the grabber at each step and exits; needs no
                                           display (it renders offscreen unless QT_QPA_PLATFORM
                                           names a platform)

Run it with the interpreter that has PyQt6, with the installed module on its path (see the
README's Python section).
"""
import argparse
import os
import sys

from PyQt6.QtCore import QEvent, QPointF, Qt
from PyQt6.QtGui import QColor, QMouseEvent, QPainter, QPainterPath, QPen
from PyQt6.QtWidgets import (
    QApplication, QGraphicsItem, QGraphicsScene, QGraphicsView, QLabel, QVBoxLayout, QWidget)

import easel

HELD = "background: rgb(40, 140, 60); color: white; padding: 6px"
FREE = "background: rgb(200, 200, 200); color: black; padding: 6px"


class View(QGraphicsView):
    """Reports the grabber after each mouse event, once the guard has seen the event."""

    def __init__(self, scene, bar):
        super().__init__(scene)
        self.bar = bar
        self.trail = scene.addPath(QPainterPath(), QPen(QColor(200, 60, 40), 2,
                                                        Qt.PenStyle.DashLine))

    def viewportEvent(self, event):
        handled = super().viewportEvent(event)
        if isinstance(event, QMouseEvent):
            # The pointer's way during a left drag, as a dashed line.
            point = self.mapToScene(event.position().toPoint())
            path = self.trail.path()
            if event.type() == QEvent.Type.MouseButtonPress:
                path = QPainterPath(point)
            elif event.buttons() & Qt.MouseButton.LeftButton:
                path.lineTo(point)
            self.trail.setPath(path)
            self.report()
        return handled

    def report(self):
        grabber = QWidget.mouseGrabber()
        name = "none" if grabber is None else (
            "the viewport" if grabber is self.viewport() else type(grabber).__name__)
        self.bar.setText(f"Mouse grabber: {name}")
        self.bar.setStyleSheet(HELD if grabber is self.viewport() else FREE)
        return name


def send(widget, kind, position, button, buttons):
    event = QMouseEvent(kind, position, widget.mapToGlobal(position), button, buttons,
                        Qt.KeyboardModifier.NoModifier)
    QApplication.sendEvent(widget, event)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screenshot", metavar="FILE", help="render into FILE (PNG) and exit")
    arguments = parser.parse_args()
    if arguments.screenshot and not os.environ.get("QT_QPA_PLATFORM"):
        os.environ["QT_QPA_PLATFORM"] = "offscreen"  # a screenshot needs no display

    app = QApplication(sys.argv[:1])
    scene = QGraphicsScene(0, 0, 400, 240)
    scene.setBackgroundBrush(QColor(245, 245, 240))
    card = scene.addRect(0, 0, 100, 60, QColor(0, 0, 0, 0), QColor(70, 110, 190))
    card.setPos(60, 90)
    card.setFlag(QGraphicsItem.GraphicsItemFlag.ItemIsMovable)

    window = QWidget()
    window.setWindowTitle("Easel from Python: the viewport mouse guard")
    bar = QLabel()
    view = View(scene, bar)
    view.setRenderHint(QPainter.RenderHint.Antialiasing)
    view.setFixedSize(404, 244)
    guard = easel.GraphicsViewportMouseGuard(view)  # the view owns the guard
    view.viewport().installEventFilter(guard)
    layout = QVBoxLayout(window)
    layout.addWidget(view)
    layout.addWidget(bar)
    view.report()
    window.show()

    if not arguments.screenshot:
        return app.exec()

    for _ in range(3):
        app.processEvents()
    viewport = view.viewport()
    left, none = Qt.MouseButton.LeftButton, Qt.MouseButton.NoButton
    start = view.mapFromScene(card.sceneBoundingRect().center()).toPointF()
    send(viewport, QEvent.Type.MouseButtonPress, start, left, left)
    print(f"press on the card: {view.report()}")
    for step in range(1, 6):
        send(viewport, QEvent.Type.MouseMove, start + QPointF(36 * step, 8 * step), none, left)
    print(f"drag to the right, button down: {view.report()}")
    app.processEvents()
    saved = window.grab().save(arguments.screenshot, "PNG")
    send(viewport, QEvent.Type.MouseButtonRelease, start + QPointF(180, 40), left, none)
    print(f"release: {view.report()}")
    if not saved:
        print(f"mouseguard.py: cannot write {arguments.screenshot}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
