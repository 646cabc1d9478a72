# SPDX-License-Identifier: GPL-3.0-or-later
# The program's source as a zip archive: the files of the tree as they stand,
# so that the archive is the source of the build beside it. In a clone these
# are the files git tracks or would track, committed or not, new ones
# included (what is ignored, such as build folders, stays out); a tree
# without its history (itself unpacked from such an archive) gives its files
# but the build folders. Every entry carries the time of reproducible.cmake.
#
#   cmake -D SOURCE=<tree> -D PREFIX=<folder name> -D OUTPUT=<zip> -P source_archive.cmake

include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
source_date_epoch(${SOURCE})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE}/.git)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" ls-files --cached --others
                            --exclude-standard
                    OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" listed "${listed}")
    set(files "")
    # A file that git still tracks but that was deleted is not in the tree.
    foreach(file IN LISTS listed)
        if(NOT file STREQUAL "" AND NOT IS_DIRECTORY ${SOURCE}/${file} AND EXISTS ${SOURCE}/${file})
            list(APPEND files ${file})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
else()
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)
    list(FILTER files EXCLUDE REGEX "^build/")
endif()
get_filename_component(parent ${OUTPUT} DIRECTORY)
set(copy ${parent}/source-archive)
file(REMOVE_RECURSE ${copy})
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
