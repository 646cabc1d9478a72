# SPDX-License-Identifier: GPL-3.0-or-later
# What the program says from a terminal, with no display at all: --version
# and --help print and end with 0, other arguments are ignored, and without
# a display the program says in one line that it needs a graphical session
# and ends with 1 instead of letting Qt abort.
#
#   cmake -D PROGRAM=<quandrelle> -D VERSION=<x.y.z> -P command_line_test.cmake

function(run expected_status expected_output)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM ${PROGRAM} ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status STREQUAL "${expected_status}")
        message(FATAL_ERROR "quandrelle ${ARGN}: status ${status}, not ${expected_status}\n"
                            "${output}${errors}")
    endif()
    if(NOT "${output}${errors}" MATCHES "${expected_output}")
        message(FATAL_ERROR "quandrelle ${ARGN} said:\n${output}${errors}\n"
                            "expected to match: ${expected_output}")
    endif()
    message(STATUS "quandrelle ${ARGN}: ${status}")
endfunction()

string(REPLACE "." "\\." version "${VERSION}")
run(0 "^quandrelle ${version}\nCopyright [^\n]+\nLizenz GPL-3\\.0-or-later: [^\n]+\n$" --version)
run(0 "^Aufruf: quandrelle \\[--help \\| --version\\]\n.*--version   Version und Lizenz" --help)
run(0 "^quandrelle ${version}\n" --ignored-argument --version)
run(1 "^quandrelle: braucht eine grafische Sitzung, aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt\n$")
run(1 "^quandrelle: braucht eine grafische Sitzung" -platform xcb something)
