# SPDX-License-Identifier: GPL-3.0-or-later
# The program's source as a zip archive: the files of the tree as they stand,
# committed or not, so that the archive is the source of the build beside it.
# A clean checkout gives the commit itself, whose entries carry its time; a
# tree without its history (itself unpacked from such an archive) gives its
# files but the build folders, with the time of reproducible.cmake.
#
#   cmake -D SOURCE=<tree> -D PREFIX=<folder name> -D OUTPUT=<zip> -P source_archive.cmake

find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE}/.git)
    # A commit of the working tree when it differs from HEAD, else HEAD itself.
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" stash create
                    OUTPUT_VARIABLE tree OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    if(tree STREQUAL "")
        set(tree HEAD)
    endif()
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" archive --format=zip
                            "--prefix=${PREFIX}/" -o "${OUTPUT}" ${tree}
                    COMMAND_ERROR_IS_FATAL ANY)
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
source_date_epoch(${SOURCE})
get_filename_component(parent ${OUTPUT} DIRECTORY)
set(copy ${parent}/source-archive)
file(REMOVE_RECURSE ${copy})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)
list(FILTER files EXCLUDE REGEX "^build/")
list(SORT files)
set(members "")
foreach(file IN LISTS files)
    get_filename_component(folder ${copy}/${PREFIX}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${SOURCE}/${file} ${copy}/${PREFIX}/${file})
    list(APPEND members ${PREFIX}/${file})
endforeach()
pack_zip(${OUTPUT} ${copy} ${members})
file(REMOVE_RECURSE ${copy})
