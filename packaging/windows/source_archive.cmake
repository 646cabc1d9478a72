# SPDX-License-Identifier: GPL-3.0-or-later
# The program's source as a zip archive: the files of the tree as they stand
# (tree_files.cmake), so that the archive is the source of the build beside
# it. Every entry carries the time of reproducible.cmake.
#
#   cmake -D SOURCE=<tree> -D PREFIX=<folder name> -D OUTPUT=<zip> -P source_archive.cmake

include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
source_date_epoch(${SOURCE})
include(${CMAKE_CURRENT_LIST_DIR}/../tree_files.cmake)
tree_files(${SOURCE} files)
get_filename_component(parent ${OUTPUT} DIRECTORY)
set(copy ${parent}/source-archive)
file(REMOVE_RECURSE ${copy})
set(members "")
foreach(file IN LISTS files)
    get_filename_component(folder ${copy}/${PREFIX}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${SOURCE}/${file} ${copy}/${PREFIX}/${file})
    list(APPEND members ${PREFIX}/${file})
endforeach()
pack_zip(${OUTPUT} ${copy} ${members})
file(REMOVE_RECURSE ${copy})
