# SPDX-License-Identifier: GPL-3.0-or-later
# What the program says from a terminal, with no display at all: --version
# and --help print and end with 0; --report and --search need none; an
# unknown option, a stray word, a missing or wrong value get one line naming
# it, the usage and 2; without a display, or with one that cannot be
# reached, the program says in one line that it needs a graphical session
# and ends with 1 instead of letting Qt abort.
#
#   cmake -D PROGRAM=<quandrelle> -D VERSION=<x.y.z> -P command_line_test.cmake

function(run expected_status expected_output)
    if(NOT DEFINED display)
        set(display --unset=DISPLAY)
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${display} --unset=WAYLAND_DISPLAY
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
set(usage "Aufruf: quandrelle \\[--help \\| --version \\| --report N \\| --search K1 K2 --to L \\[--from A\\]\\]\n")
run(0 "^${usage}\n.*--version   Version und Lizenz.*--report N .*--search K1 K2 --to L" --help)
run(0 "^\n n = 8128\n Primzahlpotenzen 2 ' 6 ,  127 ' 1 , \n S\\(n\\)=  8128\n" --report 8128)
run(0 "^\nSuche gestartet\n 6  Primfaktoren: 2 ' 1 ,  3 ' 1 , \n 28  [^\n]+\n\nSuche beendet\n$"
    --search 1 0 --from 5 --to 100)
foreach(wrong IN ITEMS "--foo;unbekannte Option „--foo“" "-h;unbekannte Option „-h“"
                       "-v;unbekannte Option „-v“" "extra;unerwartetes Wort „extra“"
                       "--version;--foo;unbekannte Option „--foo“"
                       "--report;--report braucht eine Zahl N"
                       "--report;0;N muss eine ganze Zahl von 1 bis 18446744073709551615 sein, nicht „0“"
                       "--report;18446744073709551616;N muss eine ganze Zahl"
                       "--report;+5;N muss eine ganze Zahl" "--report;5x;N muss eine ganze Zahl"
                       "--search;1;--search braucht zwei Zahlen K1 und K2"
                       "--search;1;0;--search braucht --to L"
                       "--search;-1;0;--to;5;K1 muss eine ganze Zahl von 0 bis"
                       "--search;1;0;--to;100000000000001;L muss eine ganze Zahl von 1 bis 100000000000000"
                       "--search;1;0;--to;10;--from;11;A muss eine ganze Zahl von 1 bis L"
                       "--search;1;0;--to;--to braucht eine Zahl"
                       "--to;5;--to und --from gehören zu --search"
                       "--report;5;--search;1;0;--to;5;nur eine von --report und --search")
    list(POP_BACK wrong message)
    run(2 "^quandrelle: ${message}[^\n]*\n${usage}$" ${wrong})
endforeach()
run(1 "^quandrelle: braucht eine grafische Sitzung, aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt\n$")
run(1 "^quandrelle: braucht eine grafische Sitzung" -platform xcb)
# A display named that is not there: Qt would abort (134) after its own lines.
set(display DISPLAY=:9876)
run(1 "^quandrelle: braucht eine grafische Sitzung, erreicht aber keine \\(DISPLAY=:9876\\)\n$")
