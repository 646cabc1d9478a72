# SPDX-License-Identifier: GPL-3.0-or-later
# Run after each build of a Qt Test executable: asks it for its test functions
# and data rows (-datatags) and writes one CTest test for each, so that a
# failure names its case and a case can be run alone.
#
#   cmake -D EXECUTABLE=… -D NAME=… -D TIMEOUT=… -D OUTPUT=… -P list_qt_tests.cmake

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen --unset=QUANDRELLE_STORM_SEED
            ${EXECUTABLE} -datatags
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} -datatags failed: ${status}")
endif()

set(tests "")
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
    string(APPEND tests
        "add_test([==[${NAME}.${case}]==] [==[${EXECUTABLE}]==] [==[${case}]==])\n"
        "set_tests_properties([==[${NAME}.${case}]==] PROPERTIES LABELS ui TIMEOUT ${TIMEOUT}"
        " ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
endforeach()
file(WRITE "${OUTPUT}" "${tests}")
