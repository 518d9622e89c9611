# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Chooses the Qt major version Easel builds against and finds that Qt.
#
# A program can hold only one Qt, so inside a parent project Easel follows the Qt the parent
# already found; standalone it prefers Qt 6 and falls back to Qt 5. EASEL_QT_MAJOR=5|6 forces one,
# given on the command line or set() by a parent before add_subdirectory().
#
# Sets EASEL_QT_MAJOR, EASEL_QT (Qt5 or Qt6) and EASEL_QT_MINIMUM, and finds Core, Gui and Widgets.

set(EASEL_QT5_MINIMUM 5.15)
set(EASEL_QT6_MINIMUM 6.4)

# A normal variable set by a parent wins over the cache, also on the first configure, where
# set(CACHE) would otherwise drop it (policy CMP0126 is OLD before CMake 3.21).
if(DEFINED EASEL_QT_MAJOR)
    set(easel_qt_reason "EASEL_QT_MAJOR is set")
elseif(NOT EASEL_IS_TOP_LEVEL AND DEFINED QT_VERSION_MAJOR)
    set(EASEL_QT_MAJOR ${QT_VERSION_MAJOR})
    set(easel_qt_reason "the parent project found Qt ${QT_VERSION_MAJOR} (QT_VERSION_MAJOR)")
elseif(TARGET Qt6::Core)
    set(EASEL_QT_MAJOR 6)
    set(easel_qt_reason "the parent project found Qt 6 (target Qt6::Core)")
elseif(TARGET Qt5::Core)
    set(EASEL_QT_MAJOR 5)
    set(easel_qt_reason "the parent project found Qt 5 (target Qt5::Core)")
else()
    find_package(Qt6 ${EASEL_QT6_MINIMUM} QUIET COMPONENTS Core Gui Widgets)
    if(Qt6_FOUND)
        set(EASEL_QT_MAJOR 6)
        set(easel_qt_reason "Qt 6 development files are installed")
    else()
        set(EASEL_QT_MAJOR 5)
        set(easel_qt_reason "no Qt ${EASEL_QT6_MINIMUM}+ development files (Qt6Widgets) were found")
    endif()
    # Keep the choice, so that installing the other Qt later does not switch an existing build
    # tree halfway.
    set(EASEL_QT_MAJOR ${EASEL_QT_MAJOR} CACHE STRING "Major version of Qt to build against: 5 or 6")
    set_property(CACHE EASEL_QT_MAJOR PROPERTY STRINGS 5 6)
endif()

if(EASEL_QT_MAJOR STREQUAL "5")
    set(EASEL_OTHER_QT_MAJOR 6)
elseif(EASEL_QT_MAJOR STREQUAL "6")
    set(EASEL_OTHER_QT_MAJOR 5)
else()
    message(FATAL_ERROR "EASEL_QT_MAJOR must be 5 or 6, not '${EASEL_QT_MAJOR}'")
endif()

# One build tree holds one Qt. A configure that would switch an existing tree to the other Qt
# (a plain configure picks Qt 6, the scripts' qt5 preset asks for Qt 5) stops instead of rebuilding
# everything against it.
if(EASEL_IS_TOP_LEVEL)
    if(DEFINED CACHE{EASEL_TREE_QT_MAJOR} AND NOT EASEL_TREE_QT_MAJOR STREQUAL EASEL_QT_MAJOR)
        set(easel_asked_qt_major ${EASEL_QT_MAJOR})
        # Leave the tree as it was, so that the next build does not retry the switch.
        set(EASEL_QT_MAJOR ${EASEL_TREE_QT_MAJOR} CACHE STRING "Major version of Qt to build against: 5 or 6" FORCE)
        message(FATAL_ERROR
            "This build tree (${CMAKE_BINARY_DIR}) was configured for Qt ${EASEL_TREE_QT_MAJOR}, and "
            "this configure asks for Qt ${easel_asked_qt_major} (${easel_qt_reason}). Easel does not switch "
            "a tree's Qt: configure Qt ${easel_asked_qt_major} in another build folder (the presets and "
            "scripts use build/ for Qt 5 and build-qt6/ for Qt 6), or delete this tree's "
            "CMakeCache.txt to start it afresh. The tree is left on Qt ${EASEL_TREE_QT_MAJOR}.")
    endif()
    set(EASEL_TREE_QT_MAJOR ${EASEL_QT_MAJOR} CACHE INTERNAL "The Qt this build tree was configured for")
endif()

# Both Qts in one program crash at run time, so refuse to build for the Qt the parent does not use.
if(TARGET Qt${EASEL_OTHER_QT_MAJOR}::Core)
    message(FATAL_ERROR
        "Easel is to build against Qt ${EASEL_QT_MAJOR} (${easel_qt_reason}), but this project "
        "already uses Qt ${EASEL_OTHER_QT_MAJOR} (target Qt${EASEL_OTHER_QT_MAJOR}::Core exists). One program "
        "cannot link both: set EASEL_QT_MAJOR to ${EASEL_OTHER_QT_MAJOR}, or leave it unset to follow "
        "the project's Qt.")
endif()

set(EASEL_QT Qt${EASEL_QT_MAJOR})
set(EASEL_QT_MINIMUM ${EASEL_QT${EASEL_QT_MAJOR}_MINIMUM})
message(STATUS "Easel builds against Qt ${EASEL_QT_MAJOR}: ${easel_qt_reason}")

if(EASEL_QT_MAJOR STREQUAL "6")
    set(EASEL_QT_DEBIAN_DEV_PACKAGE qt6-base-dev)
    set(EASEL_QT_DEBIAN_PACKAGES "qt6-base-dev qt6-base-dev-tools")
else()
    set(EASEL_QT_DEBIAN_DEV_PACKAGE qtbase5-dev)
    set(EASEL_QT_DEBIAN_PACKAGES "qtbase5-dev qtbase5-dev-tools")
endif()
find_package(${EASEL_QT} ${EASEL_QT_MINIMUM} COMPONENTS Core Gui Widgets)
if(NOT ${EASEL_QT}_FOUND)
    message(FATAL_ERROR
        "Easel needs Qt ${EASEL_QT_MINIMUM} or newer (Core, Gui, Widgets) and did not find it. "
        "On Debian: apt-get install ${EASEL_QT_DEBIAN_PACKAGES}. Elsewhere, point CMAKE_PREFIX_PATH at "
        "the Qt installation, or choose the other Qt with -DEASEL_QT_MAJOR=${EASEL_OTHER_QT_MAJOR}.")
endif()

# The parent may still find the other Qt after add_subdirectory(). Qt's own error for that does
# not name Easel, so stop as soon as a package of the other Qt starts loading, and check again once
# the top-level directory is done, before anything is generated.
function(easel_refuse_other_qt major other)
    if(TARGET Qt${other}::Core)
        message(FATAL_ERROR
            "This project uses Qt ${other}, but Easel was configured for Qt ${major}. One "
            "program cannot link both: find Qt ${other} before add_subdirectory(easel), or set "
            "EASEL_QT_MAJOR to ${other}.")
    endif()
endfunction()
# The watch runs in the scope of the find_package() call, so the message travels in a property.
function(easel_watch_find_package variable access value)
    get_property(other GLOBAL PROPERTY EASEL_OTHER_QT_MAJOR)
    if(access STREQUAL "MODIFIED_ACCESS" AND value MATCHES "^Qt${other}[A-Za-z]")
        get_property(message GLOBAL PROPERTY EASEL_LATE_QT_MESSAGE)
        message(FATAL_ERROR "${message}")
    endif()
endfunction()
if(NOT EASEL_IS_TOP_LEVEL)
    set_property(GLOBAL PROPERTY EASEL_OTHER_QT_MAJOR ${EASEL_OTHER_QT_MAJOR})
    string(CONCAT easel_late_qt_message
        "This project finds Qt ${EASEL_OTHER_QT_MAJOR} after add_subdirectory() of Easel, which builds "
        "for Qt ${EASEL_QT_MAJOR} (${easel_qt_reason}). One program cannot link both: find Qt "
        "${EASEL_OTHER_QT_MAJOR} before add_subdirectory(easel), or set EASEL_QT_MAJOR to "
        "${EASEL_OTHER_QT_MAJOR}.")
    set_property(GLOBAL PROPERTY EASEL_LATE_QT_MESSAGE "${easel_late_qt_message}")
    variable_watch(CMAKE_FIND_PACKAGE_NAME easel_watch_find_package)
    if(NOT CMAKE_VERSION VERSION_LESS 3.19)
        # A deferred call reads its arguments when it runs, so write the values in now.
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
            CALL easel_refuse_other_qt ${EASEL_QT_MAJOR} ${EASEL_OTHER_QT_MAJOR})")
    endif()
endif()
