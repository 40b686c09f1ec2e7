#!/usr/bin/env bash
# Installs into a scratch prefix and runs from there with another working folder.
#   check_install.sh <build-dir> <source-dir> <locale_probe> <msgfmt>
set -euo pipefail
build=$1 source=$2 probe=$3 msgfmt=$4
. "$(dirname "$0")/expected_files.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
diff -u <(expected_files "$build" "$source") <(listed_files "$prefix") || fail "installed files differ"
[ -x "$prefix/bin/clavora" ] || fail "bin/clavora is not executable"

id=org.clavora.Clavora
grep -qx 'StartupWMClass=Clavora' "$prefix/share/applications/$id.desktop" || fail "window class"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
else
    echo "SKIP: desktop-file-validate not installed"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"
else
    echo "SKIP: appstreamcli not installed"
fi

# One licence everywhere: GPL 3 or later in the software centre's data and in the package's
# machine-readable copyright file, whose text is the LICENSE file's.
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$prefix/share/metainfo/$id.metainfo.xml" \
    || fail "metainfo does not give the licence GPL-3.0-or-later"
copyright=$prefix/share/doc/clavora/copyright
[ "$(head -1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] \
    || fail "the copyright file is not in Debian's machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "the copyright file has no stanza for every file"
grep -qx 'License: GPL-3.0+' "$copyright" || fail "the copyright file does not give GPL-3.0+"
grep -q 'either version 3 of the License, or' "$copyright" || fail "the copyright file lacks the licence grant"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$source/LICENSE" && grep -q 'Version 3, 29 June 2007' "$source/LICENSE" \
    || fail "LICENSE is not the GPL 3 text"

# The software centre lists every shipped catalogue as a complete language (the catalogue test
# keeps them complete).
for po in "$source"/locale/*.po; do
    code=$(basename "$po" .po)
    grep -q "<lang percentage=\"100\">$code</lang>" "$prefix/share/metainfo/$id.metainfo.xml" \
        || fail "metainfo does not list the language $code"
done

# Catalogues are found in the installed data folder whatever the working folder.
cp "$probe" "$prefix/bin/"
mkdir -p "$scratch/elsewhere"
probe_in_prefix() { (cd "$scratch/elsewhere" && "$prefix/bin/$(basename "$probe")" de "$1"); }
# The shipped German catalogue translates as its source says.
if [ -e "$source/locale/de.po" ]; then
    want=$(msggrep --no-wrap -K -e '^Réglages$' "$source/locale/de.po" | sed -n 's/^msgstr "\(.*\)"$/\1/p' | tail -1)
    [ -n "$want" ] || fail "locale/de.po does not translate Réglages"
    got=$(probe_in_prefix Réglages | sed -n 2p)
    [ "$got" = "$want" ] || fail "installed German catalogue: Réglages gave '$got', not '$want'"
fi
rm -rf "$prefix/share/clavora/locale/de"
[ "$(probe_in_prefix Bonjour | sed -n 2p)" = Bonjour ] || fail "a German catalogue was found where none is installed"
mkdir -p "$prefix/share/clavora/locale/de/LC_MESSAGES"
"$msgfmt" -o "$prefix/share/clavora/locale/de/LC_MESSAGES/clavora.mo" "$source/tests/data/locale/de.po"
out=$(probe_in_prefix Bonjour)
[ "$(sed -n 1p <<<"$out")" = "$prefix/share/clavora/locale" ] || fail "catalogue folder: $(sed -n 1p <<<"$out")"
[ "$(sed -n 2p <<<"$out")" = Hallo ] || fail "installed catalogue not used: $(sed -n 2p <<<"$out")"

# The installed program starts from another working folder and keeps running (124: stopped by
# the timeout, not by a crash or an early exit).
mkdir -p "$scratch/home"
set +e
(cd "$scratch/elsewhere" && HOME=$scratch/home XDG_DATA_HOME=$scratch/home/data \
    XDG_CONFIG_HOME=$scratch/home/config QT_QPA_PLATFORM=offscreen \
    timeout 5 "$prefix/bin/clavora" >"$scratch/run.log" 2>&1)
status=$?
set -e
[ $status -eq 124 ] || { cat "$scratch/run.log" >&2; fail "installed program ended with status $status"; }
echo "installed tree OK"
