# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# The docs target: without Doxygen on the PATH it fails saying which Debian package to install;
# with Doxygen it builds, and the README's page in the HTML has no Markdown link left unrendered
# and no link to a file that is not there.
#
#   -DEASEL_BUILD_DIR=dir    the build tree, whose docs target is built
#   -DEASEL_SOURCE_DIR=dir   the source tree

cmake_minimum_required(VERSION 3.18)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PATH=/nonexistent
        ${CMAKE_COMMAND} -DEASEL_DOCS_OUTPUT=${EASEL_BUILD_DIR}/docs
        -DEASEL_SOURCE_DIR=${EASEL_SOURCE_DIR} -P ${EASEL_SOURCE_DIR}/cmake/EaselRunDoxygen.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "\n *" " " out "${out}")
if(result EQUAL 0 OR NOT out MATCHES "apt-get install doxygen")
    message(FATAL_ERROR "without Doxygen the docs target must fail naming the package doxygen:\n${out}")
endif()
message(STATUS "Without Doxygen: refused, naming apt-get install doxygen")

find_program(doxygen doxygen)
if(NOT doxygen)
    message(STATUS "No Doxygen here, so the HTML is not checked")
    return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${EASEL_BUILD_DIR} --target docs
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the docs target failed:\n${out}")
endif()

set(html ${EASEL_BUILD_DIR}/docs/html)
file(READ ${html}/index.html page)
# Code blocks may hold "](" (a lambda's capture list); prose may not.
string(REGEX REPLACE "<div class=\"fragment\">.*</div><!-- fragment -->" "" prose "${page}")
string(REGEX MATCHALL "\\[[^]<>]*\\]\\([^)<> ]*\\)" raw "${prose}")
if(raw)
    message(FATAL_ERROR "Markdown links left unrendered in ${html}/index.html: ${raw}")
endif()
string(REGEX MATCHALL "href=\"[^\"#]+" links "${page}")
set(checked 0)
foreach(link IN LISTS links)
    string(REPLACE "href=\"" "" target "${link}")
    if(target MATCHES "^[a-z]+:")
        continue()
    endif()
    if(NOT EXISTS ${html}/${target})
        message(FATAL_ERROR "${html}/index.html links to ${target}, which is not there")
    endif()
    math(EXPR checked "${checked} + 1")
endforeach()
message(STATUS "The README's page: no raw Markdown link, ${checked} local links all there")
