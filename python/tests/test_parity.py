# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The bindings cover the public C++ API and nothing else, so that neither can drift alone.

The public API is read from the headers in include/easel/: every exported class and struct with
its public member functions, signals and fields, the reimplemented Qt virtuals, the exported
free functions and the policies. Each must be reachable from Python under its C++ name (a Qt
virtual that a class reimplements must be declared for that class in python/sip/easel/, so
that a Python subclass calling the base reaches the library's own), and every name the package
adds to a class must still exist in C++.
"""
import glob
import os
import re

import pytest

from qt import easel

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
HEADERS = sorted(glob.glob(os.path.join(SOURCE, "include", "easel", "*.h")))
SIP_FILES = sorted(glob.glob(os.path.join(SOURCE, "python", "sip", "easel", "*.sip")))

# Public C++ that has no binding on purpose, with the reason.
NOT_BOUND = {
    # A std::function alias: in Python the draw function is any callable.
    "DrawFunction": "any Python callable",
}

# Public members that have no binding on purpose, with the reason.
NOT_BOUND_MEMBERS = {
    # A Python draw function holds the GIL while it runs, so on a worker it would stop the GUI
    # thread's Python as much as drawing there, and a drawer deleted from Python while its worker
    # waits for the GIL could never finish.
    ("CachedDrawer", "setBackgroundRebuild"): "a Python draw function needs the GIL",
    ("CachedDrawer", "backgroundRebuild"): "a Python draw function needs the GIL",
}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def matching_brace(text, start):
    depth = 0
    for index in range(start, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index
    raise ValueError("unbalanced braces")


def drop_blocks(text):
    """Removes every {...} block: inline bodies and brace initialisers."""
    while "{" in text:
        start = text.index("{")
        text = text[:start] + text[matching_brace(text, start) + 1:]
    return text


def class_members(name, body, keyword):
    """Returns {member: 'public' | 'override'} for the class or struct body given."""
    members = {}
    access = "public" if keyword == "struct" else "private"
    body = drop_blocks(body)
    for part in re.split(r"\b(public|protected|private|Q_SIGNALS|signals)\s*:", body):
        if part in ("public", "protected", "private", "Q_SIGNALS", "signals"):
            access = "public" if part in ("Q_SIGNALS", "signals") else part
            continue
        for statement in part.split(";"):
            statement = " ".join(statement.split())
            if not statement or statement.startswith(("Q_OBJECT", "Q_PROPERTY", "Q_DISABLE_COPY")):
                statement = re.sub(r"^(Q_OBJECT|Q_PROPERTY\(.*?\)|Q_DISABLE_COPY\(\w+\))\s*", "",
                                   statement)
                if not statement:
                    continue
            call = re.search(r"(~?\w+)\s*\(", statement)
            if call:
                member = call.group(1)
                if member in (name, "~" + name) or "= delete" in statement:
                    continue  # constructors, destructors and refused overloads
                if re.search(r"\boverride\b", statement):
                    if access != "private":
                        members[member] = "override"
                elif access == "public":
                    members[member] = "public"
            elif access == "public":
                field = re.search(r"(\w+)\s*$", statement)
                if field:
                    members[field.group(1)] = "public"
    return members


def public_api():
    """Returns ({class: {member: kind}}, {free function or policy}) from the headers."""
    classes, names = {}, set()
    for header in HEADERS:
        with open(header, encoding="utf-8") as source:
            text = strip_comments(source.read())
        for match in re.finditer(r"\b(class|struct)\s+EASEL_EXPORT\s+(\w+)[^;{]*\{", text):
            end = matching_brace(text, match.end() - 1)
            classes[match.group(2)] = class_members(match.group(2), text[match.end():end],
                                                    match.group(1))
        for match in re.finditer(r"^EASEL_EXPORT\s+[^;(]*?\b(\w+)\s*\(", text, re.M):
            names.add(match.group(1))
        for match in re.finditer(r"\benum\s+(\w+)\s*(?::\s*\w+\s*)?\{([^}]*)\}", text):
            names.add(match.group(1))
            names.update(re.findall(r"^\s*(\w+)\s*(?:=[^,]*)?,?\s*$", match.group(2), re.M))
        for match in re.finditer(r"\busing\s+(\w+)\s*=", text):
            names.add(match.group(1))
    return classes, names


def sip_declarations(python_name):
    """The text of the .sip class that Python calls `python_name`."""
    for path in SIP_FILES:
        with open(path, encoding="utf-8") as source:
            text = source.read()
        pattern = (rf"^class\s+(?:{python_name}\b[^{{\n]*|\w+[^{{\n]*/PyName={python_name}/)"
                   r"[^{\n]*\n\{")
        match = re.search(pattern, text, re.M)
        if match:
            return text[match.end():matching_brace(text, match.end() - 1)]
    return None


CLASSES, NAMES = public_api()


def test_headers_were_read():
    # A parse that silently finds nothing would pass every check below.
    assert {"CachedDrawer", "DrawContext", "GraphicsEffectShadow",
            "GraphicsViewportMouseGuard"} <= set(CLASSES)
    assert {"paint", "isValid", "paintNeeded"} <= set(CLASSES["CachedDrawer"])
    assert {"painter", "rect", "transform", "boundSize"} <= set(CLASSES["DrawContext"])
    assert CLASSES["GraphicsEffectClip"]["draw"] == "override"
    assert {"ExtractRotation", "applyCommonDPI", "CacheType", "DeferredCache"} <= NAMES


@pytest.mark.parametrize("name", sorted(NAMES))
def test_free_function_or_policy_is_bound(name):
    if name in NOT_BOUND:
        assert not hasattr(easel, name)
        return
    # The policies are CacheType's members (PyQt5 also has them at module level).
    assert hasattr(easel, name) or hasattr(easel.CacheType, name), f"{name} has no binding"


@pytest.mark.parametrize("cpp_class", sorted(CLASSES))
def test_class_members_are_bound(cpp_class):
    assert hasattr(easel, cpp_class), f"class {cpp_class} has no binding"
    python_class = getattr(easel, cpp_class)
    missing = sorted(member for member, kind in CLASSES[cpp_class].items()
                     if kind == "public" and member not in dir(python_class)
                     and (cpp_class, member) not in NOT_BOUND_MEMBERS)
    bound_anyway = sorted(member for (owner, member) in NOT_BOUND_MEMBERS
                          if owner == cpp_class and member in dir(python_class))
    assert not bound_anyway, f"{cpp_class} binds {bound_anyway}, listed as not bound"
    assert not missing, f"{cpp_class} lacks a binding for {missing}"
    declarations = sip_declarations(cpp_class)
    assert declarations is not None, f"no class for {cpp_class} in python/sip/easel/"
    undeclared = sorted(member for member, kind in CLASSES[cpp_class].items()
                        if kind == "override"
                        and not re.search(rf"\b{re.escape(member)}\s*\(", declarations))
    assert not undeclared, f"{cpp_class} does not declare its reimplemented {undeclared}"


@pytest.mark.parametrize("cpp_class", sorted(CLASSES))
def test_bindings_name_nothing_gone(cpp_class):
    python_class = getattr(easel, cpp_class)
    inherited = {member for base in python_class.__mro__[1:] for member in dir(base)}
    known = set()
    for base in python_class.__mro__:
        known.update(CLASSES.get(base.__name__, {}))
    extra = sorted(member for member in set(dir(python_class)) - inherited
                   if not member.startswith("_") and member not in known)
    assert not extra, f"{cpp_class} binds {extra}, which the C++ class does not have"
