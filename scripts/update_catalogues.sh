#!/usr/bin/env bash
# Extracts the interface texts into locale/clavora.pot and merges the template into every
# locale/<code>.po. Run it after adding or changing a text passed through _ or marked with N_;
# new texts then show up untranslated (empty) in each catalogue, changed ones as fuzzy. Texts that
# count something go through _n (singular, plural) and get one translation per plural form.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-locale/clavora.pot}
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "${out}.files"
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=_ --keyword=_n:1,2 --keyword=N_ \
  --add-comments=TRANSLATORS: --add-location=file \
  --package-name=Clavora --msgid-bugs-address=- -o "${out}.body" -f "${out}.files"
rm -f "${out}.files"
{
  cat <<'HEADER'
# Interface texts of Clavora; the French text is the message id.
msgid ""
msgstr ""
"Project-Id-Version: Clavora\n"
"Language: \n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"

HEADER
  # xgettext's own header (with its creation date) gives way to a stable one.
  sed '1,/^$/d' "${out}.body"
} > "$out"
rm -f "${out}.body"
[ "${1:-}" ] && exit 0
for po in locale/*.po; do
  [ -e "$po" ] || continue
  msgmerge --quiet --update --backup=none --add-location=file "$po" "$out"
done
