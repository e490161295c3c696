# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that configure the source with a debian/ of their own: mirror_source
# SOURCE_DIR MIRROR makes MIRROR a folder of links to everything at the top of SOURCE_DIR but
# debian/ and the package build's obj-* folders, beside an empty debian/ of its own, so that what a
# build writes into the source lands in the mirror.
mirror_source() {
    local entry
    mkdir -p "$2/debian"
    for entry in "$1"/*; do
        case $(basename "$entry") in
        debian | obj-*) ;;
        *) ln -s "$entry" "$2/" ;;
        esac
    done
}
