/*
 * Parses gettext catalogues line by line into PoEntry values for tests that check translations.
 * read_po keeps one entry under construction, a field state (Id, Plural, Str) and a pointer to the
 * string that quoted continuation lines extend; close() keeps the entry only once a msgstr or
 * plural form has been seen. unquote resolves the four escapes the catalogue tools write and
 * refuses anything else through fail, which throws with path and line. placeholders and
 * declared_plural_count work on texts already parsed.
 */
#include "po_file.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace clavora::test {

namespace {

[[noreturn]] void fail(const QString& path, int line, const QString& what)
{
    throw std::runtime_error(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(what).toStdString());
}

// The text of one quoted C string, escapes resolved.
QString unquote(QStringView quoted, const QString& path, int line)
{
    // Both quotes must frame the text; a lone quote has size 1 and is refused here.
    if (quoted.size() < 2 || !quoted.startsWith(u'"') || !quoted.endsWith(u'"'))
        fail(path, line, QStringLiteral("expected a quoted string"));
    QString out;
    const QStringView body = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'"')
            fail(path, line, QStringLiteral("unescaped quote"));
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps past the backslash; a string ending in a backslash has nothing left to escape.
        if (++i == body.size())
            fail(path, line, QStringLiteral("backslash at the end of a string"));
        switch (body[i].unicode()) {
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        default: fail(path, line, QStringLiteral("unknown escape \\%1").arg(body[i]));
        }
    }
    return out;
}

} // namespace

std::vector<PoEntry> read_po(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(path).toStdString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');

    std::vector<PoEntry> entries;
    PoEntry current;
    bool pending_fuzzy = false;
    enum class Field { None, Id, Plural, Str } field = Field::None;
    QString* text = nullptr;  // the string that continuation lines add to
    // Runs at every entry boundary: a blank line, an obsolete line, a comment after a msgstr, a
    // new msgid and the end of the file. An entry still at Id or Plural has no translation and is
    // an error; at None there is nothing to keep.
    const auto close = [&] {
        if (field == Field::Str)
            entries.push_back(current);
        else if (field != Field::None)
            fail(path, current.line, QStringLiteral("msgid without msgstr"));
        current = PoEntry{};
        field = Field::None;
        text = nullptr;
    };

    for (int n = 1; n <= lines.size(); ++n) {
        const QString line = lines[n - 1].trimmed();
        // Obsolete lines end the current entry but are skipped themselves, their msgid lines
        // included.
        if (line.isEmpty() || line.startsWith(QLatin1String("#~"))) {
            close();
            continue;
        }
        if (line.startsWith(u'#')) {
            // A comment after a finished entry belongs to the next one, so the entry is kept
            // first; a comment between msgid and msgstr leaves the field as it is.
            if (field == Field::Str)
                close();
            // The flag waits for the next msgid, which takes it and clears it.
            if (line.startsWith(QLatin1String("#,")) && line.contains(QLatin1String("fuzzy")))
                pending_fuzzy = true;
            continue;
        }
        if (line.startsWith(u'"')) {
            if (!text)
                fail(path, n, QStringLiteral("string outside an entry"));
            *text += unquote(line, path, n);
            continue;
        }
        // With no space indexOf gives -1 and left(-1) returns the whole line, so a bare keyword
        // gets an empty rest, which unquote then refuses.
        const qsizetype space = line.indexOf(u' ');
        const QString keyword = line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        static const QRegularExpression form_keyword(QStringLiteral("^msgstr\\[(\\d+)\\]$"));
        const QRegularExpressionMatch form = form_keyword.match(keyword);
        if (keyword == QLatin1String("msgid")) {
            close();
            current.line = n;
            current.fuzzy = pending_fuzzy;
            pending_fuzzy = false;
            current.msgid = unquote(rest, path, n);
            field = Field::Id;
            text = &current.msgid;
        } else if (keyword == QLatin1String("msgid_plural") && field == Field::Id) {
            current.msgid_plural = unquote(rest, path, n);
            field = Field::Plural;
            text = &current.msgid_plural;
        } else if (keyword == QLatin1String("msgstr") && field == Field::Id) {
            current.msgstr = unquote(rest, path, n);
            field = Field::Str;
            text = &current.msgstr;
        } else if (form.hasMatch() && (field == Field::Plural || (field == Field::Str && current.is_plural()))) {
            if (form.captured(1).toInt() != current.plural_forms.size())
                fail(path, n, QStringLiteral("plural form %1 out of order").arg(form.captured(1)));
            current.plural_forms << unquote(rest, path, n);
            field = Field::Str;
            text = &current.plural_forms.last();
        } else {
            fail(path, n, QStringLiteral("unexpected %1").arg(keyword));
        }
    }
    // Keeps the last entry when the file does not end with a blank line.
    close();
    // Plural entries get msgstr copied from msgstr[0], so readers of msgstr see the first form.
    for (PoEntry& e : entries)
        if (e.is_plural() && !e.plural_forms.isEmpty())
            e.msgstr = e.plural_forms.first();
    return entries;
}

int declared_plural_count(const QString& header)
{
    // The header is the unescaped msgstr of the empty msgid, one field per line; with
    // "Plural-Forms: nplurals=3; plural=..." this returns 3.
    static const QRegularExpression pattern(QStringLiteral("(?:^|\\n)Plural-Forms:[^\\n]*\\bnplurals\\s*=\\s*(\\d+)"));
    const QRegularExpressionMatch m = pattern.match(header);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QStringList placeholders(const QString& text)
{
    // Matches {count} or {n:.1f} but not {} or {1}, as a name starts with a letter or underscore;
    // sorting makes "a {x} b {y}" and "{y} then {x}" compare equal.
    static const QRegularExpression pattern(QStringLiteral("\\{[A-Za-z_][A-Za-z0-9_]*(?::[^{}]*)?\\}"));
    QStringList found;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

} // namespace clavora::test
