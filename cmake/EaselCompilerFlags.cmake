# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# The warning flags of the project's own code: the library, its tests, examples, benchmarks and
# the Python module's hand-written sources. Sets \a out_var to the list (empty for compilers
# other than GCC and Clang).
function(easel_warning_flags out_var)
    set(flags)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        set(flags -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
            -Werror=return-type)
        if(EASEL_WERROR)
            list(APPEND flags -Werror)
        endif()
    endif()
    set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

function(easel_set_warnings target)
    easel_warning_flags(flags)
    target_compile_options(${target} PRIVATE ${flags})
    # Keep string conversions explicit and Qt's signal keywords out of the way of other libraries.
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS QT_NO_URL_CAST_FROM_STRING
        QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
endfunction()
