# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The PyQt and the module under test: PyQt6 and `easel` unless run-installed says otherwise.

The same tests serve the PyQt5 module (`easel_qt5`), so they import Qt's names from here.
"""
import importlib
import os

PYQT = os.environ.get("EASEL_PYQT", "PyQt6")
MODULE = os.environ.get("EASEL_PYTHON_MODULE", "easel")

_names = {}
for _part in ("QtCore", "QtGui", "QtWidgets"):
    _module = importlib.import_module(f"{PYQT}.{_part}")
    _names.update({name: getattr(_module, name) for name in dir(_module) if name.startswith("Q")})
globals().update(_names)
Qt = importlib.import_module(f"{PYQT}.QtCore").Qt
sip = importlib.import_module(f"{PYQT}.sip")
easel = importlib.import_module(MODULE)
