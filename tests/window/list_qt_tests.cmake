# SPDX-License-Identifier: GPL-3.0-or-later
# Included by ctest when it starts (set CMAKE, EXECUTABLE, NAME and TIMEOUT
# first):
# asks a Qt Test executable for its test functions and data rows (-datatags)
# and adds one CTest test for each, so that a failure names its case and a
# case can be run alone. Listing when ctest starts, not after each build,
# keeps the build from running what it builds.

# A test that cannot be listed is one failing test that says why.
function(unlisted why)
    add_test("${NAME}" "${CMAKE}" -E echo "${EXECUTABLE}: ${why}")
    set_tests_properties("${NAME}" PROPERTIES WILL_FAIL TRUE LABELS ui)
endfunction()

if(NOT EXISTS "${EXECUTABLE}")
    unlisted("not built")
    return()
endif()
execute_process(
    COMMAND "${CMAKE}" -E env QT_QPA_PLATFORM=offscreen --unset=QUANDRELLE_STORM_SEED
            "${EXECUTABLE}" -datatags
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    unlisted("-datatags failed (${status}): ${errors}")
    return()
endif()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # "Class function" or "Class function data tag"
    if(NOT line MATCHES "^[A-Za-z0-9_]+ ([A-Za-z0-9_]+)( (.+))?$")
        continue()
    endif()
    set(case "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_3)
        string(APPEND case ":${CMAKE_MATCH_3}")
    endif()
    add_test("${NAME}.${case}" "${EXECUTABLE}" "${case}")
    set_tests_properties("${NAME}.${case}" PROPERTIES LABELS ui TIMEOUT ${TIMEOUT})
endforeach()
