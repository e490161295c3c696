# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the newest entry of debian/changelog, as dpkg reads it: LPT1IO_RELEASE_VERSION, and
# LPT1IO_RELEASE_DATE, the entry's date in UTC (YYYY-MM-DD). A version that CMake's project()
# cannot take fails here.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
find_program(DATE date REQUIRED)
foreach(field IN ITEMS Version Timestamp)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} --file ${changelog} --show-field ${field}
                    OUTPUT_VARIABLE changelog_${field} OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT changelog_Version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "debian/changelog's version is not x.y.z: ${changelog_Version}")
endif()
set(LPT1IO_RELEASE_VERSION ${changelog_Version})
execute_process(COMMAND ${DATE} --utc --date=@${changelog_Timestamp} +%F
                OUTPUT_VARIABLE LPT1IO_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
unset(changelog)
