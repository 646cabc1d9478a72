# SPDX-License-Identifier: GPL-3.0-or-later
# The messages of the command line, as xgettext finds them where they are
# written (tr("…") and trMarked("…") in command_line/, cluster/ and window/),
# against their English in po/en.po:
#   cmake -D ACTION=check -D WORK=<folder> -P po/messages.cmake
#       fails, naming it, for a message that en.po does not translate, and
#       for a translation whose printf directives are not its message's;
#   cmake -D ACTION=update -P po/messages.cmake
#       takes new messages into en.po, untranslated, for their English to be
#       written in, and marks those no source says any more as obsolete.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH tree)
set(catalogue ${tree}/po/en.po)
if(NOT WORK)
    set(WORK ${CMAKE_CURRENT_BINARY_DIR})
endif()
set(template ${WORK}/quandrelle.pot)
foreach(tool xgettext msgcmp msgfmt msgmerge)
    string(TOUPPER ${tool} variable)
    find_program(${variable} ${tool})
    if(NOT ${variable})
        message(FATAL_ERROR "${tool} is missing (Debian: gettext)")
    endif()
endforeach()

file(GLOB sources RELATIVE ${tree}
     ${tree}/command_line/*.cpp ${tree}/cluster/*.cpp ${tree}/window/*.cpp)
list(SORT sources)
# Every message is a printf format, for msgfmt --check to hold a translation
# to its directives.
execute_process(
    COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword= --keyword=tr
            --keyword=trMarked --flag=tr:1:c-format --flag=trMarked:1:c-format
            --sort-by-file --add-location=file --package-name=quandrelle -o ${template}
            ${sources}
    WORKING_DIRECTORY ${tree}
    RESULT_VARIABLE failed ERROR_VARIABLE said)
# xgettext warns of every message that is not ASCII, as German ones are.
if(failed)
    message(FATAL_ERROR "xgettext failed: ${said}")
endif()

if(ACTION STREQUAL "update")
    execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --no-fuzzy-matching
                            --add-location=file --sort-by-file ${catalogue} ${template}
                    RESULT_VARIABLE failed)
    # The template's date would change the catalogue at every update.
    file(READ ${catalogue} text)
    string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" text "${text}")
    string(REGEX REPLACE "\"Report-Msgid-Bugs-To: [^\"]*\"\n" "" text "${text}")
    file(WRITE ${catalogue} "${text}")
elseif(ACTION STREQUAL "check")
    execute_process(COMMAND ${MSGCMP} ${catalogue} ${template}
                    RESULT_VARIABLE failed ERROR_VARIABLE said)
    if(failed)
        message(FATAL_ERROR "po/en.po lacks the English of messages (cmake -D ACTION=update "
                            "-P po/messages.cmake takes them in):\n${said}")
    endif()
    execute_process(COMMAND ${MSGFMT} --check -o ${WORK}/en.mo ${catalogue}
                    RESULT_VARIABLE failed ERROR_VARIABLE said)
    if(failed)
        message(FATAL_ERROR "msgfmt --check refuses po/en.po:\n${said}")
    endif()
else()
    message(FATAL_ERROR "ACTION is check or update")
endif()
