#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Easel's five graphics effects in one scene, one per disc.

Five equal blue discs, each with one effect: a gold background colour filling its bounds, a clip
to its left half, a band clip turned about its centre (in a window, an animation of the effect's
`angle` property turns it round), colour noise at half opacity, and a shadow.

    python3 effects.py                  a window, the band clip turning
    python3 effects.py --screenshot F   renders the view into F (PNG) and exits, the band at
                                        30 degrees; needs no display (it renders offscreen
                                        unless QT_QPA_PLATFORM names a platform)

Run it with the interpreter that has PyQt6, with the installed module on its path (see the
README's Python section).
"""
import argparse
import os
import sys

from PyQt6.QtCore import QEasingCurve, QPointF, QPropertyAnimation, QRectF
from PyQt6.QtGui import QColor, QPainter, QPainterPath, QTransform
from PyQt6.QtWidgets import QApplication, QFrame, QGraphicsScene, QGraphicsView

import easel

SIZE = (600, 400)  # the scene, shown pixel for pixel
# Each disc from its own origin: the noise image covers the source from (0, 0) to its size, so
# a disc about its centre would lose its three quarters at negative coordinates.
DISC = QRectF(0, 0, 120, 120)
BACKGROUND = QColor(245, 245, 240)
DISC_COLOUR = QColor(70, 110, 190)
GOLD = QColor(240, 200, 60)
ANGLE = 30  # of the band clip in a screenshot
# Where each effect's disc is centred, in scene (and screenshot) pixels.
CENTRES = {
    "background colour": QPointF(100, 100),
    "clip": QPointF(300, 100),
    "rotated clip": QPointF(500, 100),
    "noise": QPointF(200, 290),
    "shadow": QPointF(400, 290),
}


def make_effects():
    band = QPainterPath()
    band.addRect(QRectF(0, 42, 120, 36))  # across the disc, turned about its centre
    rotated = easel.GraphicsEffectClipPathRotated(ANGLE, band, DISC.center(), QTransform())
    return {
        "background colour": easel.GraphicsEffectBackgroundColor(GOLD),
        "clip": easel.GraphicsEffectClip(QRectF(0, 0, 60, 120)),
        "rotated clip": rotated,
        "noise": easel.GraphicsEffectGradientNoise(),
        "shadow": easel.GraphicsEffectShadow(distance=6, blurRadius=12,
                                             color=QColor(0, 0, 60, 120)),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screenshot", metavar="FILE", help="render into FILE (PNG) and exit")
    arguments = parser.parse_args()
    if arguments.screenshot and not os.environ.get("QT_QPA_PLATFORM"):
        os.environ["QT_QPA_PLATFORM"] = "offscreen"  # a screenshot needs no display

    app = QApplication(sys.argv[:1])
    scene = QGraphicsScene(0, 0, *SIZE)
    scene.setBackgroundBrush(BACKGROUND)
    effects = make_effects()
    discs = {}
    for name, effect in effects.items():
        disc = discs[name] = scene.addEllipse(DISC, QColor(0, 0, 0, 0), DISC_COLOUR)
        disc.setPos(CENTRES[name] - DISC.center())
        disc.setGraphicsEffect(effect)  # the disc owns its effect from here on
        if name == "noise":
            disc.setOpacity(0.5)  # the noise grows as the painter's opacity falls
        label = scene.addSimpleText(name)
        label.setPos(CENTRES[name] + QPointF(-label.boundingRect().width() / 2, 70))

    view = QGraphicsView(scene)
    view.setRenderHint(QPainter.RenderHint.Antialiasing)
    view.setFrameShape(QFrame.Shape.NoFrame)
    view.setFixedSize(*SIZE)
    view.setWindowTitle("Easel from Python: five graphics effects")
    view.show()

    if arguments.screenshot:
        for _ in range(3):
            app.processEvents()
        if not view.grab().save(arguments.screenshot, "PNG"):
            print(f"effects.py: cannot write {arguments.screenshot}", file=sys.stderr)
            return 1
        return 0

    # The angle is a Qt property with a change signal, so Qt's own animation drives it; like
    # every effect parameter, a new angle shows at the disc's next repaint.
    turn = QPropertyAnimation(effects["rotated clip"], b"angle")
    turn.valueChanged.connect(lambda _: discs["rotated clip"].update())
    turn.setStartValue(0.0)
    turn.setEndValue(360.0)
    turn.setDuration(6000)
    turn.setEasingCurve(QEasingCurve.Type.Linear)
    turn.setLoopCount(-1)
    turn.start()
    return app.exec()


if __name__ == "__main__":
    sys.exit(main())
