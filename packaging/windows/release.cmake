# SPDX-License-Identifier: GPL-3.0-or-later
# The files of a Windows release, from a build: the folder that ships
# (quandrelle.exe stripped, the licences and notices, the README, the
# program's source), packed as a zip and as a Setup, and the Corresponding
# Source of the static Qt inside the exe as a tar archive. Every file has
# the time SOURCE_DATE_EPOCH and every archive lists its members in one
# order, so that the same source gives the same bytes.
#
#   cmake -D NAME=<release name> -D OUTPUT=<folder> -D EXE=… -D STRIP=… -D LICENCE=…
#         -D README=… -D NOTICES=<folder> -D SOURCE_ZIP=… -D QT_SOURCE=<folder>
#         -D MAKENSIS=… -D SETUP_SCRIPT=… -D VERSION=… -D APP_ID=… -D TITLE=…
#         -D PUBLISHER=… -D ICON=… -D WELCOME_PICTURE=… -D HEADER_PICTURE=…
#         -D NOTICE_EN=… -D NOTICE_DE=… -D SOURCE=<tree>
#         -P release.cmake

include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
source_date_epoch(${SOURCE})
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S UTC" UTC)

# The folder that ships, its files readable by everyone and changed by none.
set(stage ${OUTPUT}/stage/${NAME})
file(REMOVE_RECURSE ${OUTPUT}/stage)
file(MAKE_DIRECTORY ${stage}/licences)
execute_process(COMMAND ${STRIP} -o ${stage}/quandrelle.exe ${EXE} COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE ${LICENCE} ${stage}/LICENSE.txt)
file(COPY_FILE ${README} ${stage}/README.txt)
file(COPY_FILE ${SOURCE_ZIP} ${stage}/quandrelle-${VERSION}-source.zip)
file(COPY ${NOTICES}/ DESTINATION ${stage}/licences)
file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT shipped)
foreach(file IN LISTS shipped)
    file(CHMOD ${stage}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

# A tar archive of `members`, in the order given, owned by no one of this
# machine: numeric owner and group 0, no names.
function(pack_tar archive folder)
    find_program(TAR_PROGRAM tar REQUIRED)
    execute_process(COMMAND ${TAR_PROGRAM} --create --file=${archive} --format=gnu --no-recursion
                            --owner=0 --group=0 --numeric-owner "--mtime=${stamp}" -- ${ARGN}
                    WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The zip: the folder and its files, in sorted order.
set(zip_members "")
foreach(file IN LISTS shipped)
    list(APPEND zip_members ${NAME}/${file})
endforeach()
pack_zip(${OUTPUT}/${NAME}.zip ${OUTPUT}/stage ${zip_members})

# The Setup: what it installs and what its uninstaller removes, file by
# file, and the licence it shows with a word on where the source is.
set(install "")
set(remove "")
set(folders "")
foreach(file IN LISTS shipped)
    get_filename_component(folder ${file} DIRECTORY)
    string(REPLACE "/" "\\" windows_file "${file}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND install "SetOutPath \"$INSTDIR\\${windows_folder}\"\n"
                          "File \"${stage}/${file}\"\n")
    string(APPEND remove "Delete \"$INSTDIR\\${windows_file}\"\n")
    while(folder)
        list(APPEND folders ${folder})
        get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING) # the deepest folder before the one holding it
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND remove "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE ${OUTPUT}/setup/install.nsh "${install}")
file(WRITE ${OUTPUT}/setup/remove.nsh "${remove}")
string(ASCII 239 187 191 bom)
file(READ ${LICENCE} gpl)
foreach(language EN DE)
    file(READ ${NOTICE_${language}} notice)
    file(WRITE ${OUTPUT}/setup/licence-${language}.txt "${bom}${notice}\n${gpl}")
endforeach()
set(setup ${OUTPUT}/${NAME}-setup.exe)
execute_process(COMMAND ${MAKENSIS} -V2 -NOCD -DVERSION=${VERSION} -DAPP_ID=${APP_ID}
                        "-DTITLE=${TITLE}" "-DPUBLISHER=${PUBLISHER}" -DICON=${ICON}
                        -DLICENCE_EN=${OUTPUT}/setup/licence-EN.txt
                        -DLICENCE_DE=${OUTPUT}/setup/licence-DE.txt
                        -DWELCOME_PICTURE=${WELCOME_PICTURE} -DHEADER_PICTURE=${HEADER_PICTURE}
                        -DFILES=${OUTPUT}/setup/install.nsh -DREMOVE=${OUTPUT}/setup/remove.nsh
                        -DOUTFILE=${setup} ${SETUP_SCRIPT}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "makensis: ${log}")
endif()

# Qt's Corresponding Source: the source package's files as the Debian
# archive served them, and the script, toolchain file and commands that
# built the static Qt from them.
file(GLOB qt_files RELATIVE ${QT_SOURCE} ${QT_SOURCE}/*)
list(SORT qt_files)
set(qt_name ${NAME}-qt-source)
file(REMOVE_RECURSE ${OUTPUT}/qt-source)
file(MAKE_DIRECTORY ${OUTPUT}/qt-source/${qt_name})
set(qt_members "")
foreach(file IN LISTS qt_files)
    file(COPY_FILE ${QT_SOURCE}/${file} ${OUTPUT}/qt-source/${qt_name}/${file})
    file(CHMOD ${OUTPUT}/qt-source/${qt_name}/${file}
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND qt_members ${qt_name}/${file})
endforeach()
pack_tar(${OUTPUT}/${qt_name}.tar ${OUTPUT}/qt-source ${qt_members})
file(REMOVE_RECURSE ${OUTPUT}/qt-source)

# What a user compares a download with.
set(sums "")
foreach(file ${NAME}.zip ${NAME}-setup.exe ${qt_name}.tar)
    file(SHA256 ${OUTPUT}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE ${OUTPUT}/SHA256SUMS "${sums}")
