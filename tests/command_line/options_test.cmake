# SPDX-License-Identifier: GPL-3.0-or-later
# What the program says from a terminal, with no display at all: --version
# and --help print and end with 0; --report and --search need none; an
# unknown option, a stray word, a missing, empty, repeated or wrong value get
# one line naming it, the usage and 2; without a display, or with one that
# cannot be reached (named by DISPLAY or by Qt's options), the program says
# in one line that it needs a graphical session and ends with 1 instead of
# letting Qt abort; any other failure of Qt's start is told in Qt's words.
# Help and messages are English where the locale asks for English, for
# quandrelle-mpi as well, which runs under mpirun where it is given.
#
#   cmake -D PROGRAM=<quandrelle> -D VERSION=<x.y.z>
#         [-D CLUSTER=<quandrelle-mpi> -D MPIRUN=<mpirun>] -P options_test.cmake

function(run expected_status expected_output)
    if(NOT DEFINED display)
        set(display --unset=DISPLAY)
    endif()
    # German, as in the C locale, unless a test says otherwise.
    if(NOT DEFINED language)
        set(language LC_ALL=C.UTF-8)
    endif()
    if(NOT DEFINED program)
        set(program [==[${PROGRAM}]==])
    endif()
    # Each argument in brackets, so that an empty one (written <empty> in
    # the tables) stays an argument.
    set(arguments "")
    foreach(argument IN LISTS ARGN)
        if(argument STREQUAL "<empty>")
            set(argument "")
        endif()
        string(APPEND arguments " [==[${argument}]==]")
    endforeach()
    cmake_language(EVAL CODE "
        execute_process(
            COMMAND [==[${CMAKE_COMMAND}]==] -E env ${display} --unset=WAYLAND_DISPLAY
                    --unset=QT_QPA_PLATFORM ${language} ${program} ${arguments}
            OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)")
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
set(usage "Aufruf: quandrelle \\[--help \\| --version \\| --report N \\|\n        --search K1 K2 --to L \\[--from A\\] \\[--format F \\| --count\\]\n                 \\[--output FILE\\] \\[--progress\\] \\[--threads N\\] \\|\n        --check FILE \\[--from A\\] \\[--to L\\] \\[--progress\\] \\[--threads N\\]\\]\n")
run(0 "^${usage}\n.*--version   Version und Lizenz.*--report N .*--search K1 K2 --to L" --help)
run(0 "^\n n = 8128\n Primzahlpotenzen 2 ' 6 ,  127 ' 1 , \n S\\(n\\)=  8128\n" --report 8128)
run(0 "^\nSuche gestartet\n 6  Primfaktoren: 2 ' 1 ,  3 ' 1 , \n 28  [^\n]+\n\nSuche beendet\n$"
    --search 1 0 --from 5 --to 100)
# A negative K2 is a value, not an option; "--to=L" is "--to L".
run(0 "^\nSuche gestartet\n 2  Primfaktoren: 2 ' 1 , \n 4  Primfaktoren: 2 ' 2 , \n\nSuche beendet\n$"
    --search 1 -1 --to=5)
# The exact forms of whole numbers: M e E, B ^ E, and one + D or − D after
# them; what is no whole number, or beyond the range, is refused.
foreach(form IN ITEMS "1e3;1000" "1E3;1000" "10^3;1000" "2^10-1;1023" "10^2+1;101" "7e0;7"
                      "2^64-1;18446744073709551615" "0^0;1")
    list(GET form 0 written)
    list(GET form 1 value)
    run(0 "^\n n = ${value}\n" --report ${written})
endforeach()
run(0 "^\nSuche gestartet\n 6  [^\n]+\n 28  [^\n]+\n\nSuche beendet\n$" --search 1 0 --from 5 --to 1e2)
run(0 "^\nSuche gestartet\n 2  [^\n]+\n\nSuche beendet\n$" --search 1 -2^0 --to 2^1+1)
foreach(wrong IN ITEMS "1.5e9" "10^9.5" "1e" "10^" "2^64" "2^65" "10^20" "1e2+" "2^3--1" "5+3"
                       "1e2+1+1" "1e+3" "1e-3" "e3" "^3" "10^2-101" "0x10" "1_000" "٣")
    string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" pattern "${wrong}")
    run(2 "N muss eine ganze Zahl von 1 bis 18446744073709551615 sein, nicht „${pattern}“"
        --report ${wrong})
endforeach()
run(2 "K2 muss eine ganze Zahl von -9223372036854775808 bis 9223372036854775807 oder ein Bereich LO..HI solcher Zahlen sein, nicht „-2\\^63-1“"
    --search 1 -2^63-1 --to 10)
run(0 "^\nSuche gestartet\n\nSuche beendet\n$" --search 0 -2^63 --to 10)
run(0 "^\nSuche gestartet\n 6  [^\n]+\n 28  [^\n]+\n\nSuche beendet\n$" --search 1 0 --to 100 --threads 1)
# The formats for scripts, and the count.
run(0 "^n\tk1\tk2\tsigma\tfactors\n6\t1\t0\t12\t2\\*3\n28\t1\t0\t56\t2\\^2\\*7\n$"
    --search 1 0 --to 100 --format tsv)
run(0 "^n\tk1\tk2\tsigma\tfactors\n1\t0\t0\t1\t1\n$" --search 0 0 --from 1 --to 5 --format tsv)
run(0 "^6\n28\n$" --search 1 0 --to 100 --format numbers)
run(0 "^\nSuche gestartet\n 6  [^\n]+\n 28  [^\n]+\n\nSuche beendet\n$" --search 1 0 --to 100 --format text)
run(0 "^2\n$" --search 1 0 --to 100 --count)
run(0 "^0\n$" --search 0 1 --to 1 --count)
# Ranges of K1 and K2, "*" for every K1: a hit for each pair, in ascending
# n and then pairs; the text names the pair, and a count adds one up for each.
run(0 "^\nSuche gestartet\n 2  k1 = 0  k2 = 1  Primfaktoren: 2 ' 1 , \n 2  k1 = 1  k2 =-1  Primfaktoren: 2 ' 1 , \n 3  k1 = 0  k2 = 1  [^\n]+\n 3  k1 = 1  k2 =-2  [^\n]+\n\nSuche beendet\n$"
    --search 0..1 -2..1 --to 3)
run(0 "^6\n28\n120\n496\n672\n$" --search * 0 --to 1000 --format numbers)
run(0 "^6\n28\n120\n496\n672\n$" --search 1..2 0 --to 1000 --format numbers)
# A number with two pairs comes once in the numbers format.
run(0 "^2\n3\n$" --search 0..1 -2..1 --to 3 --format numbers)
# Parts that follow each other, sieved as ranges of more than one part: the
# last range, shorter, still goes to the sieve (the 3-perfect 459818240).
run(0 "^459818240\n$" --search 2 0 --from 459000000 --to 460000000 --threads 1 --format numbers)
run(0 "^1\t0\t3\n2\t0\t2\n5\n$" --search 1e0..2 0..0 --to 1000 --count)
run(0 "^n\tk1\tk2\tsigma\tfactors\n6\t1\t0\t12\t2\\*3\n$" --search 1 -1..0 --from 5 --to 7 --format tsv)
run(0 "^3\n$" --search 1..1 0..0 --to 1000 --count)
foreach(wrong IN ITEMS "2..1;0;K1 muss eine ganze Zahl von 0 bis 9223372036854775807, ein Bereich LO..HI solcher Zahlen oder \\* sein, nicht „2..1“"
                       "-1..1;0;K1 muss eine ganze Zahl von 0 bis"
                       "1..;0;K1 muss" "..1;0;K1 muss" "1...2;0;K1 muss" "1..2..3;0;K1 muss" "**;0;K1 muss"
                       "1;*;K2 muss eine ganze Zahl von -9223372036854775808 bis 9223372036854775807 oder ein Bereich LO..HI solcher Zahlen sein, nicht „\\*“"
                       "1;3..-3;K2 muss"
                       "1;-10000..10001;Ein Bereich von K2 hat höchstens 20001 Zahlen, nicht „-10000..10001“"
                       "1..2;-10^18-1;Mit einem Bereich liegt K2 zwischen -1000000000000000000 und 1000000000000000000, nicht „-10\\^18-1“"
                       "1;10^18..10^18+1;Mit einem Bereich liegt K2 zwischen")
    list(POP_BACK wrong message)
    run(2 "^quandrelle: ${message}[^\n]*\n${usage}$" --search ${wrong} --to 10)
endforeach()
run(0 "^\nSuche gestartet\n 1  k1 = 1  k2 =-1  Primfaktoren:[^\n]*\n\nSuche beendet\n$"
    --search 1 -10000..10000 --to 1 --from 1e0)
run(0 "^\nSuche gestartet\n\nSuche beendet\n$" --search 0..1 10^18 --to 1)
# A is 2 unless given, also where L is 1: no number.
run(0 "^\nSuche gestartet\n\nSuche beendet\n$" --search 0 0 --to 1)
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
                       "--search;1;0;--to;1000000000000000001;L muss eine ganze Zahl von 1 bis 1000000000000000000"
                       "--search;1;0;--to;10;--from;11;A muss eine ganze Zahl von 1 bis L"
                       "--search;1;0;--to;--to braucht eine Zahl"
                       "--to;5;--to, --from, --output und --progress gehören zu --search"
                       "--output;f;--to, --from, --output und --progress gehören zu --search"
                       "--threads;2;--threads gehört zu --search und --check"
                       "--search;1;0;--to;9;--threads;--threads braucht eine Zahl"
                       "--search;1;0;--to;9;--threads;0;--threads braucht eine ganze Zahl von 1 bis [0-9]+ \\(die Kerne, die das Programm nutzen darf\\), nicht „0“"
                       "--search;1;0;--to;9;--threads;100000;--threads braucht eine ganze Zahl von 1 bis"
                       "--format;tsv;--format und --count gehören zu --search"
                       "--count;--format und --count gehören zu --search"
                       "--search;1;0;--to;9;--format;xml;--format braucht text, numbers oder tsv, nicht „xml“"
                       "--search;1;0;--to;9;--format;--format braucht text, numbers oder tsv"
                       "--search;1;0;--to;9;--format;tsv;--count;--count schreibt nur die Zahl der Treffer, in keinem --format"
                       "--check;--check braucht einen Dateinamen"
                       "--check;<empty>;FILE von --check muss ein Dateiname sein, nicht „“"
                       "--check;f;--output;g;--output gehört zu --search, nicht zu --check"
                       "--check;f;--search;1;0;--to;5;nur eine von --report, --search und --check"
                       "--check;f;--to;0;L muss eine ganze Zahl von 1 bis"
                       "--check;f;--to;10;--from;11;A muss eine ganze Zahl von 1 bis L"
                       "--search;1;0;--to;9;--output;<empty>;FILE von --output muss ein Dateiname sein"
                       "--search;1;0;--to;9;--output;--from;3;--output braucht einen Dateinamen"
                       "--search;1;0;--to;9;--output;a;--output;b;--output steht mehr als einmal"
                       "--report;5;--search;1;0;--to;5;nur eine von --report, --search und --check"
                       # An empty value is a wrong value, not a missing one.
                       "--report;<empty>;N muss eine ganze Zahl von 1 bis 18446744073709551615 sein, nicht „“"
                       "--search;1;0;--to;<empty>;L muss eine ganze Zahl von 1 bis 1000000000000000000 sein, nicht „“"
                       "--search;1;0;--to;10;--from;<empty>;A muss eine ganze Zahl von 1 bis L sein, nicht „“"
                       "--search;<empty>;0;--to;10;K1 muss eine ganze Zahl von 0 bis"
                       "--report=;N muss eine ganze Zahl von 1 bis 18446744073709551615 sein, nicht „“"
                       # An option where a value belongs: the value is missing.
                       "--search;1;--to;10;--search braucht zwei Zahlen K1 und K2"
                       "--report;--search;1;0;--to;10;--report braucht eine Zahl N"
                       "--search;1;0;--from;--to;10;--from braucht eine Zahl"
                       # Every option once.
                       "--search;1;0;--to;30;--to;500;--to steht mehr als einmal"
                       "--search;1;0;--to;30;--from;5;--from;7;--from steht mehr als einmal"
                       "--search;1;0;--to;30;--from;10;--from;<empty>;--from steht mehr als einmal"
                       "--report;5;--report;6;nur eine von --report, --search und --check"
                       "--help;--help;--help steht mehr als einmal"
                       "--version;--version;--version steht mehr als einmal"
                       # Numbers as the program writes them, nothing else.
                       "--report;1 000;N muss eine ganze Zahl"
                       "--report; 5;N muss eine ganze Zahl"
                       "--search;1;12,5;--to;10;K2 muss eine ganze Zahl")
    list(POP_BACK wrong message)
    run(2 "^quandrelle: ${message}[^\n]*\n${usage}$" ${wrong})
endforeach()
run(1 "^quandrelle: braucht eine grafische Sitzung, aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt\n$")
run(1 "^quandrelle: braucht eine grafische Sitzung" -platform xcb)
# A display named that is not there: Qt would abort (134) after its own lines.
# Qt's own options name a display as DISPLAY does.
run(1 "^quandrelle: braucht eine grafische Sitzung, erreicht aber keine \\(-display :9877\\)\n$"
    -display :9877)
run(1 "^quandrelle: braucht eine grafische Sitzung, erreicht aber keine \\(-platform xcb:display=:9877\\)\n$"
    -platform xcb:display=:9877)
set(display DISPLAY=:9876)
run(1 "^quandrelle: braucht eine grafische Sitzung, erreicht aber keine \\(DISPLAY=:9876\\)\n$")
set(language LC_ALL=en_US.UTF-8)
run(1 "^quandrelle: needs a graphical session, but reaches none \\(DISPLAY=:9876\\)\n$")
unset(display)
run(1 "^quandrelle: needs a graphical session, but neither DISPLAY nor WAYLAND_DISPLAY is set\n$")
unset(language)
# Anything else that stops Qt's start, Qt explains: here, which platforms
# there are instead of the one asked for.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=nosuchplatform ${PROGRAM}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT errors MATCHES "nosuchplatform" OR NOT errors MATCHES "offscreen"
   OR errors MATCHES "grafische Sitzung")
    message(FATAL_ERROR "QT_QPA_PLATFORM=nosuchplatform: status ${status}, said:\n${errors}")
endif()
message(STATUS "QT_QPA_PLATFORM=nosuchplatform: ${status}, in Qt's words")

# The language of help and messages: English where the first of LC_ALL,
# LC_MESSAGES and LANG that is set and not empty begins with "en", else
# German, whatever locales are installed (here none but C); the same in
# quandrelle-mpi, which asks the same code, in the rows marked "both". Each
# row: the variables set, the language.
foreach(row IN ITEMS "LC_ALL=en_US.UTF-8:en:both" "LANG=en_GB.UTF-8:en" "LANG=en:en" "LANG=C:de:both"
                     "LANG=POSIX:de" ":de" "LANG=de_DE.UTF-8:de"
                     "LANG=de_DE.UTF-8,LC_MESSAGES=en_US.UTF-8:en:both"
                     "LC_ALL=de_DE.UTF-8,LANG=en_US.UTF-8:de:both"
                     "LC_MESSAGES=C,LANG=en_US.UTF-8:de"
                     "LC_ALL=en_IE.UTF-8,LC_MESSAGES=de_AT.UTF-8:en"
                     # An empty one counts as not set.
                     "LC_ALL=,LC_MESSAGES=,LANG=en_US.UTF-8:en"
                     "LC_ALL=,LANG=de_CH.UTF-8:de")
    string(REGEX MATCH "^(.*):(de|en)(:both)?$" row "${row}")
    set(programs quandrelle)
    if(CLUSTER AND CMAKE_MATCH_3)
        list(APPEND programs quandrelle-mpi)
    endif()
    string(REPLACE "," ";" language "${CMAKE_MATCH_1}")
    set(language --unset=LC_ALL --unset=LC_MESSAGES --unset=LANG --unset=LANGUAGE ${language})
    foreach(name IN LISTS programs)
        if(name STREQUAL "quandrelle")
            set(program [==[${PROGRAM}]==])
        else()
            # Without the two seconds that mpirun waits after a rank ended with 2;
            # Open MPI's own allocations are not the program's to answer for.
            set(program OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ASAN_OPTIONS=detect_leaks=0
                        OMPI_MCA_odls_base_sigkill_timeout=0 PRTE_MCA_odls_base_sigkill_timeout=0
                        [==[${MPIRUN}]==] -n 1 [==[${CLUSTER}]==])
        endif()
        if(CMAKE_MATCH_2 STREQUAL "en")
            run(0 "^Usage: ${name} \\[--help \\| --version \\|.*\n\n.*  --help      show this help" --help)
            run(2 "^${name}: K2 must be a whole number from -9223372036854775808 to 9223372036854775807 or a range LO..HI of such numbers, not “x”\nUsage: ${name} "
                --search 1 x --to 10)
        else()
            run(0 "^Aufruf: ${name} \\[--help \\| --version \\|.*\n\n.*  --help      diese Hilfe" --help)
            run(2 "^${name}: K2 muss eine ganze Zahl von -9223372036854775808 bis 9223372036854775807 oder ein Bereich LO..HI solcher Zahlen sein, nicht „x“\nAufruf: ${name} "
                --search 1 x --to 10)
        endif()
    endforeach()
endforeach()
