# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Each PyQt6 example renders in screenshot mode with no display, and shows its service at work.

The examples run in a subprocess without QT_QPA_PLATFORM (nor a display) in their environment:
each must choose the offscreen platform itself rather than abort for want of a display.
"""
import math
import os
import runpy
import subprocess
import sys
import types

import pytest

from qt import PYQT, QColor, QImage


EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python")


pytestmark = pytest.mark.skipif(PYQT != "PyQt6", reason="written for PyQt6")


def colour(image, x, y):
    return QColor.fromRgb(image.pixel(int(x), int(y)))


def close(a, b, tolerance=4):
    return all(abs(p - q) <= tolerance for p, q in zip(a.getRgb()[:3], b.getRgb()[:3]))


def fill_of(image, wanted):
    """The pixels of exactly the colour wanted, over the area of their bounding box, and the box's
    width over its height."""
    points = [(x, y) for y in range(image.height()) for x in range(image.width())
              if image.pixel(x, y) == wanted.rgb()]
    assert points, f"no pixel of {wanted.name()}"
    xs, ys = [x for x, _ in points], [y for _, y in points]
    width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    return len(points) / (width * height), width / height


def check_slowitem(image, output):
    background = colour(image, 10, 10)
    middle = image.height() // 2
    assert colour(image, image.width() // 2, middle) != background
    # Left of the card's left edge, in the middle of its height: the shadow.
    card_left = next(x for x in range(image.width()) if colour(image, x, middle).lightness() > 250)
    assert colour(image, card_left - 3, middle).lightness() < background.lightness() - 20


def check_geometry(image, output):
    assert "card: scale (1.5, 0.75), turn 30   rotation  30.000 deg   scale 1.500 x 0.750" in output
    assert "SetRotation(card, 0)               rotation   0.000 deg   scale 1.500 x 0.750" in output
    turned_fill, _ = fill_of(image, QColor(70, 110, 190))
    upright_fill, upright_aspect = fill_of(image, QColor(235, 140, 40))
    assert turned_fill < 0.6  # a turned card covers little of its bounding box
    # Upright, it fills its box, keeping the stretch: 180 x 45.
    assert upright_fill > 0.97
    assert upright_aspect == pytest.approx(4, rel=0.05)


def check_effects(image, output):
    example = load("effects.py")
    scale = image.width() / example.SIZE[0]  # a screen scale factor grows the picture

    def at(name, dx, dy):
        centre = example.CENTRES[name]
        return colour(image, (centre.x() + dx) * scale, (centre.y() + dy) * scale)

    background, disc = example.BACKGROUND, example.DISC_COLOUR
    assert close(at("background colour", -55, -55), example.GOLD)  # outside the disc, in its bounds
    assert close(at("clip", -35, 0), disc) and close(at("clip", 35, 0), background)
    # The band across the disc, turned by ANGLE: along it the disc shows, across it not.
    along = (45 * math.cos(math.radians(example.ANGLE)), 45 * math.sin(math.radians(example.ANGLE)))
    assert close(at("rotated clip", *along), disc)
    assert close(at("rotated clip", along[0], -along[1]), background)
    noisy = {at("noise", dx, dy).rgb() for dx in range(-10, 10) for dy in range(-10, 10)}
    plain = {at("clip", dx - 30, dy).rgb() for dx in range(-10, 10) for dy in range(-10, 10)}
    assert len(noisy) > 20 and len(plain) == 1
    assert at("shadow", 66, 0).lightness() < background.lightness() - 20  # the halo


def check_mouseguard(image, output):
    assert "press on the card: the viewport" in output
    assert "drag to the right, button down: the viewport" in output
    assert "release: none" in output
    # The bar under the view is green while the viewport holds the grab.
    held = QColor(40, 140, 60).rgb()
    bar = [image.pixel(x, y) == held for y in range(image.height() * 3 // 4, image.height())
           for x in range(image.width())]
    assert sum(bar) > image.width() * 10


def load(name):
    """The names an example defines; its main() runs only as a script."""
    return types.SimpleNamespace(**runpy.run_path(os.path.join(EXAMPLES, name),
                                                  run_name=f"example_{name[:-3]}"))


@pytest.mark.parametrize("name, check", [
    ("slowitem.py", check_slowitem),
    ("geometry.py", check_geometry),
    ("effects.py", check_effects),
    ("mouseguard.py", check_mouseguard),
], ids=lambda value: value if isinstance(value, str) else "")
def test_screenshot(tmp_path, name, check):
    shot = tmp_path / (name[:-3] + ".png")
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([sys.executable, os.path.join(EXAMPLES, name), "--screenshot",
                             str(shot)], env=environment, capture_output=True, text=True,
                            timeout=60)
    assert result.returncode == 0, result.stderr
    image = QImage(str(shot))
    assert not image.isNull()
    sample = {image.pixel(x, y) for x in range(0, image.width(), 7)
              for y in range(0, image.height(), 7)}
    assert len(sample) > 2, "a blank picture"
    check(image, result.stdout)
