# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Declares a private part of the library compiled once as an object library, so that its objects
# can go into the library and into the tests, fuzz targets and benchmarks that exercise it
# directly. The objects are built as the library's own are: position independent, with hidden
# symbols and the library's warnings. qt_module is the Qt module its sources need (Gui, Widgets).
function(easel_add_object_library name qt_module)
    add_library(${name} OBJECT ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${EASEL_QT}::${qt_module})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    easel_set_warnings(${name})
endfunction()
