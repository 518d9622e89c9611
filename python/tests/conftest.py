# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Shared fixtures: one QApplication for the whole run, and images to paint on."""
import os

import pytest

from qt import QApplication, QColor, QImage


os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")


@pytest.fixture(scope="session")
def app():
    application = QApplication.instance() or QApplication([])
    yield application


@pytest.fixture
def image():
    """A transparent 64 × 48 image in the format the library paints in."""
    result = QImage(64, 48, QImage.Format.Format_ARGB32_Premultiplied)
    result.fill(QColor(0, 0, 0, 0))
    return result
