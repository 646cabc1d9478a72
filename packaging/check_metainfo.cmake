# SPDX-License-Identifier: GPL-3.0-or-later
# The metainfo as AppStream's own validator sees it, with every pedantic
# finding shown. A finding fails the test unless it is one of the few that
# cannot be mended truthfully, each named below with its reason; the
# validator's verdict alone would fail on those and pass on new ones that
# an older validator rates lower.
#
#   cmake -D APPSTREAMCLI=<appstreamcli> -D METAINFO=<file> -P check_metainfo.cmake

# finding tag → why it stays
set(kept_cid-contains-uppercase-letter
    "the id is the one released since 1.0: desktops keep it for the launchers users pinned, and AppStream asks that a released id stay as it is")
set(kept_url-homepage-missing "there is no public homepage yet, and none is made up")
# AppStream before 1.0 (Debian 12) does not know the tag that 1.0 asks for.
set(kept_unknown-tag "AppStream before 1.0 does not know <developer>")

execute_process(COMMAND ${APPSTREAMCLI} --version OUTPUT_VARIABLE version)
execute_process(COMMAND ${APPSTREAMCLI} validate --pedantic --no-net ${METAINFO}
                OUTPUT_VARIABLE report ERROR_VARIABLE report)
string(REGEX MATCHALL "(^|\n)[EWIP]: [^\n]*" findings "${report}")
set(failures "")
set(unknown_tags "")
foreach(finding IN LISTS findings)
    string(STRIP "${finding}" finding)
    # "<severity>: <id>:<line>: <tag> [<detail>]"
    if(NOT finding MATCHES "^[EWIP]: [^ ]+ ([a-z0-9-]+)( (.*))?$")
        list(APPEND failures "${finding}")
        continue()
    endif()
    set(tag ${CMAKE_MATCH_1})
    set(detail "${CMAKE_MATCH_3}")
    if(tag STREQUAL "unknown-tag" AND NOT (detail STREQUAL "developer" AND version MATCHES "version: 0\\."))
        list(APPEND failures "${finding}")
    elseif(DEFINED kept_${tag})
        message(STATUS "kept: ${finding} (${kept_${tag}})")
    else()
        list(APPEND failures "${finding}")
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n" failures)
    message(FATAL_ERROR "AppStream finds in the metainfo:\n${failures}\n\n${report}")
endif()
if(NOT report MATCHES "Validation (was successful|failed)")
    message(FATAL_ERROR "appstreamcli validated nothing:\n${report}")
endif()
message(STATUS "metainfo valid but for the findings kept above")
