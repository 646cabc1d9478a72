# SPDX-License-Identifier: GPL-3.0-or-later
# The files of a source tree as they stand, which every source archive of the
# program holds: in a clone, the files git tracks or would track, committed
# or not, new ones included (what is ignored, such as build folders, stays
# out; what was deleted is not there); in a tree without its history (itself
# unpacked from such an archive), its files but the build folders. Sorted.
#
#   include(tree_files.cmake) … tree_files(<tree> <variable>)
#   cmake -D SOURCE=<tree> -P tree_files.cmake     prints them, one a line

function(tree_files tree variable)
    find_package(Git QUIET)
    if(GIT_FOUND AND EXISTS ${tree}/.git)
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${tree}" ls-files --cached --others
                                --exclude-standard
                        OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" listed "${listed}")
        set(files "")
        foreach(file IN LISTS listed)
            if(NOT file STREQUAL "" AND NOT IS_DIRECTORY ${tree}/${file} AND EXISTS ${tree}/${file})
                list(APPEND files ${file})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES files)
    else()
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/*)
        list(FILTER files EXCLUDE REGEX "^build/")
    endif()
    list(SORT files)
    set(${variable} ${files} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tree_files(${SOURCE} files)
    list(JOIN files "\n" text)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endif()
