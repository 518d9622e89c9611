# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Warning flags shared by the library, its tests, examples and benchmarks.
function(easel_set_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
            -Werror=return-type)
        if(EASEL_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    # Keep string conversions explicit and Qt's signal keywords out of the way of other libraries.
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS QT_NO_URL_CAST_FROM_STRING
        QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
endfunction()
