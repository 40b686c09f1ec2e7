/*
 * Tests language detection from the environment, the catalogue chains that set_language installs,
 * the _ and _n lookups, the toolkit dialog language, the locale folder lookup, and how malformed
 * .mo files are handled. init gives each test a cleared environment, the C message locale and the
 * test catalogue folder; cleanup restores the saved variables and installs "xx" so no catalogue
 * carries over. Small helpers read and write the 32-bit little-endian words of a .mo file and
 * build whole catalogues, so damage can be placed at exact offsets of the header (magic, revision,
 * message count, table offsets, hash size and offset). Catalogue chains are checked as the folder
 * names of the files they load.
 */
#include "core/i18n.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <clocale>
#include <cstring>

using namespace clavora;
using clavora::test::read_file;
using clavora::test::write_file;

namespace {

// The variables the tests set and init saves; clearing all four keeps one row's values from
// leaking into the next.
constexpr std::array<const char*, 4> VARIABLES = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets "NAME=value" assignments; the variables not named are unset.
void set_environment(const QStringList& assignments)
{
    // Unset first, so a row gets exactly the variables it lists.
    for (const char* name : VARIABLES)
        qunsetenv(name);
    for (const QString& assignment : assignments) {
        // Split at the first '=', so a value holding '=' stays whole; the name is Latin-1, the
        // value UTF-8.
        const qsizetype eq = assignment.indexOf(u'=');
        qputenv(assignment.left(eq).toLatin1().constData(), assignment.mid(eq + 1).toUtf8());
    }
}

QString compiled(const QString& code)
{
    // For "it" this is <test locale dir>/it/LC_MESSAGES/clavora.mo.
    return QStringLiteral(CLAVORA_TEST_LOCALE_DIR "/") + code + QStringLiteral("/LC_MESSAGES/clavora.mo");
}

// Puts a catalogue file under <root>/<form>/LC_MESSAGES.
void place(const QString& root, const QString& form, const QByteArray& bytes)
{
    // QVERIFY inside a void helper only leaves the helper, but the failure is still recorded for
    // the test.
    QVERIFY(write_file(root + u'/' + form + QStringLiteral("/LC_MESSAGES/clavora.mo"), bytes));
}

// The catalogue files of a chain as language folder names ("de_CH", "de").
QStringList forms_of(const Catalogue& catalogue, const QString& root)
{
    QStringList forms;
    for (const QString& file : catalogue.files())
        forms << QDir(root).relativeFilePath(file).section(u'/', 0, 0);
    return forms;
}

// A 32-bit word of a little-endian .mo file; msgfmt writes the machine's order, little on ours.
quint32 word_at(const QByteArray& bytes, qsizetype at)
{
    // A slice cut short by the end of the array is padded with NULs, so the read never runs past
    // the data: at size − 2 gives two bytes and two zeros.
    return qFromLittleEndian<quint32>(bytes.mid(at, 4).leftJustified(4, '\0').constData());
}

void put_word(QByteArray& bytes, qsizetype at, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    // Overwrites the four bytes at `at` in place.
    bytes.replace(at, 4, le, 4);
}

// A little-endian catalogue laid out as msgfmt lays it out (header, both tables, an empty hash
// table of `hash_size` slots, then the strings), with the messages sorted as gettext wants them.
QByteArray make_mo(QList<std::pair<QByteArray, QByteArray>> messages, quint32 hash_size = 0)
{
    // Sorted by original bytes, so the empty original, the header, comes first.
    std::sort(messages.begin(), messages.end());
    const auto count = quint32(messages.size());
    // The header is seven words (28 bytes) and each table entry two words, length then offset.
    // With 3 messages and 2 hash slots: originals at 28, translations at 52, hash table at 76,
    // strings at 84.
    const quint32 originals = 28, translations = originals + 8 * count;
    const quint32 hash_offset = translations + 8 * count;
    const quint32 strings = hash_offset + 4 * hash_size;
    // Zero-filled, so every hash slot starts empty and the revision word is 0.
    QByteArray mo(strings, '\0');
    put_word(mo, 0, 0x950412de);
    put_word(mo, 8, count);
    put_word(mo, 12, originals);
    put_word(mo, 16, translations);
    put_word(mo, 20, hash_size);
    put_word(mo, 24, hash_offset);
    QByteArray pool;
    // The pool holds all originals, then all translations, right after the fixed part, so each
    // offset is strings plus the pool size so far.
    for (const bool translated : {false, true}) {
        for (quint32 i = 0; i < count; ++i) {
            const QByteArray& text = translated ? messages[i].second : messages[i].first;
            const quint32 entry = (translated ? translations : originals) + 8 * i;
            // The length leaves out the NUL that is appended to the pool below.
            put_word(mo, entry, quint32(text.size()));
            put_word(mo, entry + 4, strings + quint32(pool.size()));
            pool += text + '\0';
        }
    }
    return mo + pool;
}

// The translation of the empty message; it declares UTF-8.
const QByteArray MO_HEADER = "Content-Type: text/plain; charset=UTF-8\n";

} // namespace

class TestI18n : public QObject {
    Q_OBJECT

    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved_;

private slots:
    // Runs before each test function. std::optional tells an unset variable from one set to an
    // empty value, so cleanup can put back either.
    void init()
    {
        saved_.clear();
        for (const char* name : VARIABLES)
            saved_.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                  : std::nullopt});
        set_environment({});
        // Tests of the process locale expect no language there.
        std::setlocale(LC_MESSAGES, "C");
        // Every test starts on the test catalogues unless it points elsewhere.
        set_locale_dir(QStringLiteral(CLAVORA_TEST_LOCALE_DIR));
    }
    void cleanup()
    {
        // Each variable goes back as it was before the test, unset ones unset again.
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
        // An empty folder returns to the default lookup, which locale_folder_is_beside_the_program
        // checks.
        set_locale_dir(QString());
        set_language(QStringLiteral("xx"));  // nothing installed: the next test starts in French
    }

    // The rows set the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG; the code is the lower-cased part
    // before '_' or '.'.
    void detects_system_language_code_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LANG with country and codeset") << QStringList{"LANG=fr_FR.UTF-8"} << "fr";
        QTest::newRow("LANGUAGE list") << QStringList{"LANGUAGE=de:en", "LANG=fr_FR"} << "de";
        // Detection is not limited to the languages with catalogues.
        QTest::newRow("language outside the nine") << QStringList{"LANG=pt_BR"} << "pt";
        QTest::newRow("C with codeset") << QStringList{"LANG=C.UTF-8"} << "c";
        // The answer is "nl", not "it": an empty first piece of LANGUAGE moves on to the next
        // variable, not to the next piece of the list.
        QTest::newRow("empty first piece moves on")
            << QStringList{"LANGUAGE=:it", "LC_MESSAGES=nl_NL", "LANG=es_ES.UTF-8"} << "nl";
        QTest::newRow("empty variable is skipped") << QStringList{"LANGUAGE=", "LC_ALL=lb_LU"} << "lb";
        QTest::newRow("LC_ALL before LC_MESSAGES and LANG")
            << QStringList{"LC_ALL=co_FR", "LC_MESSAGES=de_DE", "LANG=it_IT"} << "co";
        QTest::newRow("LC_MESSAGES before LANG") << QStringList{"LC_MESSAGES=oc_FR", "LANG=it_IT"} << "oc";
        QTest::newRow("lower-cased") << QStringList{"LANG=DE_de"} << "de";
        QTest::newRow("codeset without country") << QStringList{"LANG=es.UTF-8"} << "es";
        // Nothing set and the C message locale from init give English.
        QTest::newRow("nothing set, C process locale") << QStringList{} << "en";
    }
    void detects_system_language_code()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, expected);
        set_environment(environment);
        QCOMPARE(_detect_system_lang_code(), expected);
    }

    void process_locale_without_language_gives_english()
    {
        // setlocale returns null when the machine lacks this locale.
        if (!std::setlocale(LC_MESSAGES, "C.UTF-8"))
            QSKIP("no C.UTF-8 locale on this machine");
        QCOMPARE(_detect_system_lang_code(), QStringLiteral("en"));
        QCOMPARE(system_language_label(), QStringLiteral("System language"));
    }

    // The label of the "system" choice is written in the detected language; a language without one
    // (pt) and an empty environment fall back on English.
    void system_label_follows_detected_language_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("label");
        QTest::newRow("German") << QStringList{"LANG=de_DE.UTF-8"} << "Systemsprache";
        QTest::newRow("Occitan") << QStringList{"LANGUAGE=oc"} << "Lenga del sistèma";
        QTest::newRow("Luxembourgish") << QStringList{"LANG=lb_LU.UTF-8"} << "Systemsprooch";
        QTest::newRow("French") << QStringList{"LC_ALL=fr_CA"} << "Langue système";
        QTest::newRow("outside the nine") << QStringList{"LANG=pt_BR"} << "System language";
        QTest::newRow("nothing set") << QStringList{} << "System language";
    }
    void system_label_follows_detected_language()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, label);
        set_environment(environment);
        QCOMPARE(system_language_label(), label);
        // available_languages puts the "system" entry first, carrying this label.
        QCOMPARE(available_languages().first(), std::make_pair(QStringLiteral("system"), label));
    }

    // Languages with no toolkit translation read a neighbour's: Luxembourgish German, Occitan and
    // Corsican French. An empty code counts as "system".
    void toolkit_language_goes_with_the_interface_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("toolkit");
        QTest::newRow("German") << "de" << QStringList{"LANG=fr_FR.UTF-8"} << "de";
        QTest::newRow("English") << "en" << QStringList{} << "en";
        QTest::newRow("Luxembourgish reads German") << "lb" << QStringList{} << "de";
        QTest::newRow("Occitan reads French") << "oc" << QStringList{} << "fr";
        QTest::newRow("Corsican reads French") << "co" << QStringList{} << "fr";
        QTest::newRow("system, Italian") << "system" << QStringList{"LANG=it_IT.UTF-8"} << "it";
        QTest::newRow("empty is system") << "" << QStringList{"LANGUAGE=lb"} << "de";
        // No catalogue for Portuguese: the interface is French, its dialogs too.
        QTest::newRow("system outside the nine") << "system" << QStringList{"LANG=pt_BR"} << "fr";
    }
    void toolkit_language_goes_with_the_interface()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, environment);
        QFETCH(QString, toolkit);
        set_environment(environment);
        QCOMPARE(toolkit_language(code), toolkit);
    }

    // LANG is German, so the system entry reads "Systemsprache"; it stays first and the rest
    // follow their native names.
    void choices_are_ordered_by_native_name()
    {
        set_environment({"LANG=de_DE.UTF-8"});
        const auto choices = available_languages();
        QStringList codes, names;
        for (const auto& [code, name] : choices) {
            codes << code;
            names << name;
        }
        QCOMPARE(codes, (QStringList{"system", "co", "de", "en", "es", "fr", "it", "lb", "nl", "oc"}));
        QCOMPARE(names, (QStringList{"Systemsprache", "Corsu", "Deutsch", "English", "Español",
                                     "Français", "Italiano", "Lëtzebuergesch", "Nederlands",
                                     "Occitan"}));
    }

    // Columns: the code given, the environment, what current_language reports, the catalogue
    // folders loaded in lookup order, and the translations of two test messages. French ends each
    // chain.
    void installs_catalogue_chain_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QString>("bonjour");
        QTest::addColumn<QString>("lecons");

        QTest::newRow("German") << "de" << QStringList{} << "de" << QStringList{"de", "fr"} << "Hallo"
                                << "Lektionen";
        // de_CH is tried first: "Bonjour" comes from it as "Grüezi", while "Leçons", absent there,
        // falls through to de as "Lektionen".
        QTest::newRow("system, LANG with country falls back to the language")
            << "system" << QStringList{"LANG=de_CH.UTF-8"} << "system"
            << QStringList{"de_CH", "de", "fr"} << "Grüezi" << "Lektionen";
        QTest::newRow("system, LANGUAGE list chains every language")
            << "system" << QStringList{"LANGUAGE=it:de", "LANG=fr_FR.UTF-8"} << "system"
            << QStringList{"it", "de", "fr"} << "Ciao" << "Lezioni";
        // "C" in the list stops it, so "it" after it is never tried.
        QTest::newRow("system, C ends the list")
            << "system" << QStringList{"LANGUAGE=de_CH:C:it"} << "system"
            << QStringList{"de_CH", "de", "fr"} << "Grüezi" << "Lektionen";
        QTest::newRow("system, empty LANGUAGE is skipped")
            << "system" << QStringList{"LANGUAGE=", "LC_ALL=it_IT"} << "system"
            << QStringList{"it", "fr"} << "Ciao" << "Lezioni";
        QTest::newRow("system, LC_MESSAGES before LANG")
            << "system" << QStringList{"LC_MESSAGES=it_IT.UTF-8", "LANG=de_DE"} << "system"
            << QStringList{"it", "fr"} << "Ciao" << "Lezioni";
        // The French catalogue backs every chain: where French shows, it is the corrected French.
        QTest::newRow("system, nothing set") << "system" << QStringList{} << "system"
                                             << QStringList{"fr"} << "Salut" << "Leçons";
        QTest::newRow("empty code counts as system")
            << "" << QStringList{"LANG=it_IT.UTF-8"} << "system" << QStringList{"it", "fr"} << "Ciao"
            << "Lezioni";
        // No English catalogue: the environment is ignored and only French is loaded, so the
        // French catalogue's texts show.
        QTest::newRow("English without catalogue shows French")
            << "en" << QStringList{"LANG=de_DE"} << "en" << QStringList{"fr"} << "Salut" << "Leçons";
        QTest::newRow("French catalogue may change a text")
            << "fr" << QStringList{} << "fr" << QStringList{"fr"} << "Salut" << "Leçons";
        // An unknown code is still reported as installed, over French alone.
        QTest::newRow("unknown language") << "xx" << QStringList{} << "xx" << QStringList{"fr"}
                                          << "Salut" << "Leçons";
        QTest::newRow("explicit code ignores the environment")
            << "it" << QStringList{"LANGUAGE=de"} << "it" << QStringList{"it", "fr"} << "Ciao" << "Lezioni";
    }
    void installs_catalogue_chain()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, environment);
        QFETCH(QString, installed);
        QFETCH(QStringList, chain);
        QFETCH(QString, bonjour);
        QFETCH(QString, lecons);
        set_environment(environment);

        // set_language returns a handle to the installed chain; QVERIFY checks that it is not
        // null.
        const auto catalogue = set_language(code);
        QVERIFY(catalogue);
        QCOMPARE(current_language(), installed);
        QCOMPARE(forms_of(*catalogue, QStringLiteral(CLAVORA_TEST_LOCALE_DIR)), chain);
        QCOMPARE(_(QStringLiteral("Bonjour")), bonjour);
        QCOMPARE(_(QStringLiteral("Leçons")), lecons);
        // A text in no catalogue comes back unchanged.
        QCOMPARE(_(QStringLiteral("Texte sans traduction")), QStringLiteral("Texte sans traduction"));
    }

    // A text that counts takes the form the language uses for the count, from the shipped
    // catalogues; French says "0 essai", English "0 attempts". Without any catalogue the French
    // source follows the French rule.
    void counted_text_takes_the_form_of_the_count_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale_dir");
        QTest::addColumn<QStringList>("endings");  // for 0, 1, 2 and 5 attempts
        // The catalogues built with the program, not the test ones.
        const QString shipped = QStringLiteral(CLAVORA_BUILD_DIR "/locale");
        QTest::newRow("French") << "fr" << shipped << QStringList{"0 essai", "1 essai", "2 essais", "5 essais"};
        QTest::newRow("French, no catalogue at all")
            << "fr" << QStringLiteral(CLAVORA_TEST_LOCALE_DIR "/does-not-exist")
            << QStringList{"0 essai", "1 essai", "2 essais", "5 essais"};
        QTest::newRow("English") << "en" << shipped
                                 << QStringList{"0 attempts", "1 attempt", "2 attempts", "5 attempts"};
        QTest::newRow("German") << "de" << shipped
                                << QStringList{"0 Versuche", "1 Versuch", "2 Versuche", "5 Versuche"};
        QTest::newRow("Occitan counts like French")
            << "oc" << shipped << QStringList{"0 temptativa", "1 temptativa", "2 temptativas", "5 temptativas"};
        QTest::newRow("Italian") << "it" << shipped
                                 << QStringList{"0 tentativi", "1 tentativo", "2 tentativi", "5 tentativi"};
    }
    void counted_text_takes_the_form_of_the_count()
    {
        QFETCH(QString, code);
        QFETCH(QString, locale_dir);
        QFETCH(QStringList, endings);
        set_locale_dir(locale_dir);
        set_language(code);
        const QList<int> counts{0, 1, 2, 5};
        for (qsizetype i = 0; i < counts.size(); ++i) {
            // _n picks the form for the count; fill then puts the named values into the braces,
            // "{acc:.1f}" with one decimal.
            const QString shown = fill(_n(QStringLiteral("Meilleur : {cpm} CPM  •  {acc:.1f}%  •  {attempts} essai"),
                                          QStringLiteral("Meilleur : {cpm} CPM  •  {acc:.1f}%  •  {attempts} essais"),
                                          counts[i]),
                                       {{QStringLiteral("cpm"), 200}, {QStringLiteral("acc"), 97.5},
                                        {QStringLiteral("attempts"), counts[i]}});
            // Only the end is compared, since the rest differs by language; the separator ensures
            // the whole last field matches.
            QVERIFY2(shown.endsWith(QStringLiteral("  •  ") + endings[i]), qPrintable(shown));
        }
    }

    // Texts the sources carry without accents read as written French once French is installed,
    // as the interface installs it (the system's language, or the setting).
    void french_catalogue_restores_the_accents_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("French chosen") << "fr" << QStringList{};
        QTest::newRow("system language French") << "system" << QStringList{"LANG=fr_FR.UTF-8"};
        // The interface falls back on French: it is the corrected French.
        QTest::newRow("system language without catalogue") << "system" << QStringList{"LANG=pt_BR.UTF-8"};
        QTest::newRow("system language unset") << "system" << QStringList{};
    }
    void french_catalogue_restores_the_accents()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, environment);
        set_environment(environment);
        // The shipped catalogues, where the French one holds the accented texts.
        set_locale_dir(QStringLiteral(CLAVORA_BUILD_DIR "/locale"));
        set_language(code);
        const QList<std::pair<QString, QString>> texts = {
            {"Creer", "Créer"},
            {"Selectionner", "Sélectionner"},
            {"Gerez les profils pour conserver des statistiques separees par utilisateur.",
             "Gérez les profils pour conserver des statistiques séparées par utilisateur."},
            {"Effacer les donnees", "Effacer les données"},
            {"Export reussi", "Export réussi"},
            {"PDF enregistre :\n{path}", "PDF enregistré :\n{path}"},
            {"Ce profil existe deja.", "Ce profil existe déjà."},
            {"Le profil par defaut ne peut pas etre supprime.", "Le profil par défaut ne peut pas être supprimé."},
            {"Impossible de generer le PDF :\n{error}", "Impossible de générer le PDF :\n{error}"},
            // Already written French stays as it is.
            {"Leçons", "Leçons"},
        };
        for (const auto& [source, written] : texts)
            QCOMPARE(_(source), written);
        // A count of 3 takes the plural form; the braces stay unfilled, and only the accents
        // change.
        const QString figures = _n(
            QStringLiteral("{sessions} session  |  Meilleur CPM : {best_cpm}  |  Precision moy. : {accuracy:.1f}%  |  "
                           "Cree le {created}{active}"),
            QStringLiteral("{sessions} sessions  |  Meilleur CPM : {best_cpm}  |  Precision moy. : {accuracy:.1f}%  |  "
                           "Cree le {created}{active}"),
            3);
        QVERIFY2(figures.startsWith(QStringLiteral("{sessions} sessions  |")), qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral("Précision moy.")) && figures.contains(QStringLiteral("Créé le")),
                 qPrintable(figures));
    }

    void translates_template_before_filling()
    {
        set_language(QStringLiteral("de"));
        // The template is looked up with its placeholder still in it, then filled.
        const QString tmpl = _(QStringLiteral("{count} caractères • Jamais joué"));
        QCOMPARE(tmpl, QStringLiteral("{count} Zeichen • Nie gespielt"));
        QCOMPARE(fill(tmpl, {{"count", "12"}}), QStringLiteral("12 Zeichen • Nie gespielt"));
        // The empty id is the catalogue's header; an empty label must stay empty.
        QCOMPARE(_(QString()), QString());
    }

    void new_language_replaces_the_old_one()
    {
        // The handle is kept across the next set_language.
        const auto german = set_language(QStringLiteral("de"));
        QCOMPARE(_(QStringLiteral("Bonjour")), QStringLiteral("Hallo"));
        set_language(QStringLiteral("en"));
        // This text is only in the German catalogue, so once English is installed it shows as
        // written.
        QCOMPARE(_(QStringLiteral("Seulement en allemand")), QStringLiteral("Seulement en allemand"));
        // A catalogue handed out earlier stays usable on its own.
        QCOMPARE(german->translate(QStringLiteral("Seulement en allemand")),
                 QStringLiteral("Nur auf Deutsch"));
    }

    void tries_most_specific_form_first()
    {
        QTemporaryDir root;
        // The same Italian bytes go under every form; only which files are loaded matters here.
        const QByteArray mo = read_file(compiled(QStringLiteral("it")));
        QVERIFY(!mo.isEmpty());
        // Expected order: the modifier is kept longest, the codeset dropped before the country,
        // down to the bare language.
        const QStringList forms = {"sr_RS.UTF-8@latin", "sr_RS@latin", "sr.UTF-8@latin", "sr@latin",
                                   "sr_RS.UTF-8", "sr_RS", "sr.UTF-8", "sr"};
        for (const QString& form : forms)
            place(root.path(), form, mo);
        place(root.path(), QStringLiteral("sr_ME"), mo);  // another country: never tried
        set_locale_dir(root.path());
        set_environment({"LANG=sr_RS.UTF-8@latin"});
        QCOMPARE(forms_of(*set_language(QStringLiteral("system")), root.path()), forms);

        // LANGUAGE entries give their own forms: sr_RS yields sr_RS and sr, and the following sr
        // adds nothing new. LANG is not read, and no fr folder exists under this root.
        set_environment({"LANGUAGE=sr_RS:sr", "LANG=de_DE"});
        QCOMPARE(forms_of(*set_language(QStringLiteral("system")), root.path()),
                 (QStringList{"sr_RS", "sr"}));
    }

    // Each row is a broken de_CH catalogue; the test expects the whole chain empty although a
    // valid de catalogue sits beside it.
    void damaged_catalogue_leaves_french_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = read_file(compiled(QStringLiteral("de_CH")));
        QTest::newRow("not a catalogue") << QByteArray("this is no catalogue at all, really");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut in half") << good.left(good.size() / 2);
        QByteArray pointing_out = good;
        // The first original string's offset, moved past the end of the file.
        put_word(pointing_out, word_at(good, 12) + 4, quint32(good.size() + 100));
        QTest::newRow("string outside the file") << pointing_out;
        // Only when the file has a hash table (word 20 is its size); its first slot is set to
        // 1000.
        if (word_at(good, 20) > 0) {
            QByteArray bad_hash = good;
            put_word(bad_hash, word_at(good, 24), 1000);
            QTest::newRow("hash entry beyond the strings") << bad_hash;
        }
        // Just the 28-byte header, with every table outside the file.
        QTest::newRow("header only") << good.left(28);
        QByteArray far_translations = good;
        // The translation table now starts 4 bytes before the end, so its 8-byte entries run past
        // it.
        put_word(far_translations, 16, quint32(good.size()) - 4);
        QTest::newRow("translation table past the end") << far_translations;
        QByteArray many = good;
        // 0x20000000 entries of 8 bytes is 2^32 bytes, a table size that wraps to zero in 32-bit
        // arithmetic.
        put_word(many, 8, 0x20000000);
        QTest::newRow("more messages than the file holds") << many;
        QByteArray unterminated = good;
        // The last original string loses the NUL after it.
        const quint32 last = word_at(good, 8) - 1;
        // The last original entry gives length and offset; the byte at offset + length is its NUL,
        // replaced by 'x'.
        unterminated[word_at(good, word_at(good, 12) + 8 * last + 4) + word_at(good, word_at(good, 12) + 8 * last)] = 'x';
        QTest::newRow("string without its NUL") << unterminated;
        QByteArray revision = good;
        // The major revision is the upper 16 bits of word 4; this sets it to 2.
        put_word(revision, 4, 0x00020000);
        QTest::newRow("unknown major revision") << revision;
        // Found by fuzzing: no message, and a translation table whose first string has no NUL.
        const QByteArray found = read_file(QStringLiteral(CLAVORA_TEST_DATA_DIR "/fuzz/catalogue/no_messages_header_past_end.mo"));
        QVERIFY(!found.isEmpty());
        QTest::newRow("no message, header read past the end") << found;
        // No messages at all, not even the header.
        QTest::newRow("no message") << make_mo({});
        QByteArray far_hash = make_mo({{"", MO_HEADER}, {"Leçons", "Lektionen"}}, 3);
        // The three slots exist, but the size word now claims 1000, a table of 4000 bytes past the
        // end.
        put_word(far_hash, 20, 1000);
        QTest::newRow("hash table past the end") << far_hash;
    }
    void damaged_catalogue_leaves_french()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir root;
        place(root.path(), QStringLiteral("de_CH"), bytes);
        place(root.path(), QStringLiteral("de"), read_file(compiled(QStringLiteral("de"))));
        set_locale_dir(root.path());
        set_environment({"LANG=de_CH.UTF-8"});

        const auto catalogue = set_language(QStringLiteral("system"));
        QVERIFY(catalogue->empty());
        QCOMPARE(current_language(), QStringLiteral("system"));
        QCOMPARE(_(QStringLiteral("Leçons")), QStringLiteral("Leçons"));
    }

    // Catalogues that made the translation library divide by zero, overflow its stack or miss
    // every message: they are loaded safely and translate as they should.
    void catalogue_traps_for_the_library_are_defused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The hash sizes and the nested formula are the traps; the messages are valid, so lookups
        // must still find them.
        const QList<std::pair<QByteArray, QByteArray>> messages = {
            {"", MO_HEADER}, {"Bonjour", "Hallo"}, {"Leçons", "Lektionen"}};
        QTest::newRow("hash table of size 2") << make_mo(messages, 2);
        QTest::newRow("hash table of size 1") << make_mo(messages, 1);
        // 100 000 opening parentheses, n, then as many closing ones.
        const QByteArray deep = "Plural-Forms: nplurals=2; plural=" + QByteArray(100000, '(') + "n"
            + QByteArray(100000, ')') + ";\n";
        QTest::newRow("plural formula nested 100 000 deep")
            << make_mo({{"", MO_HEADER + deep}, {"Bonjour", "Hallo"}, {"Leçons", "Lektionen"}});
    }
    void catalogue_traps_for_the_library_are_defused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir root;
        place(root.path(), QStringLiteral("de"), bytes);
        set_locale_dir(root.path());

        const auto catalogue = set_language(QStringLiteral("de"));
        // Only de is loaded, since no French catalogue sits under this root.
        QCOMPARE(catalogue->files().size(), 1);
        QCOMPARE(_(QStringLiteral("Bonjour")), QStringLiteral("Hallo"));
        QCOMPARE(_(QStringLiteral("Leçons")), QStringLiteral("Lektionen"));
        QCOMPARE(_(QStringLiteral("Absent")), QStringLiteral("Absent"));
        // The file itself is never changed.
        QCOMPARE(read_file(catalogue->files().first()), bytes);
    }

    // Codes and environment entries containing ".." must not load catalogues outside the locale
    // folder.
    void language_names_never_leave_the_locale_folder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("code with a parent step") << "../outside" << QStringList{};
        QTest::newRow("code that is a parent step") << ".." << QStringList{};
        QTest::newRow("environment entry with a parent step")
            << "system" << QStringList{"LANGUAGE=../outside"};
    }
    void language_names_never_leave_the_locale_folder()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, environment);
        QTemporaryDir root;
        const QByteArray mo = read_file(compiled(QStringLiteral("de")));
        // With the locale folder at <root>/locale, "../outside" would reach <root>/outside.
        place(root.path(), QStringLiteral("outside"), mo);
        // ".." lands on the root itself: <root>/LC_MESSAGES/clavora.mo.
        QVERIFY(write_file(root.path() + QStringLiteral("/LC_MESSAGES/clavora.mo"), mo));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("locale")));
        set_locale_dir(root.path() + QStringLiteral("/locale"));
        set_environment(environment);

        // Nothing loads, so even French is absent and texts stay as written.
        QVERIFY(set_language(code)->empty());
        QCOMPARE(_(QStringLiteral("Bonjour")), QStringLiteral("Bonjour"));
    }

    void missing_locale_folder_leaves_french()
    {
        set_locale_dir(QStringLiteral(CLAVORA_TEST_LOCALE_DIR "/does-not-exist"));
        // A locale folder that does not exist leaves the chain empty.
        QVERIFY(set_language(QStringLiteral("de"))->empty());
        QCOMPARE(_(QStringLiteral("Bonjour")), QStringLiteral("Bonjour"));
    }

    // Expected order: <prefix>/share/clavora, then the program's folder, then the working folder;
    // with none present, the one beside the program is still returned.
    void locale_folder_lookup_order_data()
    {
        // Folders (relative to a scratch root) that hold a "locale" folder; the program runs
        // from <root>/prefix/bin with <root>/work as its working folder.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        const QString share = QStringLiteral("prefix/share/clavora");
        const QString bin = QStringLiteral("prefix/bin");
        const QString work = QStringLiteral("work");
        QTest::newRow("installed data wins over everything") << QStringList{work, bin, share} << share;
        QTest::newRow("build tree beside the program") << QStringList{work, bin} << bin;
        QTest::newRow("working folder last") << QStringList{work} << work;
        QTest::newRow("none: the one beside the program") << QStringList{} << bin;
        // The "file:" prefix marks a folder that holds a file named locale instead of a folder.
        QTest::newRow("a file named locale is not a folder") << QStringList{QStringLiteral("file:") + share, work}
                                                              << work;
    }

    void locale_folder_lookup_order()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("prefix/bin")) && dir.mkpath(QStringLiteral("work")));
        for (const QString& folder : existing) {
            if (folder.startsWith(QLatin1String("file:"))) {
                // Drops "file:".
                const QString base = folder.mid(5);
                QVERIFY(dir.mkpath(base));
                QVERIFY(write_file(root.path() + u'/' + base + QStringLiteral("/locale"), "not a folder"));
            } else {
                QVERIFY(dir.mkpath(folder + QStringLiteral("/locale")));
            }
        }
        // The path is returned whether or not it exists, as the empty row shows.
        QCOMPARE(locale_dir_for(root.path() + QStringLiteral("/prefix/bin"), root.path() + QStringLiteral("/work")),
                 root.path() + u'/' + expected + QStringLiteral("/locale"));
    }

    void locale_folder_is_beside_the_program()
    {
        // The folder init set is what get_locale_dir reports.
        QCOMPARE(get_locale_dir(), QStringLiteral(CLAVORA_TEST_LOCALE_DIR));
        set_locale_dir(QString());
        // The test programs live in <build>/tests, beside their compiled catalogues.
        QCOMPARE(QFileInfo(get_locale_dir()).canonicalFilePath(),
                 QFileInfo(QStringLiteral(CLAVORA_TEST_LOCALE_DIR)).canonicalFilePath());
        QCOMPARE(get_locale_dir(), QCoreApplication::applicationDirPath() + QStringLiteral("/locale"));
        set_environment({"LANG=de_CH"});
        // With the default folder, de_CH resolves through the test catalogues, whose de_CH
        // "Bonjour" is "Grüezi".
        set_language(QStringLiteral("system"));
        QCOMPARE(_(QStringLiteral("Bonjour")), QStringLiteral("Grüezi"));
    }
};

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestI18n)
#include "test_i18n.moc"
