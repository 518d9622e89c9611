# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""Runs the first Python snippet of a section of the project's documents, as a reader would."""
import os
import re

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")


def run_snippet(document, heading):
    """Executes the first ```python block after `heading` in `document` (a path from the
    project's root) and returns the names it defined."""
    with open(os.path.join(ROOT, document), encoding="utf-8") as source:
        text = source.read()
    section = text[text.index(heading):]
    snippet = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    namespace = {}
    exec(compile(snippet, os.path.basename(document), "exec"), namespace)
    return namespace
