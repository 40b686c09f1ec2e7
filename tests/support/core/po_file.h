#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace clavora::test {

// One message of a gettext catalogue source (.po or .pot).
struct PoEntry {
    QString msgid;
    QString msgstr;                 // for a text that counts something: its first form
    bool fuzzy = false;
    int line = 0;                   // line of the msgid keyword, for messages
    QString msgid_plural = {};      // empty for a text without plural forms
    QStringList plural_forms = {};  // msgstr[0], msgstr[1], ... in order

    bool is_plural() const { return !msgid_plural.isEmpty(); }
};

// The live messages of a .po/.pot file, header included (empty msgid); obsolete "#~" entries are
// left out. Throws std::runtime_error on what the catalogue workflow never writes: contexts,
// plural forms out of order or without a plural id, a string outside an entry, an unknown
// keyword or escape.
std::vector<PoEntry> read_po(const QString& path);

// The named placeholders of a template, "{name}" or "{name:format}", sorted, so two texts can be
// compared as multisets.
QStringList placeholders(const QString& text);

// The number of plural forms a catalogue header declares ("Plural-Forms: nplurals=2; ..."); 0
// when it declares none.
int declared_plural_count(const QString& header);

} // namespace clavora::test
