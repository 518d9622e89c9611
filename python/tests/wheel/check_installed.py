# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Checks an installed package from the outside: where it imports from, its version, one paint.

    python check_installed.py PACKAGE PYQT EXPECTED_DIRECTORY [--no-metadata]

Run by check-wheel in a fresh interpreter, once from the virtual environment pip installed the
wheel into and once from a copy moved elsewhere (where there is no metadata to compare with).
"""
import importlib
import importlib.metadata
import os
import sys


def main():
    package_name, pyqt, expected_dir = sys.argv[1:4]
    package = importlib.import_module(package_name)
    here = os.path.realpath(os.path.dirname(package.__file__))
    assert here.startswith(os.path.realpath(expected_dir) + os.sep), (here, expected_dir)
    if "--no-metadata" not in sys.argv:
        distribution = "easel" if package_name == "easel" else "easel-qt5"
        assert importlib.metadata.version(distribution) == package.__version__

    gui = importlib.import_module(f"{pyqt}.QtGui")
    core = importlib.import_module(f"{pyqt}.QtCore")
    widgets = importlib.import_module(f"{pyqt}.QtWidgets")
    application = widgets.QApplication([])
    calls = []

    def draw(context):
        calls.append(context.rect)
        context.painter.fillRect(context.rect, gui.QColor(255, 0, 0))

    drawer = package.CachedDrawer(draw)
    drawer.setCacheType(package.CacheType.ImmediateCache)
    image = gui.QImage(20, 10, gui.QImage.Format.Format_ARGB32_Premultiplied)
    image.fill(gui.QColor(0, 0, 0, 0))
    painter = gui.QPainter(image)
    rect = core.QRectF(0, 0, 20, 10)
    drawer.paint(package.DrawContext(painter, rect, painter.deviceTransform()))
    first = len(calls)
    drawer.paint(package.DrawContext(painter, rect, painter.deviceTransform()))
    painter.end()
    assert first > 0 and len(calls) == first, calls  # the second paint came from the cache
    assert image.pixelColor(10, 5) == gui.QColor(255, 0, 0)
    del application
    print(f"{package_name} {package.__version__} from {here}: imports and paints through its cache")


main()
