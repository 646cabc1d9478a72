# SPDX-License-Identifier: GPL-3.0-or-later
# A program's manual pages, packaging/<program>.1 in English and
# packaging/<program>.de.1 in German, compressed the way Debian ships them
# (gzip -9 without a time stamp) and installed under man1 and de/man1.
include(GNUInstallDirs)
function(install_manual_pages program)
    set(folder ${PROJECT_BINARY_DIR}/packaging/compressed)
    file(MAKE_DIRECTORY ${folder})
    set(compressed "")
    foreach(page ${program}.1 ${program}.de.1)
        set(output ${folder}/${page}.gz)
        add_custom_command(OUTPUT ${output}
            COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${page} > ${output}
            DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${page}
            VERBATIM)
        list(APPEND compressed ${output})
    endforeach()
    add_custom_target(${program}_manual_pages ALL DEPENDS ${compressed})
    install(FILES ${folder}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${folder}/${program}.de.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1
            RENAME ${program}.1.gz)
endfunction()
