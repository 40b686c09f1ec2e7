#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace clavora::test {

// One message of a gettext catalogue source (.po or .pot).
struct PoEntry {
    QString msgid;
    QString msgstr;
    bool fuzzy = false;
    int line = 0; // line of the msgid keyword, for messages
};

// The live messages of a .po/.pot file, header included (empty msgid); obsolete "#~" entries are
// left out. Throws std::runtime_error on what the catalogue workflow never writes: contexts,
// plural forms, a string outside an entry, an unknown keyword or escape.
std::vector<PoEntry> read_po(const QString& path);

// The named placeholders of a template, "{name}" or "{name:format}", sorted, so two texts can be
// compared as multisets.
QStringList placeholders(const QString& text);

} // namespace clavora::test
