#!/usr/bin/env bash
# Builds the source package and its binary packages the way Debian builds them, with
# dpkg-buildpackage, from a copy of the checkout's tracked files in a temporary folder:
# dpkg-buildpackage writes into debian/, obj-*/ and the folder above the source, none of which
# may be the checkout. Leaves the .dsc and its tarball, the .deb files, the .buildinfo and the
# .changes in OUTPUT_DIR (emptied first), and nothing anywhere else.
# Usage: build_package.sh OUTPUT_DIR
set -euo pipefail

output=$(realpath -m "$1")
checkout=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source_copy=$scratch/lpt1io
mkdir "$source_copy"
# The tracked files as they are in the work tree, changes not yet committed included.
(
    cd "$checkout"
    git ls-files -z | while IFS= read -r -d '' path; do
        if [ -e "$path" ] || [ -L "$path" ]; then printf '%s\0' "$path"; fi
    done | tar --null --files-from=- --create --file=-
) | tar --extract --file=- --directory="$source_copy"

# The suite runs on its own, outside the package build.
if ! (cd "$source_copy" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -us -uc --build-profiles=nocheck) >"$scratch/build.log" 2>&1; then
    cat "$scratch/build.log"
    echo "FAIL: dpkg-buildpackage failed" >&2
    exit 1
fi

rm -rf "$output"
mkdir -p "$output"
find "$scratch" -maxdepth 1 -type f -name 'lpt1io*' -exec mv --target-directory="$output" {} +
ls "$output"
