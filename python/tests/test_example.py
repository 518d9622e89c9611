# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The PyQt6 example renders its slow item, cached and shadowed, in screenshot mode."""
import os
import subprocess
import sys

import pytest

from qt import PYQT, QColor, QImage


EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python", "slowitem.py")


pytestmark = pytest.mark.skipif(PYQT != "PyQt6", reason="written for PyQt6")


def test_screenshot(tmp_path):
    shot = tmp_path / "slowitem.png"
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([sys.executable, EXAMPLE, "--screenshot", str(shot)], env=environment,
                   check=True, timeout=60)
    image = QImage(str(shot))
    assert not image.isNull()
    background = QColor.fromRgb(image.pixel(10, 10))
    centre = QColor.fromRgb(image.pixel(image.width() // 2, image.height() // 2))
    assert centre != background
    # Left of the card's left edge, in the middle of its height: the shadow.
    card_left = next(x for x in range(image.width())
                     if QColor.fromRgb(image.pixel(x, image.height() // 2)).lightness() > 250)
    shadow = QColor.fromRgb(image.pixel(card_left - 3, image.height() // 2))
    assert shadow.lightness() < background.lightness() - 20
