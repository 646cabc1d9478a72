# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages render without a complaint from man, and name the
# program's version.
#
#   cmake -D MAN=… -D PROGRAM=… -D PAGES=<page>,<page> -P check_manual_pages.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        ${PROGRAM} --version
                OUTPUT_VARIABLE version_text RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version_text MATCHES "^quandrelle ([0-9.]+)\n")
    message(FATAL_ERROR "quandrelle --version: ${status} ${version_text}")
endif()
set(version ${CMAKE_MATCH_1})
string(REPLACE "," ";" pages "${PAGES}")
foreach(page IN LISTS pages)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
                            ${MAN} --warnings -E UTF-8 -l ${page}
                    OUTPUT_VARIABLE rendered ERROR_VARIABLE complaints RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
        message(FATAL_ERROR "man ${page}: ${status}\n${complaints}")
    endif()
    if(NOT rendered MATCHES "quandrelle ${version}")
        message(FATAL_ERROR "${page} does not name version ${version}")
    endif()
    # No option and no name in capitals broken at a line's end; a German
    # page breaks no word at all, since groff would break it by English
    # rules ("Dezimalze-ichen").
    string(REPLACE "\n" ";" lines "${rendered}")
    foreach(line IN LISTS lines)
        if(line MATCHES "([^ ]+)‐$")
            set(broken ${CMAKE_MATCH_1})
            if(broken MATCHES "^-" OR broken MATCHES "^[A-Z_]+$" OR page MATCHES "\\.de\\.")
                message(FATAL_ERROR "${page} breaks „${broken}‐“ at 80 columns:\n${line}")
            endif()
        endif()
    endforeach()
endforeach()
