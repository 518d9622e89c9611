#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Easel's transform helpers taken to a rotated, scaled item, printed and drawn.

A 120 x 60 card is stretched by (1.5, 0.75) and turned by 30 degrees. The script prints what
ExtractRotation and ExtractScale read back from its transform, what SetRotation makes of it, the
uniform form of ToUniform carried onto a card twice as wide with FromUniform, the RescaleTransform
that fits the card into a 100 x 100 thumbnail, and the factors CalculateResizeFactor gives for a
drag of the card's corner handle. The window shows the card before (blue) and after (orange)
SetRotation(transform, 0): the same stretch, upright.

    python3 geometry.py                  prints, then opens a window
    python3 geometry.py --screenshot F   prints, renders the view into F (PNG) and exits; needs
                                         no display (it renders offscreen unless QT_QPA_PLATFORM
                                         names a platform)

Run it with the interpreter that has PyQt6, with the installed module on its path (see the
README's Python section).
"""
import argparse
import os
import sys

from PyQt6.QtCore import QPointF, QRectF, QSizeF, Qt
from PyQt6.QtGui import QColor, QPainter, QTransform
from PyQt6.QtWidgets import QApplication, QFrame, QGraphicsScene, QGraphicsView

import easel

CARD = QRectF(-60, -30, 120, 60)  # about its centre, so that the turn keeps it in place
BEFORE = QColor(70, 110, 190)
AFTER = QColor(235, 140, 40)


def matrix(transform):
    return (f"[{transform.m11():.3f} {transform.m12():.3f} / {transform.m21():.3f} "
            f"{transform.m22():.3f} / move {transform.dx():.3f}, {transform.dy():.3f}]")


def describe(name, transform):
    scale = easel.ExtractScale(transform)
    print(f"{name:<34} rotation {easel.ExtractRotation(transform):7.3f} deg"
          f"   scale {scale.width():.3f} x {scale.height():.3f}")


def report(transform):
    describe("card: scale (1.5, 0.75), turn 30", transform)
    upright = easel.SetRotation(transform, 0)
    describe("SetRotation(card, 0)", upright)
    describe("SetRotation(card, 120)", easel.SetRotation(transform, 120))

    # Taken in coordinates from the card's corner, the turn also moves the card's centre: the
    # uniform form counts that move in card widths and heights, so it fits any card.
    corner = QRectF(0, 0, 120, 60)
    uniform = easel.ToUniform(corner, transform)
    print(f"ToUniform(card from its corner)    {matrix(uniform)}")
    wide = QRectF(0, 0, 240, 60)
    print(f"FromUniform(twice as wide, that)   {matrix(easel.FromUniform(wide, uniform))}")

    bounds = transform.mapRect(CARD).size()
    fit = easel.RescaleTransform(bounds, QSizeF(100, 100), True)
    print(f"RescaleTransform({bounds.width():.1f} x {bounds.height():.1f} into 100 x 100, "
          f"keeping the aspect) {matrix(fit)}")

    anchor, start = CARD.topLeft(), CARD.bottomRight()
    for current, keep, section, name in [
            (start + QPointF(30, 30), False, Qt.WindowFrameSection.BottomRightSection, "corner"),
            (start + QPointF(30, 30), False, Qt.WindowFrameSection.RightSection, "right edge"),
            (start + QPointF(30, 30), True, Qt.WindowFrameSection.BottomRightSection,
             "corner, keeping the aspect"),
            (start, False, Qt.WindowFrameSection.BottomRightSection, "not moved")]:
        factor = easel.CalculateResizeFactor(anchor, start, current, keep, section)
        result = (f"width x {factor.width():.3f}, height x {factor.height():.3f}"
                  if factor.isValid() else "invalid (the handle did not move)")
        print(f"CalculateResizeFactor, {name:<28} {result}")
    return upright


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screenshot", metavar="FILE", help="render into FILE (PNG) and exit")
    arguments = parser.parse_args()
    if arguments.screenshot and not os.environ.get("QT_QPA_PLATFORM"):
        os.environ["QT_QPA_PLATFORM"] = "offscreen"  # a screenshot needs no display

    transform = QTransform.fromScale(1.5, 0.75) * QTransform().rotate(30)
    upright = report(transform)

    app = QApplication(sys.argv[:1])
    scene = QGraphicsScene(0, 0, 480, 240)
    scene.setBackgroundBrush(QColor(245, 245, 240))
    for colour, item_transform, x in [(BEFORE, transform, 130), (AFTER, upright, 350)]:
        card = scene.addRect(CARD, QColor(0, 0, 0, 0), colour)
        card.setTransform(item_transform)
        card.setPos(x, 110)
    scene.addSimpleText("before").setPos(110, 200)
    scene.addSimpleText("after SetRotation(transform, 0)").setPos(260, 200)

    view = QGraphicsView(scene)
    view.setRenderHint(QPainter.RenderHint.Antialiasing)
    view.setFrameShape(QFrame.Shape.NoFrame)
    view.setFixedSize(480, 240)
    view.setWindowTitle("Easel from Python: transform helpers")
    view.show()

    if arguments.screenshot:
        for _ in range(3):
            app.processEvents()
        if not view.grab().save(arguments.screenshot, "PNG"):
            print(f"geometry.py: cannot write {arguments.screenshot}", file=sys.stderr)
            return 1
        return 0
    return app.exec()


if __name__ == "__main__":
    sys.exit(main())
