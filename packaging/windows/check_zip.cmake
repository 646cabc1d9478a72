# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows zip of a build folder into a folder of its own and
# checks that it holds the program with everything that must travel with
# it: the licences, the notices of the code linked into the exe, a README
# and the program's source.
#
#   cmake -D BUILD=<build folder> -D VERSION=<version> -P check_zip.cmake

set(folder ${BUILD}/zip-check)
file(REMOVE_RECURSE ${folder})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP -B ${folder}
                WORKING_DIRECTORY ${BUILD} OUTPUT_VARIABLE log ERROR_VARIABLE log
                RESULT_VARIABLE status)
set(name quandrelle-${VERSION}-windows-x86_64)
set(zip ${folder}/${name}.zip)
if(NOT status EQUAL 0 OR NOT EXISTS ${zip})
    message(FATAL_ERROR "cpack made no zip: ${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
foreach(file quandrelle.exe LICENSE.txt README.txt quandrelle-${VERSION}-source.zip
        licences/qt/LGPL-3.0-only.txt licences/qt/GPL-3.0-only.txt licences/qt/origin.txt
        licences/third-party/zlib.txt licences/third-party/libpng.txt
        licences/third-party/pcre2.txt licences/third-party/doubleconversion.txt
        licences/third-party/harfbuzz-ng.txt)
    if(NOT listing MATCHES "(^|\n)${name}/${file}\n")
        message(FATAL_ERROR "missing from the zip: ${file}")
    endif()
endforeach()
file(REMOVE_RECURSE ${folder})
message(STATUS "zip complete: ${name}.zip")
