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
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3 qt6-qpa-plugins \
    fonts-dejavu-core fonts-noto-color-emoji fonts-noto-core; do
    grep -q "\b$lib\b" <<<"$depends" || fail "$lib missing from Depends"
done

# Every symbol the program shows (⌨, 📚, ⛶, ...) is drawn by a font of a package it depends on;
# otherwise a learner without that font sees an empty box. Checked where those fonts are installed.
font_packages=$(tr ',' '\n' <<<"$depends" | sed 's/[(|].*//; s/ //g' | grep '^fonts-' || true)
if command -v fc-list >/dev/null && command -v perl >/dev/null \
    && dpkg-query -W $font_packages >/dev/null 2>&1; then
    dpkg -L $font_packages | grep -E '\.(ttf|otf|ttc)$' | sort -u >"$scratch/fonts"
    symbols=$(find "$source/src" -name '*.cpp' -o -name '*.h' | xargs perl -CSD -ne \
        'printf "%x\n", ord($&) while /[\x{2190}-\x{2BFF}\x{1F000}-\x{1FAFF}]/g' | sort -u)
    [ -n "$symbols" ] || fail "no symbol found in the sources"
    for cp in $symbols; do
        fc-list ":charset=$cp" file | sed 's/: *$//' | sort -u | comm -12 - "$scratch/fonts" | grep -q . \
            || fail "U+$cp is drawn by no font of: $font_packages"
    done
else
    echo "SKIP: the fonts of the package are not installed here; their symbols were not checked"
fi
echo "package OK"
