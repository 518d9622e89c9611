# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# find_package(Easel): Easel for the project's Qt, which is the package EaselQt5 or EaselQt6.
# Each of them installs this same file beside its own, so that either build alone, or both side by
# side, answer to the one name; the chosen package defines Easel::Easel.
#
# The Qt is, in this order: EASEL_QT_MAJOR when the project sets it; QT_VERSION_MAJOR, which
# find_package(QT NAMES Qt6 Qt5) sets; the Qt whose Qt6::Core or Qt5::Core target exists;
# otherwise Qt 6 when Easel for Qt 6 is installed, else Qt 5. Sets Easel_QT_MAJOR to the Qt of
# the package found.

set(_easel_any_name ${CMAKE_FIND_PACKAGE_NAME})
if(DEFINED EASEL_QT_MAJOR AND NOT EASEL_QT_MAJOR STREQUAL "")
    set(_easel_any_majors ${EASEL_QT_MAJOR})
    set(_easel_any_reason "EASEL_QT_MAJOR is ${EASEL_QT_MAJOR}")
elseif(DEFINED QT_VERSION_MAJOR)
    set(_easel_any_majors ${QT_VERSION_MAJOR})
    set(_easel_any_reason "QT_VERSION_MAJOR is ${QT_VERSION_MAJOR}")
elseif(TARGET Qt6::Core)
    set(_easel_any_majors 6)
    set(_easel_any_reason "it has found Qt 6")
elseif(TARGET Qt5::Core)
    set(_easel_any_majors 5)
    set(_easel_any_reason "it has found Qt 5")
else()
    set(_easel_any_majors 6 5)
    set(_easel_any_reason "")
endif()

set(_easel_any_found "")
set(_easel_any_messages "")
if(NOT _easel_any_majors MATCHES "^(6;5|5|6)$")
    set(_easel_any_messages
        "find_package(Easel): EASEL_QT_MAJOR must be 5 or 6, not '${EASEL_QT_MAJOR}'.")
else()
    set(_easel_any_version ${${_easel_any_name}_FIND_VERSION})
    set(_easel_any_exact "")
    if(${_easel_any_name}_FIND_VERSION_EXACT)
        set(_easel_any_exact EXACT)
    endif()
    foreach(_easel_any_major IN LISTS _easel_any_majors)
        # The sibling folder first: a prefix that holds this file most likely holds both.
        find_package(EaselQt${_easel_any_major} ${_easel_any_version} ${_easel_any_exact} CONFIG QUIET
            HINTS "${CMAKE_CURRENT_LIST_DIR}/../EaselQt${_easel_any_major}")
        if(EaselQt${_easel_any_major}_FOUND)
            set(_easel_any_found ${_easel_any_major})
            break()
        elseif(EaselQt${_easel_any_major}_NOT_FOUND_MESSAGE)
            list(APPEND _easel_any_messages "${EaselQt${_easel_any_major}_NOT_FOUND_MESSAGE}")
        endif()
    endforeach()
endif()

if(_easel_any_found)
    set(${_easel_any_name}_QT_MAJOR ${_easel_any_found})
    set(${_easel_any_name}_VERSION ${EaselQt${_easel_any_found}_VERSION})
elseif(NOT _easel_any_messages STREQUAL "")
    set(${_easel_any_name}_FOUND FALSE)
    string(REPLACE ";" " " _easel_any_messages "${_easel_any_messages}")
    set(${_easel_any_name}_NOT_FOUND_MESSAGE "${_easel_any_messages}")
else()
    set(${_easel_any_name}_FOUND FALSE)
    if(_easel_any_reason)
        set(${_easel_any_name}_NOT_FOUND_MESSAGE
            "This project uses Qt ${_easel_any_majors} (${_easel_any_reason}), but Easel for Qt ${_easel_any_majors}, the package EaselQt${_easel_any_majors}, is not installed (only ${CMAKE_CURRENT_LIST_DIR} was found). Install it (Debian package libeasel-qt${_easel_any_majors}-dev, or configure Easel with -DEASEL_QT_MAJOR=${_easel_any_majors} and install it); find_package(Easel) then finds it.")
    else()
        set(${_easel_any_name}_NOT_FOUND_MESSAGE
            "Neither EaselQt6 nor EaselQt5 could be loaded beside ${CMAKE_CURRENT_LIST_DIR}; is the Qt it was built for installed?")
    endif()
endif()
foreach(_easel_any_variable name majors reason found messages version exact major)
    unset(_easel_any_${_easel_any_variable})
endforeach()
