# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads debian/changelog as dpkg reads it, and sets:
# - LPT1IO_RELEASE_VERSION, the release x.y.z of its newest entry, for project();
# - LPT1IO_RELEASE_DATE, that release's date in UTC (YYYY-MM-DD);
# - LPT1IO_PACKAGE_FILE_VERSION, the newest entry's version as the package's file names carry it:
#   without its epoch.
# The source is native, so its version takes no Debian revision: an upload that is not a new
# release adds to the release's version instead. A non-maintainer upload adds +nmuN, a stable
# update +debNuN (~debNuN where a later Debian release has the same version), a backport ~bpoN+M,
# and a binary-only rebuild +bN to whichever of them it rebuilds; an epoch N: may precede it all.
# Any other version fails here, a pre-release x.y.z~rcN among them, which project() could only
# call x.y.z.
set(changelog ${CMAKE_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
find_program(DATE date REQUIRED)
# Every entry's field, newest first, one a line with an empty line between.
foreach(field IN ITEMS Version Timestamp)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} --file ${changelog} --all --format rfc822
                            --show-field ${field}
                    OUTPUT_VARIABLE changelog_${field} COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" changelog_${field} "${changelog_${field}}")
endforeach()

string(CONCAT release_of_version "^([0-9]+:)?([0-9]+\\.[0-9]+\\.[0-9]+)"
       "(\\+nmu[0-9]+)?([+~]deb[0-9]+u[0-9]+|~bpo[0-9]+\\+[0-9]+)?(\\+b[0-9]+)?$")
list(GET changelog_Version 0 newest_version)
if(NOT newest_version MATCHES "${release_of_version}")
    message(FATAL_ERROR "debian/changelog's version is not a release x.y.z, nor one with an "
                        "epoch N:, +nmuN, +debNuN, ~bpoN+M or +bN: ${newest_version}")
endif()
set(LPT1IO_RELEASE_VERSION ${CMAKE_MATCH_2})
string(REGEX REPLACE "^[0-9]+:" "" LPT1IO_PACKAGE_FILE_VERSION ${newest_version})

# The release's date is that of its first upload: the oldest of the newest entries that carry
# its x.y.z. A rebuild, non-maintainer upload, stable update or backport dates its own entry, and
# would otherwise put that date on a release it has not changed.
set(release_timestamp)
foreach(version timestamp IN ZIP_LISTS changelog_Version changelog_Timestamp)
    if(NOT version MATCHES "${release_of_version}"
       OR NOT CMAKE_MATCH_2 STREQUAL LPT1IO_RELEASE_VERSION)
        break()
    endif()
    set(release_timestamp ${timestamp})
endforeach()
execute_process(COMMAND ${DATE} --utc --date=@${release_timestamp} +%F
                OUTPUT_VARIABLE LPT1IO_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
unset(changelog)
unset(release_of_version)
unset(newest_version)
unset(release_timestamp)
