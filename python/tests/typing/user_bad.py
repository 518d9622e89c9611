# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Typed user code with two mistakes that the type checkers must reject (check-wheel): a plain
int where the policy enumeration is needed, and None where paint() needs a context."""
import easel


def draw(context: easel.DrawContext) -> None:
    pass


drawer = easel.CachedDrawer(draw)
drawer.setCacheType(1)
drawer.paint(None)
