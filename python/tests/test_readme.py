# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The README's Python snippet runs as it stands and draws through its cache."""
import pytest

from snippets import run_snippet
from qt import PYQT, QGraphicsScene, QImage, QPainter, QRectF




pytestmark = pytest.mark.skipif(PYQT != "PyQt6", reason="written for PyQt6")


def test_snippet(app):
    namespace = run_snippet("README.md", "### Python")

    calls = []

    class CountedChart(namespace["Chart"]):
        def draw_content(self, context):
            calls.append(1)
            super().draw_content(context)

    chart = CountedChart()
    scene = QGraphicsScene(0, 0, 300, 200)
    scene.addItem(chart)
    image = QImage(300, 200, QImage.Format.Format_ARGB32_Premultiplied)
    for _ in range(3):
        image.fill(0)
        painter = QPainter(image)
        scene.render(painter, QRectF(0, 0, 300, 200), QRectF(0, 0, 300, 200))
        painter.end()
    assert len(calls) == 2  # the first render builds both images; the others copy them
    assert image.pixel(150, 1) != 0  # the ellipse's top edge
