# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The geometry functions, reached from Python with Qt's own value types."""
import os

import pytest
from PyQt6.QtGui import QTransform

import easel


def test_module_comes_from_the_prefix_under_test():
    prefix = os.environ.get("EASEL_PYTHON_PREFIX")
    if prefix:
        assert os.path.realpath(easel.__file__).startswith(os.path.realpath(prefix))


def test_extract_rotation():
    assert easel.ExtractRotation(QTransform().rotate(30)) == pytest.approx(30)
    assert easel.ExtractRotation(QTransform.fromScale(-1, 1)) == pytest.approx(180)
