# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The geometry functions, reached from Python with Qt's own value types."""
import math
import os

import pytest

from qt import QPointF, QRectF, QSizeF, QTransform, Qt, easel


def test_module_comes_from_the_prefix_under_test():
    prefix = os.environ.get("EASEL_PYTHON_PREFIX")
    if not prefix:
        pytest.skip("not run by run-installed")
    assert os.path.realpath(easel.__file__).startswith(os.path.realpath(prefix))


@pytest.mark.parametrize(
    "transform, rotation",
    [
        (QTransform(), 0),
        (QTransform().rotate(30), 30),
        (QTransform().rotate(-90), 270),
        (QTransform.fromScale(-1, 1), 180),
        (QTransform.fromScale(0, 0), 0),
    ],
)
def test_extract_rotation(transform, rotation):
    assert easel.ExtractRotation(transform) == pytest.approx(rotation)


def test_decomposition_and_rebuild():
    transform = QTransform().scale(2, 3) * QTransform().rotate(40) * QTransform.fromTranslate(5, -7)
    scale = easel.ExtractScale(transform)
    assert isinstance(scale, QSizeF)
    assert (scale.width(), scale.height()) == pytest.approx((2, 3))
    assert easel.ExtractTranslate(transform) == QPointF(5, -7)

    rebuilt = easel.SetRotation(transform, 10)
    assert easel.ExtractRotation(rebuilt) == pytest.approx(10)
    assert easel.ExtractTranslate(rebuilt) == QPointF(5, -7)


def test_uniform_round_trip():
    rect = QRectF(10, 20, 100, 50)
    transform = QTransform().rotate(25) * QTransform.fromTranslate(3, 4)
    uniform = easel.ToUniform(rect, transform)
    back = easel.FromUniform(rect, uniform)
    for got, want in zip(
        (back.m11(), back.m12(), back.m21(), back.m22(), back.dx(), back.dy()),
        (transform.m11(), transform.m12(), transform.m21(), transform.m22(), transform.dx(),
         transform.dy()),
    ):
        assert got == pytest.approx(want, abs=1e-9)


def test_rescale_transform():
    stretch = easel.RescaleTransform(QSizeF(10, 20), QSizeF(30, 10), False)
    assert (stretch.m11(), stretch.m22()) == pytest.approx((3, 0.5))
    kept = easel.RescaleTransform(QSizeF(10, 20), QSizeF(30, 10), True)
    assert (kept.m11(), kept.m22()) == pytest.approx((0.5, 0.5))
    assert easel.RescaleTransform(QSizeF(0, 0), QSizeF(30, 10), True).isIdentity()


@pytest.mark.parametrize(
    "current, keep, section, factor",
    [
        (QPointF(20, 20), False, Qt.WindowFrameSection.BottomRightSection, (2, 2)),
        (QPointF(20, 15), False, Qt.WindowFrameSection.RightSection, (2, 1)),
        (QPointF(20, 10), True, Qt.WindowFrameSection.BottomRightSection, (1.5, 1.5)),
        (QPointF(10, 10), False, Qt.WindowFrameSection.BottomRightSection, (-1, -1)),
    ],
)
def test_calculate_resize_factor(current, keep, section, factor):
    result = easel.CalculateResizeFactor(QPointF(0, 0), QPointF(10, 10), current, keep, section)
    assert (result.width(), result.height()) == pytest.approx(factor)


def test_degenerate_input_gives_a_value():
    nan = QTransform(math.nan, 0, 0, math.nan, 0, 0)
    assert isinstance(easel.ExtractRotation(nan), float)
    assert isinstance(easel.ExtractScale(nan), QSizeF)
