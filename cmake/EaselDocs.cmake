# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# The `docs` target: Doxygen over the public headers and the guides in docs/, into
# <build>/docs/html, and a Qt help file <build>/docs/easel.qch where qhelpgenerator is present.
# Any Doxygen warning fails the target, so new API cannot land undocumented.
#
# Sets EASEL_WITH_DOCS.

set(EASEL_WITH_DOCS OFF)
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
    return()
endif()
set(EASEL_WITH_DOCS ON)

# Qt 5's and Qt 6's help generators write the same format; either will do.
find_program(EASEL_QHELPGENERATOR NAMES qhelpgenerator
    PATHS /usr/lib/qt6/libexec /usr/lib/qt5/bin NO_DEFAULT_PATH)
if(EASEL_QHELPGENERATOR)
    set(EASEL_DOCS_QHP YES)
else()
    set(EASEL_DOCS_QHP NO)
    set(EASEL_QHELPGENERATOR "")
endif()

set(EASEL_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
file(GLOB easel_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/easel/*.h)
file(GLOB easel_guides CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
list(SORT easel_public_headers)
list(SORT easel_guides)
set(easel_docs_sources
    ${easel_public_headers} ${PROJECT_BINARY_DIR}/include/easel/version.h
    ${PROJECT_SOURCE_DIR}/README.md ${easel_guides})
list(JOIN easel_docs_sources " \\\n    " EASEL_DOCS_INPUT)
set(EASEL_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${EASEL_DOCS_OUTPUT}/Doxyfile @ONLY)

add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${EASEL_DOCS_OUTPUT}/html
    COMMAND Doxygen::doxygen ${EASEL_DOCS_OUTPUT}/Doxyfile
    WORKING_DIRECTORY ${EASEL_DOCS_OUTPUT}
    DEPENDS ${easel_docs_sources} ${PROJECT_SOURCE_DIR}/docs/Doxyfile.in
    COMMENT "Building the reference documentation in ${EASEL_DOCS_OUTPUT}"
    VERBATIM)
