# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the licence notices of what the static link puts into
# quandrelle.exe: Qt's own licences, where this Qt came from, and one file for
# each piece of third-party code inside Qt's libraries, from Qt's
# qt_attribution.json with the licence files it names; and primesieve's
# licence (BSD-2-Clause) and where it came from.
#
#   cmake -D ATTRIBUTIONS=<Qt prefix>/attributions -D FOLDERS=<folder>,…
#         -D PRIMESIEVE_ATTRIBUTIONS=<primesieve prefix>/attributions -D OUTPUT=<folder>
#         -P third_party_notices.cmake

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}/qt" "${OUTPUT}/third-party" "${OUTPUT}/primesieve")
file(COPY_FILE "${PRIMESIEVE_ATTRIBUTIONS}/COPYING" "${OUTPUT}/primesieve/BSD-2-Clause.txt")
file(COPY_FILE "${PRIMESIEVE_ATTRIBUTIONS}/origin.txt" "${OUTPUT}/primesieve/origin.txt")
foreach(licence LGPL-3.0-only GPL-3.0-only)
    file(COPY_FILE "${ATTRIBUTIONS}/${licence}.txt" "${OUTPUT}/qt/${licence}.txt")
endforeach()
file(COPY_FILE "${ATTRIBUTIONS}/origin.txt" "${OUTPUT}/qt/origin.txt")

function(field json key out)
    string(JSON value ERROR_VARIABLE missing GET "${json}" ${key})
    if(missing)
        set(value "")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" FOLDERS "${FOLDERS}")
foreach(folder IN LISTS FOLDERS)
    file(READ "${ATTRIBUTIONS}/${folder}/qt_attribution.json" json)
    string(JSON kind TYPE "${json}")
    if(kind STREQUAL "OBJECT")
        set(json "[${json}]")
    endif()
    string(JSON count LENGTH "${json}")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON entry GET "${json}" ${index})
        foreach(key Id Name Version Homepage Copyright License LicenseFile)
            field("${entry}" ${key} ${key})
        endforeach()
        set(notice "${Name}")
        if(Version)
            string(APPEND notice " ${Version}")
        endif()
        string(APPEND notice "\n")
        if(Homepage)
            string(APPEND notice "${Homepage}\n")
        endif()
        string(APPEND notice "\nUsed in Qt (${folder}), linked into quandrelle.exe.\n"
                             "\n${Copyright}\n\nLicence: ${License}\n")
        if(LicenseFile)
            file(READ "${ATTRIBUTIONS}/${folder}/${LicenseFile}" text)
            string(APPEND notice "\n${text}")
        endif()
        file(WRITE "${OUTPUT}/third-party/${Id}.txt" "${notice}")
    endforeach()
endforeach()
