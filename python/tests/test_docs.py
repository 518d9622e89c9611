# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Every class, policy, function and method of the package explains itself in help()."""
import inspect

import pytest

from qt import QColor, QPainterPath, QPointF, QRectF, QTransform, easel

# How to make an object of each class that has signals, to reach them bound.
SIGNAL_OWNERS = {
    "CachedDrawer": lambda: easel.CachedDrawer(lambda context: None),
    "GraphicsEffectBackgroundColor": lambda: easel.GraphicsEffectBackgroundColor(QColor()),
    "GraphicsEffectClip": lambda: easel.GraphicsEffectClip(QRectF()),
    "GraphicsEffectClipPathRotated": lambda: easel.GraphicsEffectClipPathRotated(
        0.0, QPainterPath(), QPointF(), QTransform()),
    "GraphicsEffectShadow": easel.GraphicsEffectShadow,
}


def public_names():
    for name, value in sorted(vars(easel._easel).items()):
        # PyQt5 also puts the policies at module level; CacheType documents them.
        if name.startswith("_") or isinstance(value, easel.CacheType):
            continue
        yield name, value
        if inspect.isclass(value) and value is not easel.CacheType:
            # SIP fills a class's dictionary lazily, so dir() finds the members; those of a base
            # (Qt's or the package's own) are checked there.
            inherited = {member for base in value.__mro__[1:] for member in dir(base)}
            for member in sorted(set(dir(value)) - inherited):
                # The attributes of a context are instance data, documented by their class.
                if not member.startswith("_") and callable(getattr(value, member, None)):
                    yield f"{name}.{member}", getattr(value, member)


def explanation(value, name=None):
    """The docstring without the signature lines SIP writes first (one per overload)."""
    name = name or value.__name__
    lines = (value.__doc__ or "").splitlines()
    return [line for line in lines if line.strip() and not line.startswith(name + "(")]


@pytest.mark.parametrize("name, value", list(public_names()), ids=lambda item: item if isinstance(item, str) else "")
def test_documented(name, value):
    if type(value).__name__ == "pyqtSignal":
        # The signal's text is on the bound signal; the class holds PyQt's own descriptor. The
        # object is kept in a variable: a bound signal does not keep its object alive.
        owner_name, signal = name.split(".")
        owner = SIGNAL_OWNERS[owner_name]()
        assert explanation(getattr(owner, signal), signal), f"{name} has no docstring"
        return
    assert explanation(value), f"{name} has no docstring beyond its signature"


def test_stale_meaning_of_is_valid_is_explained():
    assert "MUST BE REBUILT" in easel.CachedDrawer.isValid.__doc__


def test_package_and_version():
    assert easel.__doc__ and easel._easel.__doc__
    assert easel.__version__.count(".") == 2
