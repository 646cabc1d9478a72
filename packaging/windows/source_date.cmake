# SPDX-License-Identifier: GPL-3.0-or-later
# The time a release's files carry: SOURCE_DATE_EPOCH as the environment
# gives it, or else the time of the source tree's last commit, or in a tree
# without its history (an unpacked source archive) the date of the newest
# entry of packaging/changelog. Sets the environment variable, which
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
        execute_process(COMMAND dpkg-parsechangelog -l ${tree}/packaging/changelog -STimestamp
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endfunction()
