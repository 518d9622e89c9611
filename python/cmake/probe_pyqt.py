# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Tells CMake whether this interpreter can build and run the module for the given PyQt.

Prints key=value lines on success; on failure prints the reason and exits with 1. Run as
`python probe_pyqt.py PyQt6 PREFIX`.
"""
import importlib
import os
import sys
import sysconfig


def fail(reason):
    print(reason)
    sys.exit(1)


def main():
    pyqt, prefix = sys.argv[1], os.path.realpath(sys.argv[2])
    try:
        package = importlib.import_module(pyqt)
        importlib.import_module(pyqt + ".QtWidgets")
    except ImportError as error:
        fail(f"{pyqt} cannot be imported ({error})")
    for tool in ("sipbuild", "pyqtbuild"):
        try:
            importlib.import_module(tool)
        except ImportError:
            fail(f"the Python package '{tool}' is missing")
    bindings = os.path.join(os.path.dirname(package.__file__), "bindings")
    if not os.path.isfile(os.path.join(bindings, "QtWidgets", "QtWidgetsmod.sip")):
        fail(f"{pyqt}'s .sip files are missing (looked in {bindings})")
    include = sysconfig.get_paths()["include"]
    if not os.path.isfile(os.path.join(include, "Python.h")):
        fail(f"Python.h is missing (looked in {include})")

    # Install where this interpreter already looks under the prefix (Debian's dist-packages for
    # /usr/local), else in the usual site-packages layout.
    site = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    for entry in sys.path:
        entry = os.path.realpath(entry)
        if entry.startswith(prefix + os.sep) and entry.endswith(("site-packages", "dist-packages")):
            site = entry
            break

    print(f"executable={sys.executable}")
    print(f"bindings={bindings}")
    print(f"include={include}")
    print(f"site={os.path.relpath(site, prefix)}")


main()
