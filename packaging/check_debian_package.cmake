# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a Debian package as it ships, and quandrelle-mpi beside it: every
# file a desktop application ships, the dependencies named once each, the
# licence in Debian's machine-readable form, the optimisation Debian asked
# for, and no error and no warning from lintian for the packages and their
# source package (the .changes beside them).
#
#   cmake -D DEB=<.deb> -D APP_ID=<application id> -D VERSION=<version>
#         [-D BUILD=<its build folder>] [-D LINTIAN=<lintian> [-D SHOW_ALL=ON]]
#         -P check_debian_package.cmake

cmake_minimum_required(VERSION 3.25)
set(deb ${DEB})
function(package_query output)
    execute_process(COMMAND dpkg-deb ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-deb ${ARGN} failed")
    endif()
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

package_query(version -f ${deb} Version)
if(NOT version MATCHES "^${VERSION}-")
    message(FATAL_ERROR "the package's version ${version} is not the build's ${VERSION}")
endif()

package_query(contents -c ${deb})
foreach(file usr/bin/quandrelle usr/share/applications/${APP_ID}.desktop
        usr/share/metainfo/${APP_ID}.metainfo.xml
        usr/share/doc/quandrelle/copyright usr/share/doc/quandrelle/changelog.Debian.gz
        usr/share/man/man1/quandrelle.1.gz usr/share/man/de/man1/quandrelle.1.gz
        usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg)
    if(NOT contents MATCHES "\\./${file}\n")
        message(FATAL_ERROR "missing from the package: ${file}")
    endif()
endforeach()
foreach(size 16 32 48 64 128 256)
    if(NOT contents MATCHES "\\./usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png\n")
        message(FATAL_ERROR "missing from the package: the icon at ${size} pixels")
    endif()
endforeach()

package_query(depends -f ${deb} Depends)
foreach(dependency libqt6widgets6 libqt6svg6 libprimesieve qt6-translations-l10n fonts-liberation)
    if(NOT depends MATCHES "${dependency}")
        message(FATAL_ERROR "the package does not depend on ${dependency}: ${depends}")
    endif()
endforeach()
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE "[ \n]" "" names "${names}")
string(REPLACE "," ";" names "${names}")
set(unique ${names})
list(REMOVE_DUPLICATES unique)
if(NOT names STREQUAL unique)
    message(FATAL_ERROR "the package names a dependency twice: ${depends}")
endif()
package_query(recommends -f ${deb} Recommends)
if(NOT recommends STREQUAL "qt6-wayland\n")
    message(FATAL_ERROR "the package recommends ${recommends}, not qt6-wayland")
endif()

execute_process(COMMAND dpkg-deb --fsys-tarfile ${deb}
                COMMAND tar -xO ./usr/share/doc/quandrelle/copyright
                OUTPUT_VARIABLE copyright RESULT_VARIABLE status)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nLicense: GPL-3.0-or-later\n")
    message(FATAL_ERROR "the copyright file is not in Debian's machine-readable form")
endif()

# The cluster's program ships in a package of its own, built beside this one
# where an MPI was installed (the Build-Depends have one): the program, its
# manual pages, the licence, Debian's MPI to start it with, and no Qt.
get_filename_component(folder ${deb} DIRECTORY)
file(GLOB cluster_deb ${folder}/quandrelle-mpi_*.deb)
list(LENGTH cluster_deb count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "not one package quandrelle-mpi beside ${deb}: ${cluster_deb}")
endif()
package_query(contents -c ${cluster_deb})
foreach(file usr/bin/quandrelle-mpi usr/share/doc/quandrelle-mpi/copyright
        usr/share/man/man1/quandrelle-mpi.1.gz usr/share/man/de/man1/quandrelle-mpi.1.gz)
    if(NOT contents MATCHES "\\./${file}\n")
        message(FATAL_ERROR "missing from quandrelle-mpi: ${file}")
    endif()
endforeach()
package_query(depends -f ${cluster_deb} Depends)
if(NOT depends MATCHES "mpi-default-bin" OR NOT depends MATCHES "libopenmpi"
   OR NOT depends MATCHES "libprimesieve"
   OR depends MATCHES "qt6")
    message(FATAL_ERROR "quandrelle-mpi depends on ${depends}")
endif()

if(BUILD)
    # The optimisation is Debian's: dpkg-buildflags' level (-O2, or -O0 with
    # DEB_BUILD_OPTIONS=noopt) is the last one in the compile command of
    # every source that is not a test's (those compile at -O1 of their own),
    # where a build type's would come after it.
    execute_process(COMMAND dpkg-buildflags --get CXXFLAGS OUTPUT_VARIABLE flags
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${flags}")
    list(GET levels -1 wanted)
    string(STRIP "${wanted}" wanted)
    file(READ ${BUILD}/compile_commands.json commands)
    string(JSON count LENGTH "${commands}")
    math(EXPR last "${count} - 1")
    set(checked 0)
    foreach(index RANGE ${last})
        string(JSON source GET "${commands}" ${index} file)
        if(source MATCHES "/tests/")
            continue()
        endif()
        string(JSON command GET "${commands}" ${index} command)
        string(REGEX MATCHALL " -O[^ ]*" levels " ${command}")
        list(GET levels -1 level)
        string(STRIP "${level}" level)
        if(NOT level STREQUAL wanted)
            message(FATAL_ERROR "${source} is compiled with ${level}, not with Debian's ${wanted}")
        endif()
        math(EXPR checked "${checked} + 1")
    endforeach()
    message(STATUS "${checked} sources compiled with Debian's ${wanted}")
endif()

if(LINTIAN)
    # Debian's own checker: no error and no warning, for the binary and the
    # source package (-D SHOW_ALL=ON shows every finding, overridden ones and
    # the pedantic too). The overrides are written for the newest lintian,
    # the one that checks what Debian's archive takes: an older one reports
    # an override of a tag it does not know yet as alien-tag. These tags are
    # a newer lintian's, so that finding is not a fault of the package; any
    # other alien-tag (a misspelt override) stays one.
    set(newer_tags appstream-metadata-validation-failed)
    file(GLOB changes ${folder}/quandrelle_*.changes)
    set(options --display-level >=warning)
    if(SHOW_ALL)
        set(options -EvIL +pedantic --show-overrides)
    endif()
    execute_process(COMMAND ${LINTIAN} --fail-on none ${options} ${changes}
                    OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
    string(REPLACE "running with root privileges is not recommended!\n" "" report "${report}")
    if(SHOW_ALL)
        message(STATUS "lintian -EvIL +pedantic --show-overrides:\n${report}")
    endif()
    string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" findings "${report}")
    set(faults "")
    foreach(finding IN LISTS findings)
        string(STRIP "${finding}" finding)
        if(finding MATCHES "^E: [^ ]+: alien-tag ([a-z0-9-]+) " AND CMAKE_MATCH_1 IN_LIST newer_tags)
            continue()
        endif()
        string(APPEND faults "${finding}\n")
    endforeach()
    if(NOT status EQUAL 0 OR NOT faults STREQUAL "")
        message(FATAL_ERROR "lintian: ${status}\n${faults}")
    endif()
endif()
message(STATUS "complete and lintian-clean: ${deb}")
