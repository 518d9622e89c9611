# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Doxygen's input filter for README.md (cmake -P EaselDocsFilter.cmake README.md): the README's
# links to files outside the documented sources work on a repository's web page but not in the
# generated HTML. The docs target copies LICENSE and the examples beside the HTML (as LICENSE.txt,
# which Doxygen links where it shows a bare LICENSE as raw Markdown), so point the links there.
file(READ "${CMAKE_ARGV3}" text)
string(REPLACE "](LICENSE)" "](LICENSE.txt)" text "${text}")
string(REGEX REPLACE "\\]\\((examples/[a-z]+)\\)" "](\\1/)" text "${text}")
string(MD5 name "${CMAKE_ARGV3}")
set(filtered "${CMAKE_CURRENT_BINARY_DIR}/easel-docs-filter-${name}.md")
file(WRITE "${filtered}" "${text}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${filtered}")
file(REMOVE "${filtered}")
