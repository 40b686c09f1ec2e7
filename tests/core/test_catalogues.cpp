// The shipped interface catalogues: the template matches the sources, every language translates
// every text with its placeholders intact, and the compiled files say what the sources say.
#include "core/i18n.h"
#include "po_file.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <map>

using namespace clavora;
using clavora::test::declared_plural_count;
using clavora::test::PoEntry;
using clavora::test::placeholders;
using clavora::test::read_po;

namespace {

// Both paths are fixed at compile time. Committed catalogues and the template are read from the
// source tree; the extracted template and the compiled .mo files are read from the build tree.
const QString SOURCE_DIR = QStringLiteral(CLAVORA_SOURCE_DIR);
const QString BUILD_DIR = QStringLiteral(CLAVORA_BUILD_DIR);

// The message ids of a template or catalogue, header left out.
QSet<QString> message_ids(const std::vector<PoEntry>& entries)
{
    // Entries with an empty msgid, such as the header, are skipped, and a repeated msgid counts
    // once. Two catalogues therefore compare by which texts they hold, not by order or count.
    QSet<QString> ids;
    for (const PoEntry& e : entries)
        if (!e.msgid.isEmpty())
            ids.insert(e.msgid);
    return ids;
}

// Takes the set by value so it can sort a copy, which keeps failure messages in a stable order.
// Each id goes on its own indented, quoted line, with a newline written as \n so a multi-line text
// stays on one line.
QString listed(QSet<QString> ids)
{
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    for (QString& id : sorted)
        id = QStringLiteral("  \"%1\"").arg(id.replace(u'\n', QLatin1String("\\n")));
    return sorted.join(u'\n');
}

// What is wrong with one translation; empty when nothing is. `forms` is the number of plural
// forms the catalogue declares.
QString fault(const PoEntry& e, int forms = 2)
{
    // Checks run in a fixed order and only the first fault is reported: fuzzy, then a plural whose
    // form count differs from the header's, then each form for being empty, then for its
    // placeholders. For example, a plural with one form in a two-form catalogue gives "1 plural
    // forms where the header declares 2" before its forms are looked at.
    if (e.fuzzy)
        return QStringLiteral("fuzzy");
    const QStringList texts = e.is_plural() ? e.plural_forms : QStringList{e.msgstr};
    if (e.is_plural() && texts.size() != forms)
        return QStringLiteral("%1 plural forms where the header declares %2").arg(texts.size()).arg(forms);
    // Every form is filled in afterwards with the same values, so each keeps every placeholder.
    const QStringList want = placeholders(e.is_plural() ? e.msgid_plural : e.msgid);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Only plural forms carry a "form i: " prefix, so a singular entry reads simply
        // "untranslated".
        const QString form = e.is_plural() ? QStringLiteral("form %1: ").arg(i) : QString();
        if (texts[i].isEmpty())
            return form + QStringLiteral("untranslated");
        const QStringList got = placeholders(texts[i]);
        // This is whole-list equality. The rows in placeholder_check_data expect a moved
        // placeholder to pass and a repeated, renamed or reformatted one to fail.
        if (want != got)
            return form + QStringLiteral("placeholders %1 became %2").arg(want.join(u' '), got.join(u' '));
    }
    return {};
}

// A plural is untranslated only when every form is empty. One with some forms filled is not, so
// fault() still reports its empty form.
bool untranslated(const PoEntry& e)
{
    if (!e.is_plural())
        return e.msgstr.isEmpty();
    return std::all_of(e.plural_forms.cbegin(), e.plural_forms.cend(), [](const QString& f) { return f.isEmpty(); });
}

// French words that the sources sometimes carry without their accents. A French text holding one
// must be corrected in the French catalogue, since the sources show it as it is otherwise.
QStringList unaccented_words(const QString& text)
{
    // Built once and reused across calls. It is case-insensitive, so "Selectionnez" is found, and
    // m.captured() returns the word as written in the text.
    static const QRegularExpression pattern(
        QStringLiteral("\\b(?:deja|donnees?|creer|cree|crees|creee|reussie?|enregistree?|generer|genere|defaut|etre|"
                       "supprimee?|separee?s?|selection|selectionner|selectionnez|precision|gerez|effacees?|"
                       "parametres?|reglages?|echec|terminee?|resultats?|lecons?|systeme|ecran|periode|numero|"
                       "categories?|preferences?|reessayer|verifiez|telecharger|modifiee?|protegee?|"
                       "a afficher|a taper|a saisir)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text))
        found << m.captured();
    return found;
}

} // namespace

class TestCatalogues : public QObject {
    Q_OBJECT

private slots:
    // The two sentinel texts confirm that the extraction read the sidebar and the tables before
    // the sets are compared. An empty extraction therefore fails on its own instead of being
    // reported as a stale template, and on a mismatch each direction of the set difference is
    // listed.
    void template_matches_the_sources()
    {
        const QSet<QString> committed = message_ids(read_po(SOURCE_DIR + QStringLiteral("/locale/clavora.pot")));
        const QSet<QString> extracted = message_ids(read_po(BUILD_DIR + QStringLiteral("/locale/clavora.pot")));
        QVERIFY2(extracted.contains(QStringLiteral("Réglages")), "the extraction found the sidebar's texts");
        QVERIFY2(extracted.contains(QStringLiteral("Tortue")), "the extraction found the texts marked in tables");
        QVERIFY2(committed == extracted,
                 qPrintable(QStringLiteral("locale/clavora.pot is stale; run scripts/update_catalogues.sh.\n"
                                           "In the sources only:\n%1\nIn the template only:\n%2")
                                .arg(listed(extracted - committed), listed(committed - extracted))));
    }

    // The check below must see a dropped, renamed or reformatted placeholder, and must not mind
    // one that moved.
    void placeholder_check_data()
    {
        QTest::addColumn<QString>("msgid");
        QTest::addColumn<QString>("msgstr");
        QTest::addColumn<bool>("sound");
        QTest::newRow("moved") << "{count} caractères • Jamais joué" << "Never played • {count} characters" << true;
        QTest::newRow("dropped") << "{count} caractères" << "characters" << false;
        QTest::newRow("renamed") << "Leçon «{name}»" << "Lesson “{nom}”" << false;
        // The format spec is part of the placeholder, so {acc:.1f} and {acc:.0f} do not match.
        QTest::newRow("format changed") << "{acc:.1f}%" << "{acc:.0f}%" << false;
        QTest::newRow("format dropped") << "{acc:.1f}%" << "{acc}%" << false;
        QTest::newRow("doubled") << "{n} session(s)" << "{n} {n} sessions" << false;
        QTest::newRow("none") << "Réglages" << "Settings" << true;
    }
    void placeholder_check()
    {
        QFETCH(QString, msgid);
        QFETCH(QString, msgstr);
        QFETCH(bool, sound);
        // A row is sound when fault() returns an empty string; the entry here carries only msgid
        // and msgstr.
        QCOMPARE(fault(PoEntry{msgid, msgstr}).isEmpty(), sound);
    }

    // Each plural form is checked on its own, and a catalogue gives as many forms as it declares.
    void plural_check_data()
    {
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<int>("declared");
        QTest::addColumn<bool>("sound");
        QTest::newRow("both forms keep the count") << QStringList{"{n} session", "{n} sessions"} << 2 << true;
        QTest::newRow("singular drops the count") << QStringList{"one session", "{n} sessions"} << 2 << false;
        QTest::newRow("plural renames the count") << QStringList{"{n} session", "{count} sessions"} << 2 << false;
        QTest::newRow("second form empty") << QStringList{"{n} session", ""} << 2 << false;
        QTest::newRow("a form missing") << QStringList{"{n} session"} << 2 << false;
        QTest::newRow("three forms where three are declared")
            << QStringList{"{n} sesja", "{n} sesje", "{n} sesji"} << 3 << true;
    }
    void plural_check()
    {
        QFETCH(QStringList, forms);
        QFETCH(int, declared);
        QFETCH(bool, sound);
        // msgstr is given the first form, but for a plural fault() reads plural_forms and
        // msgid_plural. The declared count stands in for the header's, so the one-form row fails
        // on count and the three-form row passes with three declared.
        PoEntry e{QStringLiteral("{n} session"), forms.value(0)};
        e.msgid_plural = QStringLiteral("{n} sessions");
        e.plural_forms = forms;
        QCOMPARE(fault(e, declared).isEmpty(), sound);
    }

    void unaccented_french_is_recognised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("several") << "Le profil par defaut ne peut pas etre supprime."
                                 << QStringList{"defaut", "etre", "supprime"};
        QTest::newRow("capital") << "Selectionnez d'abord un profil." << QStringList{"Selectionnez"};
        QTest::newRow("accented text") << "Le profil par défaut ne peut pas être supprimé." << QStringList{};
        QTest::newRow("word inside another") << "Précision moyenne" << QStringList{};
    }
    void unaccented_french_is_recognised()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        // QCOMPARE on the lists checks order and letter case as well as the words themselves.
        QCOMPARE(unaccented_words(text), words);
    }

    void every_language_translates_every_text_data()
    {
        QTest::addColumn<QString>("code");
        // One row per entry of LANGUAGES, named by its code. The later per-language tests reuse
        // this function so that they cover the same languages.
        for (const LanguageText& language : LANGUAGES)
            QTest::newRow(language.code) << QString::fromLatin1(language.code);
    }
    // French is the sources' language: its catalogue only corrects texts, so an entry may stay
    // empty there, unless the text lacks its accents.
    void every_language_translates_every_text()
    {
        QFETCH(QString, code);
        const bool source_language = code == QLatin1String("fr");
        const QString po = SOURCE_DIR + QStringLiteral("/locale/%1.po").arg(code);
        // Checked first so that a failure names the absent file.
        QVERIFY2(QFileInfo::exists(po), qPrintable(po + QStringLiteral(" is missing")));
        const std::vector<PoEntry> entries = read_po(po);
        const std::vector<PoEntry> template_entries = read_po(SOURCE_DIR + QStringLiteral("/locale/clavora.pot"));
        const QSet<QString> wanted = message_ids(template_entries);
        const QSet<QString> present = message_ids(entries);
        // Both directions are checked: a text the catalogue lacks and a text the template no
        // longer has are each listed.
        QVERIFY2((wanted - present).isEmpty(), qPrintable(QStringLiteral("missing:\n") + listed(wanted - present)));
        QVERIFY2((present - wanted).isEmpty(),
                 qPrintable(QStringLiteral("not in the template (run scripts/update_catalogues.sh):\n")
                            + listed(present - wanted)));

        // The header must be the first entry, with an empty msgid; its msgstr carries the metadata
        // checked next.
        QVERIFY(!entries.empty() && entries.front().msgid.isEmpty());
        const PoEntry& header = entries.front();
        QVERIFY2(!header.fuzzy, "the header is marked fuzzy");
        QVERIFY2(header.msgstr.contains(QStringLiteral("charset=UTF-8")), "the header declares UTF-8");
        QVERIFY2(header.msgstr.contains(QStringLiteral("Language: ") + code), "the header names the language");
        // The plural-form count is read from the header and must be positive. fault() compares
        // each plural's number of forms against it.
        const int forms = declared_plural_count(header.msgstr);
        QVERIFY2(forms > 0, "the header declares the plural forms");

        QStringList faults;
        // All faults are collected before failing, each prefixed with the file and the entry's
        // line. In French, an untranslated entry that is not fuzzy is skipped unless its source
        // texts hold an unaccented word; a fuzzy or filled French entry goes through fault() like
        // any other language.
        for (const PoEntry& e : entries) {
            if (e.msgid.isEmpty())
                continue;
            const QString where = QStringLiteral("%1:%2: ").arg(po).arg(e.line);
            if (source_language && !e.fuzzy && untranslated(e)) {
                const QStringList words = unaccented_words(e.msgid) + unaccented_words(e.msgid_plural);
                if (!words.isEmpty())
                    faults << where + QStringLiteral("shown without accents: ") + words.join(QStringLiteral(", "));
                continue;
            }
            if (const QString f = fault(e, forms); !f.isEmpty())
                faults << where + f;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The exercise appearance dialog goes by one name in every language: the settings section,
    // its button and the dialog's own title.
    void appearance_dialog_has_one_name_data() { every_language_translates_every_text_data(); }
    void appearance_dialog_has_one_name()
    {
        QFETCH(QString, code);
        // The built .mo is read through the program's Catalogue. The button text must be the
        // section name followed by a single ellipsis character, and the dialog title must be the
        // section name itself.
        const Catalogue catalogue(QStringList{BUILD_DIR + QStringLiteral("/locale/%1/LC_MESSAGES/clavora.mo").arg(code)});
        const QString section = catalogue.translate(QStringLiteral("Apparence de l'exercice"));
        QCOMPARE(catalogue.translate(QStringLiteral("Couleurs et police de l'exercice…")), section + QStringLiteral("…"));
        QCOMPARE(catalogue.translate(QStringLiteral("Configuration de l'exercice")), section);
    }

    // A profile or lesson name is quoted the same way in every text of a language.
    void names_are_quoted_one_way_data() { every_language_translates_every_text_data(); }
    void names_are_quoted_one_way()
    {
        QFETCH(QString, code);
        QSet<QString> quotes;
        // For every text a user sees, collects the characters just before and after {name}: the
        // translated forms, or the source texts when the entry is untranslated. Exactly one pair
        // must turn up, so a language with no quoted name fails as well as one with two styles.
        for (const PoEntry& e : read_po(SOURCE_DIR + QStringLiteral("/locale/%1.po").arg(code))) {
            if (e.msgid.isEmpty())
                continue;
            QStringList shown = e.is_plural() ? e.plural_forms : QStringList{e.msgstr};
            if (untranslated(e))
                shown = {e.msgid, e.msgid_plural};
            for (const QString& text : shown) {
                // {name} is six characters long, so at + 6 is the index just past it. In "Leçon
                // «{name}»", at is 7, index 6 holds « and index 13 holds », giving "«…»". A {name}
                // at the very start or end gives no pair, and the -1 for an absent one fails at >
                // 0.
                const qsizetype at = text.indexOf(QStringLiteral("{name}"));
                if (at > 0 && at + 6 < text.size())
                    quotes.insert(text.mid(at - 1, 1) + QStringLiteral("…") + text.mid(at + 6, 1));
            }
        }
        QVERIFY2(quotes.size() == 1, qPrintable(QStringList(quotes.begin(), quotes.end()).join(u' ')));
    }

    // The build's compiled file gives back what the catalogue source says, through the program's
    // own reader.
    void compiled_catalogue_reads_back_data() { every_language_translates_every_text_data(); }
    void compiled_catalogue_reads_back()
    {
        QFETCH(QString, code);
        const QString mo = BUILD_DIR + QStringLiteral("/locale/%1/LC_MESSAGES/clavora.mo").arg(code);
        // A missing .mo is reported by its path rather than as every text reading back wrong.
        QVERIFY2(QFileInfo::exists(mo), qPrintable(mo + QStringLiteral(" was not built")));
        const Catalogue catalogue(QStringList{mo});
        QStringList wrong;
        for (const PoEntry& e : read_po(SOURCE_DIR + QStringLiteral("/locale/%1.po").arg(code))) {
            if (e.msgid.isEmpty())
                continue;
            // An entry left empty gives the source text back.
            if (!e.is_plural()) {
                if (catalogue.translate(e.msgid) != (e.msgstr.isEmpty() ? e.msgid : e.msgstr))
                    wrong << e.msgid;
                continue;
            }
            // Every catalogue here has two forms: one for 1, the other for 5.
            const bool empty = untranslated(e);
            if (catalogue.translate_plural(e.msgid, e.msgid_plural, 1) != (empty ? e.msgid : e.plural_forms.first())
                || catalogue.translate_plural(e.msgid, e.msgid_plural, 5)
                       != (empty ? e.msgid_plural : e.plural_forms.last()))
                wrong << e.msgid;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestCatalogues)
#include "test_catalogues.moc"
