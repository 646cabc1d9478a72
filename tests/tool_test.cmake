# SPDX-License-Identifier: GPL-3.0-or-later
# Tests that need programs beside the compiler: found where they are. CI
# installs them all and sets QUANDRELLE_EVERY_TEST, so that a missing one is
# an error there; elsewhere the test says what it misses and is skipped.
option(QUANDRELLE_EVERY_TEST "Fail the configure when a test's program is missing" OFF)
#
#   add_tool_test(<name> NEEDS <variables of find_program> COMMAND … PROPERTIES …)
function(add_tool_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "" "" "NEEDS;COMMAND;PROPERTIES")
    set(missing "")
    foreach(tool IN LISTS test_NEEDS)
        if(NOT ${tool})
            string(REGEX REPLACE "_PROGRAM$" "" tool_name ${tool})
            list(APPEND missing ${tool_name})
        endif()
    endforeach()
    if(missing AND QUANDRELLE_EVERY_TEST)
        message(FATAL_ERROR "the test ${name} needs ${missing}, which is not installed")
    endif()
    if(missing)
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${missing} not installed")
        set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
    else()
        add_test(NAME ${name} COMMAND ${test_COMMAND})
    endif()
    if(test_PROPERTIES)
        set_tests_properties(${name} PROPERTIES ${test_PROPERTIES})
    endif()
endfunction()

