// The shipped interface catalogues: the template matches the sources, every language translates
// every text with its placeholders intact, and the compiled files say what the sources say.
#include "core/i18n.h"
#include "po_file.h"

#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <map>

using namespace clavora;
using clavora::test::PoEntry;
using clavora::test::placeholders;
using clavora::test::read_po;

namespace {

const QString SOURCE_DIR = QStringLiteral(CLAVORA_SOURCE_DIR);
const QString BUILD_DIR = QStringLiteral(CLAVORA_BUILD_DIR);

// The message ids of a template or catalogue, header left out.
QSet<QString> message_ids(const std::vector<PoEntry>& entries)
{
    QSet<QString> ids;
    for (const PoEntry& e : entries)
        if (!e.msgid.isEmpty())
            ids.insert(e.msgid);
    return ids;
}

QString listed(QSet<QString> ids)
{
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    for (QString& id : sorted)
        id = QStringLiteral("  \"%1\"").arg(id.replace(u'\n', QLatin1String("\\n")));
    return sorted.join(u'\n');
}

// What is wrong with one translation; empty when nothing is.
QString fault(const PoEntry& e)
{
    if (e.fuzzy)
        return QStringLiteral("fuzzy");
    if (e.msgstr.isEmpty())
        return QStringLiteral("untranslated");
    const QStringList want = placeholders(e.msgid);
    const QStringList got = placeholders(e.msgstr);
    if (want != got)
        return QStringLiteral("placeholders %1 became %2").arg(want.join(u' '), got.join(u' '));
    return {};
}

} // namespace

class TestCatalogues : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(fault(PoEntry{msgid, msgstr}).isEmpty(), sound);
    }

    void every_language_translates_every_text_data()
    {
        QTest::addColumn<QString>("code");
        for (const LanguageText& language : LANGUAGES)
            if (QLatin1String(language.code) != QLatin1String("fr"))
                QTest::newRow(language.code) << QString::fromLatin1(language.code);
    }
    void every_language_translates_every_text()
    {
        QFETCH(QString, code);
        const QString po = SOURCE_DIR + QStringLiteral("/locale/%1.po").arg(code);
        QVERIFY2(QFileInfo::exists(po), qPrintable(po + QStringLiteral(" is missing")));
        const std::vector<PoEntry> entries = read_po(po);
        const QSet<QString> wanted = message_ids(read_po(SOURCE_DIR + QStringLiteral("/locale/clavora.pot")));
        const QSet<QString> present = message_ids(entries);
        QVERIFY2((wanted - present).isEmpty(), qPrintable(QStringLiteral("missing:\n") + listed(wanted - present)));
        QVERIFY2((present - wanted).isEmpty(),
                 qPrintable(QStringLiteral("not in the template (run scripts/update_catalogues.sh):\n")
                            + listed(present - wanted)));

        QStringList faults;
        for (const PoEntry& e : entries) {
            if (e.msgid.isEmpty()) {
                QVERIFY2(!e.fuzzy, "the header is marked fuzzy");
                QVERIFY2(e.msgstr.contains(QStringLiteral("charset=UTF-8")), "the header declares UTF-8");
                QVERIFY2(e.msgstr.contains(QStringLiteral("Language: ") + code), "the header names the language");
                continue;
            }
            if (const QString f = fault(e); !f.isEmpty())
                faults << QStringLiteral("%1:%2: %3").arg(po).arg(e.line).arg(f);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The build's compiled file gives back what the catalogue source says, through the program's
    // own reader.
    void compiled_catalogue_reads_back_data() { every_language_translates_every_text_data(); }
    void compiled_catalogue_reads_back()
    {
        QFETCH(QString, code);
        const QString mo = BUILD_DIR + QStringLiteral("/locale/%1/LC_MESSAGES/clavora.mo").arg(code);
        QVERIFY2(QFileInfo::exists(mo), qPrintable(mo + QStringLiteral(" was not built")));
        const Catalogue catalogue(QStringList{mo});
        QStringList wrong;
        for (const PoEntry& e : read_po(SOURCE_DIR + QStringLiteral("/locale/%1.po").arg(code)))
            if (!e.msgid.isEmpty() && catalogue.translate(e.msgid) != e.msgstr)
                wrong << e.msgid;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestCatalogues)
#include "test_catalogues.moc"
