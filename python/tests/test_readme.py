# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The README's Python snippet runs as it stands and draws through its cache."""
import os
import re

import pytest

from qt import PYQT, QGraphicsScene, QImage, QPainter, QRectF


README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


pytestmark = pytest.mark.skipif(PYQT != "PyQt6", reason="written for PyQt6")


def test_snippet(app):
    with open(README, encoding="utf-8") as readme:
        text = readme.read()
    section = text[text.index("### Python"):]
    snippet = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    namespace = {}
    exec(compile(snippet, "README.md", "exec"), namespace)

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
