# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows release as it ships: the zip holds the program with everything
# that must travel with it (the licences, the notices of the code linked into
# the exe, a README and the program's source), the Qt source archive holds a
# Debian source package and the script that built Qt from it, owned by no
# one of this machine, SHA256SUMS names the right checksum of each file, and
# no file that ships names a folder of the machine that built it.
#
#   cmake -D FOLDER=<build folder> -D NAME=<release name> -D VERSION=<version>
#         -D MACHINE_PATHS=<folders of this machine, ;-separated> -P check_release.cmake

function(listing archive output)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${FOLDER}/${archive}
                    OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot list ${archive}")
    endif()
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

function(expect text archive)
    foreach(member IN LISTS ARGN)
        if(NOT text MATCHES "(^|\n)${member}\n")
            message(FATAL_ERROR "missing from ${archive}: ${member}")
        endif()
    endforeach()
endfunction()

listing(${NAME}.zip zip)
set(members quandrelle.exe LICENSE.txt README.txt quandrelle-${VERSION}-source.zip
    licences/qt/LGPL-3.0-only.txt licences/qt/GPL-3.0-only.txt licences/qt/origin.txt
    licences/primesieve/BSD-2-Clause.txt licences/primesieve/origin.txt
    licences/third-party/zlib.txt licences/third-party/libpng.txt licences/third-party/pcre2.txt
    licences/third-party/doubleconversion.txt licences/third-party/harfbuzz-ng.txt
    licences/toolchain/mingw-w64.txt licences/toolchain/gcc-runtime.txt)
list(TRANSFORM members PREPEND ${NAME}/)
expect("${zip}" ${NAME}.zip ${members})

listing(${NAME}-qt-source.tar qt)
expect("${qt}" ${NAME}-qt-source.tar "${NAME}-qt-source/qt6-base_[^/\n]*\\.dsc"
       "${NAME}-qt-source/qt6-base_[^/\n]*\\.orig\\.tar\\.xz"
       "${NAME}-qt-source/qt6-base_[^/\n]*\\.debian\\.tar\\.xz"
       ${NAME}-qt-source/qt_for_windows.sh ${NAME}-qt-source/mingw-w64.cmake
       ${NAME}-qt-source/build-commands.txt)

execute_process(COMMAND tar --numeric-owner -tvf ${FOLDER}/${NAME}-qt-source.tar
                OUTPUT_VARIABLE owners COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "(^|\n)[-dl][^ ]+ [^ ]+" owners "${owners}")
foreach(entry IN LISTS owners)
    if(NOT entry MATCHES " 0/0$")
        message(FATAL_ERROR "the Qt source archive records an owner: ${entry}")
    endif()
endforeach()

# The files that ship, unpacked (the zip's folder, as staged) and the Qt
# source archive, which is not compressed: none names a folder of this
# machine (the build folder, the source, the home with Qt's cache).
file(GLOB_RECURSE shipped LIST_DIRECTORIES false ${FOLDER}/stage/*)
foreach(file IN LISTS shipped ITEMS ${FOLDER}/${NAME}-qt-source.tar ${FOLDER}/${NAME}-setup.exe)
    foreach(path IN LISTS MACHINE_PATHS)
        file(STRINGS ${file} found LIMIT_COUNT 1 REGEX "${path}")
        if(found)
            message(FATAL_ERROR "${file} names ${path}: ${found}")
        endif()
    endforeach()
endforeach()

file(STRINGS ${FOLDER}/SHA256SUMS sums)
list(LENGTH sums count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "SHA256SUMS names ${count} files, not 3")
endif()
foreach(line IN LISTS sums)
    string(REGEX MATCH "^([0-9a-f]+)  (.+)$" matched "${line}")
    file(SHA256 ${FOLDER}/${CMAKE_MATCH_2} actual)
    if(NOT actual STREQUAL CMAKE_MATCH_1)
        message(FATAL_ERROR "SHA256SUMS is wrong for ${CMAKE_MATCH_2}")
    endif()
endforeach()
message(STATUS "zip, Qt's source and SHA256SUMS complete")
