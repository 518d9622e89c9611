# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# The `docs` target: Doxygen over the public headers and the guides in docs/, into
# <build>/docs/html, and a Qt help file <build>/docs/easel.qch where qhelpgenerator is present.
# Any Doxygen warning fails the target, so new API cannot land undocumented.
#
# The target exists whether or not Doxygen is installed: it looks for Doxygen and qhelpgenerator
# each time it runs (cmake/EaselRunDoxygen.cmake), so installing Doxygen after the configure is
# enough, and without it the target fails saying which Debian package to install.
#
# Sets EASEL_WITH_DOCS: whether Doxygen was found at configure time, for the feature summary.

find_program(EASEL_DOXYGEN doxygen)
if(EASEL_DOXYGEN)
    set(EASEL_WITH_DOCS ON)
else()
    set(EASEL_WITH_DOCS OFF)
endif()
unset(EASEL_DOXYGEN CACHE)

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
    COMMAND ${CMAKE_COMMAND}
        -DEASEL_DOCS_OUTPUT=${EASEL_DOCS_OUTPUT}
        -DEASEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -P ${PROJECT_SOURCE_DIR}/cmake/EaselRunDoxygen.cmake
    WORKING_DIRECTORY ${EASEL_DOCS_OUTPUT}
    DEPENDS ${easel_docs_sources} ${PROJECT_SOURCE_DIR}/docs/Doxyfile.in
        ${PROJECT_SOURCE_DIR}/cmake/EaselRunDoxygen.cmake ${PROJECT_SOURCE_DIR}/cmake/EaselDocsFilter.cmake
    COMMENT "Building the reference documentation in ${EASEL_DOCS_OUTPUT}"
    VERBATIM)
