# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads debian/changelog as dpkg reads it, and sets:
# - LPT1IO_RELEASE_VERSION, the release x.y.z of its newest entry, for project();
# - LPT1IO_RELEASE_TYPE, that release's AppStream type: development for a pre-release, else stable;
# - LPT1IO_RELEASE_DATE, that release's date in UTC (YYYY-MM-DD);
# - LPT1IO_PACKAGE_FILE_VERSION, the newest entry's version as the package's file names carry it:
#   without its epoch.
# The source is native, so its version takes no Debian revision: an upload that is not a new
# release adds to the release's version instead, as Debian's do (+nmuN, +debNuN, ~debNuN,
# ~bpoN+M, ~expN, +bN) and its derivatives' (buildN, ubuntuN, ubuntu0.24.04.1, +devuanN, kaliN),
# one after another where one upload carries another's on; an epoch N: may precede it all. So the
# release is the x.y.z the version begins with, and what follows is the upload's, if it does not
# go on with the number (a digit or a dot). A suffix ~alphaN, ~betaN or ~rcN makes a pre-release
# of x.y.z. Any other version fails here; one that dpkg refuses reads as "unknown".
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

# Sets VARIABLE to VERSION's release x.y.z with its pre-release suffix, if any, or to nothing if
# VERSION does not begin with a release.
function(changelog_release_of version variable)
    set(release)
    if(version MATCHES "^([0-9]+:)?([0-9]+\\.[0-9]+\\.[0-9]+)([^0-9.].*)?$")
        set(release ${CMAKE_MATCH_2})
        if(CMAKE_MATCH_3 MATCHES "^~(alpha|beta|rc)[0-9.]*")
            string(APPEND release ${CMAKE_MATCH_0})
        endif()
    endif()
    set(${variable} "${release}" PARENT_SCOPE)
endfunction()

list(GET changelog_Version 0 newest_version)
changelog_release_of("${newest_version}" newest_release)
if(newest_release STREQUAL "")
    message(FATAL_ERROR "debian/changelog's version does not begin with a release x.y.z: "
                        "${newest_version}")
endif()
string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" LPT1IO_RELEASE_VERSION ${newest_release})
if(newest_release STREQUAL LPT1IO_RELEASE_VERSION)
    set(LPT1IO_RELEASE_TYPE stable)
else()
    set(LPT1IO_RELEASE_TYPE development)
endif()
string(REGEX REPLACE "^[0-9]+:" "" LPT1IO_PACKAGE_FILE_VERSION ${newest_version})

# The release's date is that of its first upload: the oldest of the newest entries that carry
# its x.y.z, and its pre-release suffix if it has one. A rebuild, non-maintainer upload, stable
# update, backport or derivative's upload dates its own entry, and would otherwise put that date
# on a release it has not changed; a release's pre-releases came before it.
set(release_timestamp)
foreach(version timestamp IN ZIP_LISTS changelog_Version changelog_Timestamp)
    changelog_release_of("${version}" entry_release)
    if(NOT entry_release STREQUAL newest_release)
        break()
    endif()
    set(release_timestamp ${timestamp})
endforeach()
execute_process(COMMAND ${DATE} --utc --date=@${release_timestamp} +%F
                OUTPUT_VARIABLE LPT1IO_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
unset(changelog)
unset(newest_version)
unset(newest_release)
unset(entry_release)
unset(release_timestamp)
