# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The Python example of docs/guide.md runs as written and caches as it says."""
import pytest

from snippets import run_snippet
from qt import PYQT, QColor, QGraphicsScene, QImage, QPainter, QRectF



pytestmark = pytest.mark.skipif(PYQT != "PyQt6", reason="written for PyQt6")


def test_snippet(app):
    namespace = run_snippet("docs/guide.md", "## From Python")

    calls = []

    class CountedNode(namespace["Node"]):
        def draw(self, context):
            calls.append(1)
            super().draw(context)

    node = CountedNode()
    scene = QGraphicsScene(0, 0, 200, 120)
    scene.addItem(node)

    def render():
        image = QImage(200, 120, QImage.Format.Format_ARGB32_Premultiplied)
        image.fill(0)
        painter = QPainter(image)
        scene.render(painter, QRectF(0, 0, 200, 120), QRectF(0, 0, 200, 120))
        painter.end()
        return image

    render()
    render()
    assert len(calls) == 2  # both images built at the first render, copied at the second
    node.set_colour(QColor(255, 0, 0))
    image = render()
    assert len(calls) == 3  # the invalidation rebuilt the cached image
    assert image.pixelColor(60, 40) == QColor(255, 0, 0)
