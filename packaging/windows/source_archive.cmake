# SPDX-License-Identifier: GPL-3.0-or-later
# The program's source as a zip archive: the files of the tree as they stand,
# committed or not, so that the archive is the source of the build beside it.
#
#   cmake -D SOURCE=<tree> -D PREFIX=<folder name> -D OUTPUT=<zip> -P source_archive.cmake

find_package(Git REQUIRED)
# A commit of the working tree when it differs from HEAD, else HEAD itself.
execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" stash create
                OUTPUT_VARIABLE tree OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(tree STREQUAL "")
    set(tree HEAD)
endif()
execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" archive --format=zip
                        "--prefix=${PREFIX}/" -o "${OUTPUT}" ${tree}
                COMMAND_ERROR_IS_FATAL ANY)
