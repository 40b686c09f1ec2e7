#!/usr/bin/env bash
# Builds the Debian package and checks what it unpacks and what it depends on.
#   check_package.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 source=$2
. "$(dirname "$0")/expected_files.sh"
for tool in dpkg-deb dpkg-shlibdeps; do
    command -v $tool >/dev/null || { echo "SKIP: $tool not installed (dpkg-dev)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
mkdir "$scratch/root"
dpkg -x "$deb" "$scratch/root"
diff -u <(expected_files "$build" "$source" | sed 's|^|usr/|') <(listed_files "$scratch/root") \
    || fail "packaged files differ"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3 qt6-qpa-plugins; do
    grep -q "\b$lib\b" <<<"$depends" || fail "$lib missing from Depends"
done
echo "package OK"
