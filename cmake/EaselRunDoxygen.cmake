# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Run by the `docs` target: finds Doxygen and qhelpgenerator now, not at configure time, so that
# either can be installed after the build tree was made, and runs Doxygen on the configured
# Doxyfile.
#
#   -DEASEL_DOCS_OUTPUT=dir   the folder that holds the Doxyfile; html/ and easel.qch go beside it
#   -DEASEL_SOURCE_DIR=dir    the source tree

find_program(doxygen NAMES doxygen)
if(NOT doxygen)
    message(FATAL_ERROR
        "The docs target needs Doxygen, which is not installed. On Debian: apt-get install doxygen "
        "(and, for the Qt help file easel.qch, qhelpgenerator-qt5 or qt6-documentation-tools); "
        "elsewhere put doxygen on the PATH. Then build the docs target again.")
endif()

# Qt 5's and Qt 6's help generators write the same format; either will do. /usr/bin/qhelpgenerator
# on Debian is qtchooser's wrapper, which runs nothing unless Qt 5's tools are installed.
find_program(qhelpgenerator NAMES qhelpgenerator
    PATHS /usr/lib/qt6/libexec /usr/lib/qt5/bin NO_DEFAULT_PATH)
set(doxyfile ${EASEL_DOCS_OUTPUT}/Doxyfile)
file(READ ${doxyfile} settings)
if(qhelpgenerator)
    string(APPEND settings "GENERATE_QHP = YES\nQHG_LOCATION = ${qhelpgenerator}\n")
else()
    string(APPEND settings "GENERATE_QHP = NO\n")
    message(STATUS "No qhelpgenerator, so no easel.qch (Debian: qhelpgenerator-qt5 or "
        "qt6-documentation-tools)")
endif()
file(WRITE ${EASEL_DOCS_OUTPUT}/Doxyfile.run "${settings}")

file(REMOVE_RECURSE ${EASEL_DOCS_OUTPUT}/html)
execute_process(COMMAND ${doxygen} ${EASEL_DOCS_OUTPUT}/Doxyfile.run
    WORKING_DIRECTORY ${EASEL_DOCS_OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Doxygen failed (${result}); its warnings are above")
endif()
# What the README links to outside the documented sources, beside the HTML (see
# EaselDocsFilter.cmake).
configure_file(${EASEL_SOURCE_DIR}/LICENSE ${EASEL_DOCS_OUTPUT}/html/LICENSE.txt COPYONLY)
foreach(example gallery decompose python)
    file(COPY ${EASEL_SOURCE_DIR}/examples/${example} DESTINATION ${EASEL_DOCS_OUTPUT}/html/examples)
endforeach()
message(STATUS "Reference documentation: ${EASEL_DOCS_OUTPUT}/html/index.html")
