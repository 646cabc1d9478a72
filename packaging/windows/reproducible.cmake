# SPDX-License-Identifier: GPL-3.0-or-later
# What makes a release's files the same bytes from the same source.

# The time the files carry: SOURCE_DATE_EPOCH as the environment gives it,
# or else the time of the source tree's last commit, or in a tree without its
# history (an unpacked source archive) the date of the newest entry of
# debian/changelog. Sets the environment variable, which
# string(TIMESTAMP) then uses.
function(source_date_epoch tree)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        return()
    endif()
    find_package(Git QUIET)
    if(GIT_FOUND AND EXISTS ${tree}/.git)
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${tree}" log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
    else()
        execute_process(COMMAND dpkg-parsechangelog -l ${tree}/debian/changelog -STimestamp
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endfunction()

# A zip archive of `members` (paths below `folder`), in the order given, each
# with the time SOURCE_DATE_EPOCH and no other attribute of this machine
# (zip -X leaves out owners and access times).
function(pack_zip archive folder)
    find_program(ZIP_PROGRAM zip REQUIRED)
    file(REMOVE ${archive})
    set(list "")
    foreach(member IN LISTS ARGN)
        execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${member}
                        WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
        string(APPEND list "${member}\n")
    endforeach()
    file(WRITE ${archive}.members "${list}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_PROGRAM} -X -D -q -9 ${archive} -@
                    INPUT_FILE ${archive}.members WORKING_DIRECTORY ${folder}
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${archive}.members)
endfunction()
