/*
 * Tests the lesson reader and the folder manager. It checks the ten built-in lesson texts against
 * fixture files and their parsed fields. It checks how one file is decoded, split into lines and
 * turned into a name, an order, a description and a practice text. It checks how LessonManager
 * lists a folder, sorts it, sees changes, sweeps stale temporaries and refuses entries that are
 * not plain readable files. Each test makes its own TempHome and writes its files into
 * lessons_folder(home), so tests share no state. Each _data method fills a row table for the
 * method of the same name, which fetches the columns and checks one row.
 */
#include "core/lessons/builtin_lessons.h"
#include "core/lessons/lessons.h"

#include "child_process.h"
#include "lesson_folder.h"
#include "temp_home.h"
#include "watchdogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <climits>
#include <cstdio>

using namespace clavora;
using clavora::test::TempHome;
using clavora::test::lessons_folder;
using clavora::test::file_names_of;
using clavora::test::make_fifo;
using clavora::test::make_sparse_file;
using clavora::test::make_unreadable;
using clavora::test::as_unprivileged_user;
using clavora::test::names_of;
using clavora::test::read_file;
using clavora::test::write_file;
using clavora::test::PipeGuard;
using clavora::test::bytes_read_so_far;
using clavora::test::growth;

namespace {

// The expected text of the tenth lesson after parsing: the header lines are gone, there is no
// trailing newline, and the inner blank lines and the four-space indentation are kept.
const char* const BUILTIN_TEXT_10 =
    "int main() {\n"
    "    printf(\"Hello, World!\\n\");\n"
    "    return 0;\n"
    "}\n"
    "\n"
    "def calculate(x, y):\n"
    "    result = x + y * 2\n"
    "    return result\n"
    "\n"
    "SELECT * FROM users WHERE id = 42;\n"
    "git commit -m \"fix: corrected bug #123\"";

} // namespace

// Each private slot is a Qt Test case. The framework runs a slot ending in _data first to build
// rows for the slot without that suffix, which then runs once per row.
class TestLessons : public QObject {
    Q_OBJECT
private slots:
    // ---- Built-in lessons ------------------------------------------------------------------

    void builtin_lessons_parse_to_their_table_data()
    {
        // index selects the entry in BUILTIN_LESSONS, while order is what the title line must
        // parse to, so index is always order minus one.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("description");
        // char_count is the expected length of the parsed text in characters, counted after the
        // headers are dropped.
        QTest::addColumn<int>("char_count");
        QTest::newRow("1") << 0 << "01_rangee_base_index.txt" << "Rangée de base : index" << 1
                           << "Les touches f g h j avec les index" << 125;
        QTest::newRow("2") << 1 << "02_rangee_base_complete.txt" << "Rangée de base complète" << 2
                           << "asdf et jkl; - les 8 doigts" << 139;
        QTest::newRow("3") << 2 << "03_rangee_haute.txt" << "Rangée haute" << 3
                           << "qwerty et yuiop" << 115;
        QTest::newRow("4") << 3 << "04_rangee_basse.txt" << "Rangée basse" << 4
                           << "zxcv et bnm" << 80;
        QTest::newRow("5") << 4 << "05_mots_courants.txt" << "Mots courants" << 5
                           << "Les 100 mots les plus fréquents" << 199;
        QTest::newRow("6") << 5 << "06_phrases_simples.txt" << "Phrases simples" << 6
                           << "Premières phrases complètes" << 213;
        QTest::newRow("7") << 6 << "07_chiffres_ponctuation.txt" << "Chiffres et ponctuation" << 7
                           << "Les chiffres et la ponctuation courante" << 153;
        QTest::newRow("8") << 7 << "08_texte_suivi.txt" << "Texte suivi" << 8
                           << "Un texte réel à vitesse normale" << 323;
        QTest::newRow("9") << 8 << "09_vitesse_avance.txt" << "Vitesse avancée" << 9
                           << "Texte dense pour progresser en vitesse" << 325;
        QTest::newRow("10") << 9 << "10_programmation.txt" << "Symboles de programmation" << 10
                            << "Caractères spéciaux utilisés en code" << 198;
    }
    void builtin_lessons_parse_to_their_table()
    {
        QFETCH(int, index);
        QFETCH(QString, filename);
        QFETCH(QString, name);
        QFETCH(int, order);
        QFETCH(QString, description);
        QFETCH(int, char_count);

        // The row holds a plain int, and the table is indexed with size_t.
        const BuiltinLesson& entry = BUILTIN_LESSONS[size_t(index)];
        // The table's file name is checked first, so a row that names the wrong entry fails here
        // rather than on a later field.
        QCOMPARE(QString::fromUtf8(entry.filename), filename);

        // As the configuration store writes it here (LF), and as it would be written on Windows.
        TempHome home;
        const QString dir = lessons_folder(home);
        const QByteArray lf(entry.content);
        QByteArray crlf = lf;
        // Each LF becomes CR LF, so the same content is parsed once with each line ending, and
        // every field must come out the same both times.
        crlf.replace("\n", "\r\n");
        // Both variants go to the same path in turn, the second overwriting the first before it is
        // parsed.
        for (const QByteArray& bytes : {lf, crlf}) {
            QVERIFY(write_file(dir + u'/' + filename, bytes));
            const Lesson lesson(dir + u'/' + filename);
            QCOMPARE(lesson.filename, filename);
            QCOMPARE(lesson.name, name);
            QCOMPARE(lesson.order, order);
            QCOMPARE(lesson.description, description);
            QCOMPARE(lesson.char_count(), char_count);
            QVERIFY(lesson.is_builtin());
            // No CR may survive in the text: a CR LF pair must become one line break, not a break
            // plus a stray character.
            QVERIFY(!lesson.text.contains(u'\r'));
        }
    }

    // Whole contents, so that a same-length slip (é written e) cannot pass.
    void builtin_contents_match_the_course_text()
    {
        // The data-folder macro is a string literal, joined to the suffix at compile time.
        const QDir fixtures(QStringLiteral(CLAVORA_TEST_DATA_DIR "/builtin_lessons"));
        // The fixture folder must hold exactly as many files as the table has entries, so an extra
        // or missing fixture fails here.
        QCOMPARE(fixtures.entryList(QDir::Files).size(), int(BUILTIN_LESSONS.size()));
        for (const BuiltinLesson& entry : BUILTIN_LESSONS) {
            const QByteArray expected = read_file(fixtures.filePath(QString::fromUtf8(entry.filename)));
            // An empty read means the fixture is missing or unreadable; the file name serves as
            // the failure message.
            QVERIFY2(!expected.isEmpty(), entry.filename);
            // Line by line first, so a failure names the line that differs.
            QCOMPARE(QString::fromUtf8(entry.content).split(u'\n'), QString::fromUtf8(expected).split(u'\n'));
            // The byte comparison catches what the decoded one can hide, such as different invalid
            // bytes that decode to the same replacement characters.
            QCOMPARE(QByteArray(entry.content), expected);
        }
    }

    void builtin_contents_are_well_formed()
    {
        for (const BuiltinLesson& entry : BUILTIN_LESSONS) {
            const QString content = QString::fromUtf8(entry.content);
            // Each content must end in exactly one newline: this check requires the newline, and
            // the next rejects a trailing blank line.
            QVERIFY2(content.endsWith(u'\n'), entry.filename);
            QVERIFY2(!content.endsWith(QStringLiteral("\n\n")), entry.filename);
            // chopped(1) drops the final newline so that split gives no empty last element. More
            // than four lines means the three headers and the blank separator are followed by at
            // least one line of text.
            const QStringList lines = content.chopped(1).split(u'\n');
            QVERIFY2(lines.size() > 4, entry.filename);
            // The first three entries must be the title, order and description headers in that
            // order, and the fourth must be the empty separator.
            QVERIFY2(lines[0].startsWith(QStringLiteral("# Leçon ")), entry.filename);
            QVERIFY2(lines[1].startsWith(QStringLiteral("# Ordre suggéré : ")), entry.filename);
            QVERIFY2(lines[2].startsWith(QStringLiteral("# Description : ")), entry.filename);
            QVERIFY2(lines[3].isEmpty(), entry.filename);
            // No line may end in a space or a tab; the offending line itself is the failure
            // message.
            for (const QString& line : lines)
                QVERIFY2(!line.endsWith(u' ') && !line.endsWith(u'\t'), qPrintable(line));
        }
    }

    void builtin_lessons_are_listed_one_to_ten()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        QStringList table_order;
        // Written in reverse, so the listing cannot owe its order to the folder.
        for (auto it = BUILTIN_LESSONS.rbegin(); it != BUILTIN_LESSONS.rend(); ++it)
            QVERIFY(write_file(dir + u'/' + QString::fromUtf8(it->filename), it->content));
        // table_order follows the table, whatever order the files were written in.
        for (const BuiltinLesson& entry : BUILTIN_LESSONS)
            table_order << QString::fromUtf8(entry.filename);

        // The files were written in reverse, so getting table order back shows that get_all sorts
        // by the parsed order.
        const std::vector<Lesson> lessons = LessonManager(dir).get_all();
        QCOMPARE(file_names_of(lessons), table_order);
        // The loop assumes exactly ten lessons; the i-th lesson must carry order i + 1.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(lessons[size_t(i)].order, i + 1);
    }

    void builtin_lesson_layout_survives_parsing()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        for (const BuiltinLesson& entry : BUILTIN_LESSONS)
            QVERIFY(write_file(dir + u'/' + QString::fromUtf8(entry.filename), entry.content));
        const LessonManager manager(dir);

        // get_by_file returns an optional; dereferencing it assumes the file written above was
        // found.
        const Lesson code = *manager.get_by_file(QStringLiteral("10_programmation.txt"));
        QCOMPARE(code.text, QString::fromUtf8(BUILTIN_TEXT_10));
        // The backslash and the n are two characters of the text, not a line break.
        QVERIFY(code.text.contains(QStringLiteral("World!\\n\");")));
        // Counts lines that begin with four spaces and then a non-space: two in the C block and
        // two in the Python block, so indentation inside the text is kept.
        QCOMPARE(code.text.split(u'\n').filter(QRegularExpression(QStringLiteral("^    \\S"))).size(), 4);
        // The two double newlines are the blank lines after the C block and after the Python
        // block.
        QCOMPARE(code.text.count(QStringLiteral("\n\n")), 2);

        // Lessons 08 and 09 are one line of text each, so their text must be non-empty and hold no
        // line break.
        for (const char* single : {"08_texte_suivi.txt", "09_vitesse_avance.txt"}) {
            const Lesson lesson = *manager.get_by_file(QString::fromUtf8(single));
            QVERIFY2(!lesson.text.isEmpty() && !lesson.text.contains(u'\n'), single);
        }
    }

    // ---- Reading one file ------------------------------------------------------------------

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Valid UTF-8 is decoded as such, including a four-byte emoji.
        QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80") << "café 😀";
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << "café";
        // Only one leading byte-order mark is removed; a second one stays in the text as U+FEFF.
        QTest::newRow("only the first mark is dropped")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + u'x';
        // Bytes that are not valid UTF-8 fall back to Latin-1, where each byte becomes the
        // character of the same value.
        QTest::newRow("latin-1") << QByteArray("caf\xE9") << "café";
        // One invalid sequence makes the whole file Latin-1, valid UTF-8 before it included.
        QTest::newRow("overlong two bytes") << QByteArray("caf\xC3\xA9 \xC0\xAF") << "cafÃ© À¯";
        QTest::newRow("overlong three bytes") << QByteArray("x\xE0\x80\xAF") << "xà\u0080¯";
        QTest::newRow("overlong four bytes") << QByteArray("x\xF0\x80\x80\xAF") << "xð\u0080\u0080¯";
        QTest::newRow("encoded surrogate") << QByteArray("x\xED\xA0\x80y") << "xí\u00A0\u0080y";
        QTest::newRow("past U+10FFFF") << QByteArray("x\xF4\x90\x80\x80") << "xô\u0090\u0080\u0080";
        // A multi-byte sequence cut short, at the end of the file or before an ASCII byte, is
        // invalid and also switches the whole file to Latin-1.
        QTest::newRow("truncated at the end") << QByteArray("caf\xC3") << "cafÃ";
        QTest::newRow("truncated before ascii") << QByteArray("\xE2\x82x") << "â\u0082x";
        QTest::newRow("stray continuation") << QByteArray("a\x80z") << "a\u0080z";
        // When later bytes are invalid, the mark is not removed: under Latin-1 its three bytes
        // become three characters of the text.
        QTest::newRow("mark then latin-1") << QByteArray("\xEF\xBB\xBF" "caf\xE9") << "ï»¿café";
        // Read as Latin-1, byte 0x85 is NEL, which ends a line.
        QTest::newRow("latin-1 NEL ends a line") << QByteArray("\xE9t\xE9\x85" "fin") << "été\nfin";
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TempHome home;
        const QString path = lessons_folder(home) + QStringLiteral("/x.txt");
        QVERIFY(write_file(path, bytes));
        // The Lesson constructor reads and parses the file; only the resulting text is checked
        // here.
        QCOMPARE(Lesson(path).text, text);
    }

    void line_boundaries_data()
    {
        QTest::addColumn<QString>("boundary");
        // Each row is a line break the parser must honour, from LF and CR up to the Unicode line
        // and paragraph separators.
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR") << "\r";
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("VT") << "\v";
        QTest::newRow("FF") << "\f";
        QTest::newRow("FS") << "\x1C";
        QTest::newRow("GS") << "\x1D";
        QTest::newRow("RS") << "\x1E";
        QTest::newRow("NEL") << "\u0085";
        QTest::newRow("line separator") << "\u2028";
        QTest::newRow("paragraph separator") << "\u2029";
    }
    void line_boundaries()
    {
        QFETCH(QString, boundary);
        // Headers sit both before and after the text, so a description line placed after the text
        // must still count.
        const QStringList lines = {"# Leçon 3 - Titre", "  abc", "# note", "", "  def",
                                   "# Description : d"};
        TempHome home;
        const QString path = lessons_folder(home) + QStringLiteral("/x.txt");
        QVERIFY(write_file(path, lines.join(boundary).toUtf8()));
        const Lesson lesson(path);
        QCOMPARE(lesson.name, QStringLiteral("Titre"));
        QCOMPARE(lesson.order, 3);
        QCOMPARE(lesson.description, QStringLiteral("d"));
        // The comment '# note' is dropped, and the blank line after it stays. The first line loses
        // its indentation at the start of the text, while '  def' keeps its own.
        QCOMPARE(lesson.text, QStringLiteral("abc\n\n  def"));
    }

    void title_lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("order");
        // The separator after the number may be a hyphen or an en dash, with or without blanks
        // around it.
        QTest::newRow("en dash") << "# Leçon 12 – Texte" << "Texte" << 12;
        QTest::newRow("no blanks round hyphen") << "# Leçon 4-Mots" << "Mots" << 4;
        // Without a number followed by a dash, the name is the line after its '# ', and order
        // keeps its default of 999.
        QTest::newRow("no number") << "# Leçon sans numéro" << "Leçon sans numéro" << 999;
        QTest::newRow("no dash") << "# Leçon 3 Titre" << "Leçon 3 Titre" << 999;
        QTest::newRow("English title is only a name") << "# Lesson 3 - Title" << "Lesson 3 - Title" << 999;
        QTest::newRow("bare prefix") << "# Leçon" << "Leçon" << 999;
        QTest::newRow("indented, blanks round title") << "   # Leçon 7 -   Indentée  " << "Indentée" << 7;
        // The prefix is tested as written; the pattern is then searched ignoring case.
        QTest::newRow("later upper-case title") << "# Leçon sans # LEÇON 6 - Fin" << "Fin" << 6;
        // The later match also accepts 'lecon' written without the cedilla and in lower case.
        QTest::newRow("later title without cedilla") << "# Lesson # lecon 8 - fin" << "fin" << 8;
        // When the line counts as a comment, the name comes from the file name ma_lecon.txt with
        // underscores turned into blanks, and order stays 999.
        QTest::newRow("Lecon prefix is a comment") << "# Lecon 4 - Mots" << "ma lecon" << 999;
        QTest::newRow("lower-case prefix is a comment") << "# leçon 2 - Mots" << "ma lecon" << 999;
        QTest::newRow("no blank after hash is a comment") << "#Leçon 2 - Mots" << "ma lecon" << 999;
        // Digits of other scripts are read as numbers: the Arabic-Indic digits here give 12.
        QTest::newRow("other-script digits") << "# Leçon ١٢ - Arabe" << "Arabe" << 12;
        // A number beyond the int range saturates to INT_MAX instead of failing or wrapping.
        QTest::newRow("number too large") << "# Leçon 99999999999999999999 - Énorme" << "Énorme" << INT_MAX;
    }
    void title_lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(int, order);
        TempHome home;
        const QString path = lessons_folder(home) + QStringLiteral("/ma_lecon.txt");
        // The title is followed by a blank line and one text line, so the text must be exactly
        // 'texte' whatever the title line does.
        QVERIFY(write_file(path, (line + QStringLiteral("\n\ntexte\n")).toUtf8()));
        const Lesson lesson(path);
        QCOMPARE(lesson.name, name);
        QCOMPARE(lesson.order, order);
        QCOMPARE(lesson.text, QStringLiteral("texte"));
    }

    void order_and_description_lines_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("description");
        // When the title and an order line both give an order, the one lower in the file wins. The
        // description stays empty when no description line appears.
        QTest::newRow("order line after title wins") << "# Leçon 5 - X\ntexte\n# Ordre : 2" << 2 << "";
        QTest::newRow("title after order line wins") << "# Ordre : 2\n# Leçon 5 - X" << 5 << "";
        // An order line without digits leaves the title's order of 5 in place.
        QTest::newRow("order without number") << "# Leçon 5 - X\n# Ordre suggéré : sept" << 5 << "";
        // The value is read after the first colon that is followed by digits: ': x' has none, ':
        // 7' gives 7, and the later ': 8' is ignored.
        QTest::newRow("first colon with digits") << "# Ordre: x : 7 : 8" << 7 << "";
        QTest::newRow("digits end the number") << "# Ordre suggéré :   12 bis" << 12 << "";
        // The description is everything after the first colon, trimmed, so any later colons stay
        // in it.
        QTest::newRow("description after first colon") << "# Description : a : b " << 999 << "a : b";
        // Without a colon, the whole trimmed line, '#' included, becomes the description.
        QTest::newRow("description without colon")
            << "  # Description sans deux-points" << 999 << "# Description sans deux-points";
        QTest::newRow("empty description") << "# Description :" << 999 << "";
        // A later description line replaces an earlier one.
        QTest::newRow("last description counts") << "# Description : un\n# Description : deux" << 999 << "deux";
    }
    void order_and_description_lines()
    {
        QFETCH(QString, content);
        QFETCH(int, order);
        QFETCH(QString, description);
        TempHome home;
        const QString path = lessons_folder(home) + QStringLiteral("/x.txt");
        QVERIFY(write_file(path, content.toUtf8()));
        const Lesson lesson(path);
        QCOMPARE(lesson.order, order);
        QCOMPARE(lesson.description, description);
    }

    void text_assembly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // Leading blank lines go, and so does the first line's indentation, while the second line
        // keeps its four spaces. Blank lines between text lines stay, both comment lines go even
        // when indented, and the trailing tab, space and empty lines are cut.
        QTest::newRow("indentation and inner blank lines")
            << QByteArray("\n\n   Première\n    deuxième\n\n\n# commentaire\n   # aussi\nfin\t \n\n")
            << "Première\n    deuxième\n\n\nfin";
        // A line of only spaces between text lines keeps its spaces.
        QTest::newRow("blank-only line inside is kept") << QByteArray("a\n   \nb") << "a\n   \nb";
        // CR LF CR LF is two line breaks, not four, so exactly one blank line results.
        QTest::newRow("CR LF blank line is one line") << QByteArray("a\r\n\r\nb\r\n") << "a\n\nb";
        QTest::newRow("lone CR") << QByteArray("a\r\rb\r") << "a\n\nb";
        // A file of headers only yields empty text.
        QTest::newRow("headers only") << QByteArray("# Leçon 1 - X\n# Ordre : 1\n\n") << "";
        QTest::newRow("empty file") << QByteArray() << "";
    }
    void text_assembly()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        TempHome home;
        const QString path = lessons_folder(home) + QStringLiteral("/x.txt");
        QVERIFY(write_file(path, content));
        const Lesson lesson(path);
        QCOMPARE(lesson.text, text);
        // For these rows char_count equals the QString size, because every character fits in one
        // UTF-16 unit.
        QCOMPARE(lesson.char_count(), text.size());
    }

    void name_from_file_name_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // With no title line, the name comes from the file name: underscores become blanks, blanks
        // at both ends are trimmed, and only the last extension is cut. So '__a_b__.txt' gives 'a
        // b' and 'v1.2_notes.txt' keeps its inner dot.
        QTest::newRow("underscores") << "mes_exercices.txt" << "mes exercices";
        QTest::newRow("outer underscores") << "__a_b__.txt" << "a b";
        QTest::newRow("only the last dot") << "v1.2_notes.txt" << "v1.2 notes";
        // Nothing before the dot gives an empty name.
        QTest::newRow("nothing before the dot") << ".txt" << "";
    }
    void name_from_file_name()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        TempHome home;
        const QString path = lessons_folder(home) + u'/' + file;
        QVERIFY(write_file(path, "du texte\n"));
        const Lesson lesson(path);
        QCOMPARE(lesson.name, name);
        // Order 999 and a null description are the defaults when no header line is present.
        QCOMPARE(lesson.order, 999);
        QCOMPARE(lesson.description, QString());
    }

    void preview_counts_characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<int>("char_count");
        // a80 is exactly the preview limit of 80 characters.
        const QString a80(80, u'a');
        const QString smile = QStringLiteral("😀");
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("80 characters") << a80 << a80 << 80;
        // One character more cuts the preview to 80 and appends an ellipsis, while char_count
        // still reports all 81.
        QTest::newRow("81 characters") << a80 + u'b' << a80 + u'…' << 81;
        // Each emoji takes two UTF-16 units but counts as one character, so 80 emoji stay whole in
        // the preview.
        QTest::newRow("80 emoji") << smile.repeated(80) << smile.repeated(80) << 80;
        QTest::newRow("81 emoji") << smile.repeated(81) << smile.repeated(80) + u'…' << 81;
        // The 79 letters plus the emoji make 80 characters, so the emoji is kept intact rather
        // than split between its two UTF-16 units.
        QTest::newRow("emoji straddles the cut") << QString(79, u'a') + smile + u'b'
                                                 << QString(79, u'a') + smile + u'…' << 81;
    }
    void preview_counts_characters()
    {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QFETCH(int, char_count);
        // A default-constructed Lesson with its text set directly tests preview and char_count
        // without any file.
        Lesson lesson;
        lesson.text = text;
        QCOMPARE(lesson.preview(), preview);
        QCOMPARE(lesson.char_count(), char_count);
    }

    void is_builtin_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("builtin");
        // A file name counts as built-in when it starts with exactly two digits followed by an
        // underscore; anything may follow.
        QTest::newRow("shipped") << "01_rangee_base_index.txt" << true;
        QTest::newRow("nothing after underscore") << "42_.txt" << true;
        QTest::newRow("one digit") << "1_x.txt" << false;
        QTest::newRow("three digits") << "012_x.txt" << false;
        QTest::newRow("no underscore") << "01x.txt" << false;
        QTest::newRow("letters") << "ab_x.txt" << false;
        // '01.txt_' has a dot right after the digits, so its underscore does not make it built-in.
        QTest::newRow("underscore only in extension") << "01.txt_" << false;
    }
    void is_builtin()
    {
        QFETCH(QString, file);
        QFETCH(bool, builtin);
        Lesson lesson;
        lesson.filename = file;
        QCOMPARE(lesson.is_builtin(), builtin);
    }

    void unopenable_file_is_an_error()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        // A folder with a lesson-like name cannot be read as a file, just like an absent path.
        QDir(dir).mkdir(QStringLiteral("dossier.txt"));
        for (const QString& name : {QStringLiteral("absent.txt"), QStringLiteral("dossier.txt")}) {
            try {
                Lesson lesson(dir + u'/' + name);
                // Reaching this line means the constructor returned instead of throwing.
                QFAIL(qPrintable(name + QStringLiteral(" gave a lesson")));
            } catch (const LessonError& error) {
                // The error message must name the file that failed.
                QVERIFY(error.message().contains(name));
            }
        }
    }

    void large_file_parses_in_linear_time()
    {
        TempHome home;
        const QString path = lessons_folder(home) + QStringLiteral("/grand.txt");
        const QByteArray line("Le développement requiert une maîtrise solide du clavier 😀.\n");
        const auto write_lines = [&](int lines) {
            QByteArray content("# Leçon 2 - Grand\n");
            // The estimate sizes each comment line like a lesson line, so the buffer never needs
            // to grow while the test file is built.
            content.reserve(content.size() + line.size() * (lines + lines / 100));
            for (int i = 0; i < lines; ++i) {
                content += line;
                // A comment line after every hundredth text line (1 200 of them for 120 000 lines)
                // makes the parser drop lines throughout the file, not only at the top.
                if (i % 100 == 0)
                    content += "# un commentaire\n";
            }
            QVERIFY(write_file(path, content));
        };
        // Rebuilding the text at each line made a file of a few megabytes take minutes: eight
        // times the lines then cost some sixty times the work, not about eight.
        const double ratio = growth(write_lines, [&](int) { const Lesson lesson(path); }, 15000, 120000);
        // 120 000 lines is eight times 15 000, so a linear parser gives a ratio near 8. The bound
        // of 20 allows for timing noise, while a cost near 64 still fails.
        QVERIFY2(ratio < 20, qPrintable(QString::number(ratio)));

        const Lesson lesson(path);  // 120 000 lines, about 8 MB
        // per_line counts code points, because char_count counts the emoji as one character, not
        // two UTF-16 units.
        const qsizetype per_line = QString::fromUtf8(line).toUcs4().size();
        // Each of the 120 000 lines adds per_line characters including its newline. The last
        // newline is cut from the end of the text, hence minus one, and the comment lines add
        // nothing.
        QCOMPARE(lesson.char_count(), per_line * 120000 - 1);
        QCOMPARE(lesson.name, QStringLiteral("Grand"));
        // No '#' remains, so every comment line was dropped.
        QVERIFY(!lesson.text.contains(u'#'));
    }

    // ---- The folder --------------------------------------------------------------------------

    void get_all_sorts_by_order_then_code_points()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        // Several files share order 2 to test the tie-break by name. The last three have names
        // that do not end in lower-case .txt and must not be listed.
        const QList<QPair<QString, QByteArray>> files = {
            {"mes_exercices.txt", "Du texte sans en-tête\n"},
            {"b.txt", "# Leçon 2 - beta\nb"},
            {"a.txt", "# Leçon 2 - Zeta\nz"},
            {"c.txt", "# Leçon 2 - éclair\né"},
            {"d.txt", "# Leçon 2 - \xF0\x9F\x98\x80 sourire\ns"},
            {"e.txt", "# Leçon 2 - \xEF\xBC\xA1 pleine chasse\na"},
            {"f.txt", "# Leçon 1 - zzz\nz"},
            {"g.txt", "# Leçon 10 - aaa\na"},
            {"vide.txt", "# Leçon 3 - Vide\n"},
            {"Lecon.TXT", "# Leçon 0 - Majuscules\nx"},
            {"notes.md", "# Leçon 0 - Markdown\nx"},
            {"sans_extension", "# Leçon 0 - Rien\nx"},
        };
        for (const auto& [name, bytes] : files)
            QVERIFY(write_file(dir + u'/' + name, bytes));

        // Expected order: order 1 first, then the five order-2 names, with 'Z' before 'b', which
        // comes before 'é', the full-width letter and the emoji. Then come order 3 and order 10,
        // and last the file without headers at 999.
        const std::vector<Lesson> lessons = LessonManager(dir).get_all();
        // Code point order: U+FF21 before U+1F600, which UTF-16 order would swap.
        QCOMPARE(names_of(lessons),
                 QStringList({"zzz", "Zeta", "beta", "éclair", "Ａ pleine chasse", "😀 sourire",
                              "Vide", "aaa", "mes exercices"}));
        // Vide has headers only, so its text is empty and its count is zero.
        QCOMPARE(lessons[6].char_count(), 0);
        QCOMPARE(lessons.back().order, 999);
    }

    void get_all_keeps_listing_order_for_equal_keys()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        // Forty files share both order and name, so only the stability of the sort decides their
        // relative positions.
        for (int i = 0; i < 40; ++i)
            QVERIFY(write_file(dir + QStringLiteral("/pareil_%1.txt").arg(i), "# Leçon 5 - Pareil\nx"));
        QVERIFY(write_file(dir + QStringLiteral("/premier.txt"), "# Leçon 4 - Pareil\nx"));

        // QDir::Unsorted gives the folder's own listing order, which get_all must keep for equal
        // keys after the single lesson of order 4.
        QStringList listing = QDir(dir).entryList({QStringLiteral("pareil_*.txt")}, QDir::Files, QDir::Unsorted);
        listing.prepend(QStringLiteral("premier.txt"));
        QCOMPARE(file_names_of(LessonManager(dir).get_all()), listing);
    }

    // The same manager lists the folder again after each change: every change is seen, even a
    // rewrite at the same size with its modification time put back, or a file renamed over another.
    void get_all_sees_every_change_since_the_last_call()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        const QString a = dir + QStringLiteral("/a.txt");
        QVERIFY(write_file(a, "# Leçon 1 - Alpha\nabc"));
        QVERIFY(write_file(dir + QStringLiteral("/b.txt"), "# Leçon 2 - Beta\nabc"));
        const LessonManager manager(dir);
        QCOMPARE(names_of(manager.get_all()), QStringList({"Alpha", "Beta"}));
        // A second call on an unchanged folder gives the same list.
        QCOMPARE(names_of(manager.get_all()), QStringList({"Alpha", "Beta"}));

        const QDateTime modified = QFileInfo(a).lastModified();
        // The new content is exactly the size of the old one, and the modification time is then
        // put back, so neither size nor time shows the change.
        QVERIFY(write_file(a, "# Leçon 1 - Gamma\nxyz"));
        {
            // The file is closed at the end of this scope, before the manager reads it again.
            QFile file(a);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        std::vector<Lesson> lessons = manager.get_all();
        QCOMPARE(names_of(lessons), QStringList({"Gamma", "Beta"}));
        QCOMPARE(lessons.front().text, QStringLiteral("xyz"));

        QVERIFY(write_file(dir + QStringLiteral("/c.tmp"), "# Leçon 1 - Delta\nabc"));
        // std::rename replaces a.txt in one step, so the path stays the same while the file behind
        // it changes.
        QVERIFY(std::rename(qPrintable(dir + QStringLiteral("/c.tmp")), qPrintable(a)) == 0);
        QCOMPARE(names_of(manager.get_all()), QStringList({"Delta", "Beta"}));

        QVERIFY(QFile::remove(dir + QStringLiteral("/b.txt")));
        QVERIFY(write_file(dir + QStringLiteral("/e.txt"), "# Leçon 0 - Epsilon\nabc"));
        // Epsilon, with order 0, now sorts first, and Beta is gone along with its file.
        QCOMPARE(names_of(manager.get_all()), QStringList({"Epsilon", "Delta"}));
    }

    // The listing that finds the lessons also removes what a stopped import left: a stale
    // temporary goes, a fresh one (an import under way) and look-alikes stay; a lesson written
    // meanwhile shows at the next call, and an unchanged folder answers the same list.
    void get_all_sweeps_stale_temporaries_in_its_pass()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        QVERIFY(write_file(dir + QStringLiteral("/a.txt"), "# Leçon 1 - Alpha\nabc"));
        const QString stale = test::leave_temporary(dir, QStringLiteral("b.txt"), "# Leçon 2 - Beta\nabc");
        const QString fresh = test::leave_temporary(dir, QStringLiteral("c.txt"), "# Leçon 3 - Gamma\nabc");
        // This file is written with write_file, not left by leave_temporary, so it must stay even
        // when made stale.
        const QString alike = dir + QStringLiteral("/.d.txt.clavora-AbCdEfG");
        QVERIFY(write_file(alike, "# Leçon 4 - Delta\nabc"));
        QVERIFY(test::make_stale(stale));
        QVERIFY(test::make_stale(alike));

        const LessonManager manager(dir);
        const std::vector<Lesson> first = manager.get_all();
        // Only the regular lesson is listed; neither temporary shows up as a lesson, fresh or
        // stale.
        QCOMPARE(names_of(first), QStringList({"Alpha"}));
        // The stale temporary was removed during that same get_all call.
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(alike));

        const std::vector<Lesson> again = manager.get_all();
        QCOMPARE(names_of(again), names_of(first));
        // The repeated call also gives the same text for Alpha.
        QCOMPARE(again.front().text, first.front().text);
        QVERIFY(write_file(dir + QStringLiteral("/e.txt"), "# Leçon 0 - Epsilon\nabc"));
        QCOMPARE(names_of(manager.get_all()), QStringList({"Epsilon", "Alpha"}));
        QCOMPARE(names_of(manager.get_all()), QStringList({"Epsilon", "Alpha"}));
    }

    void get_all_skips_what_cannot_be_read()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        QVERIFY(write_file(dir + QStringLiteral("/ok.txt"), "# Leçon 1 - Ok\nx"));
        // This file, the folder with a .txt name and the link to a missing target are all to be
        // skipped.
        QVERIFY(write_file(dir + QStringLiteral("/sous/cache.txt"), "# Leçon 1 - Caché\nx"));
        QDir(dir).mkdir(QStringLiteral("dossier.txt"));
        QVERIFY(QFile::link(home.path() + QStringLiteral("/nulle_part.txt"), dir + QStringLiteral("/lien.txt")));
        // Only the top-level regular file is listed.
        QCOMPARE(names_of(LessonManager(dir).get_all()), QStringList({"Ok"}));
    }

    void get_all_skips_file_without_read_permission()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        QVERIFY(write_file(dir + QStringLiteral("/ok.txt"), "# Leçon 1 - Ok\nx"));
        QVERIFY(write_file(dir + QStringLiteral("/secret.txt"), "# Leçon 2 - Secret\nx"));
        // The names are joined into one QString so that as_unprivileged_user can hand the result
        // back as an optional QString.
        const auto listed = [&] { return names_of(LessonManager(dir).get_all()).join(u'|'); };
        if (!make_unreadable(dir + QStringLiteral("/secret.txt"))) {
            // Root reads anything: list as a user without rights, where the system has one.
            const std::optional<QString> seen = as_unprivileged_user(home.path(), listed);
            // An empty optional means the listing could not run without the right, so the test is
            // skipped rather than failed.
            if (!seen)
                QSKIP("this process reads files without read permission, and cannot drop that right");
            QCOMPARE(*seen, QStringLiteral("Ok"));
            return;
        }
        QCOMPARE(listed(), QStringLiteral("Ok"));
    }

    // Entries that once froze the window or exhausted memory are left out at once.
    void entries_that_are_no_text_file_are_left_out_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Each row gives the kind of entry to build and the exact French reason get_by_file must
        // report for it.
        QTest::newRow("named pipe") << "fifo" << "ce n'est pas un fichier ordinaire";
        QTest::newRow("link to a named pipe") << "fifo link" << "ce n'est pas un fichier ordinaire";
        QTest::newRow("link to /dev/zero") << "zero" << "ce n'est pas un fichier ordinaire";
        QTest::newRow("larger than 64 MiB") << "large" << "il dépasse 64 Mio";
        QTest::newRow("folder") << "folder" << "c'est un dossier";
    }
    void entries_that_are_no_text_file_are_left_out()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TempHome home;
        const QString dir = lessons_folder(home);
        QVERIFY(write_file(dir + QStringLiteral("/ok.txt"), "# Leçon 1 - Ok\nx"));
        const QString path = dir + QStringLiteral("/piege.txt");
        // pipe stays empty unless a named pipe is made, and it is handed to PipeGuard either way.
        QString pipe;
        if (kind == "fifo") {
            pipe = path;
            if (!make_fifo(path))
                QSKIP("no named pipes here");
        } else if (kind == "fifo link") {
            // The pipe itself lies outside the lessons folder, so only the link to it sits among
            // the lessons.
            pipe = home.path() + QStringLiteral("/tube");
            if (!make_fifo(pipe))
                QSKIP("no named pipes here");
            QVERIFY(QFile::link(pipe, path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "zero") {
            const QFileInfo zero(QStringLiteral("/dev/zero"));
            // The test is skipped where /dev/zero is missing or is a regular file, since then it
            // would not be a device.
            if (!zero.exists() || zero.isFile())
                QSKIP("no /dev/zero device here");
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            // A file of (64 << 20) + 1 = 67 108 865 bytes, one byte past 64 MiB.
            QVERIFY(make_sparse_file(path, (qint64(64) << 20) + 1));
        }

        // The count is taken before the listing, so the difference covers get_all and get_by_file.
        // A negative value means no count is available, and the final check is skipped.
        const qint64 read_before = bytes_read_so_far();
        PipeGuard guard({pipe});
        const LessonManager manager(dir);
        const QStringList listed = names_of(manager.get_all());
        QString message;
        try {
            // get_by_file must throw for this entry; the message is kept so its reason can be
            // compared.
            manager.get_by_file(QStringLiteral("piege.txt"));
        } catch (const LessonError& error) {
            message = error.message();
        }
        // finish() returning true fails the test as a listing that blocked on the pipe.
        QVERIFY2(!guard.finish(), "the listing waited on the pipe");
        QCOMPARE(listed, QStringList({"Ok"}));
        // The expected message is a fixed French prefix, then the file name, then the row's
        // reason.
        QCOMPARE(message, QStringLiteral("Impossible d'ouvrir la leçon piege.txt : ") + reason);
        // Left out on sight, without reading the device or the huge file first.
        if (read_before >= 0)
            QVERIFY2(bytes_read_so_far() - read_before < (1 << 20),
                     qPrintable(QString::number(bytes_read_so_far() - read_before)));
    }

    void get_by_file_stays_inside_the_folder_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("found");
        QTest::newRow("lesson") << "ok.txt" << true;
        QTest::newRow("any extension") << "notes.md" << true;
        QTest::newRow("absent") << "absent.txt" << false;
        QTest::newRow("parent folder") << "../dehors.txt" << false;
        // {home} is a placeholder, because the rows are built before any TempHome exists; the test
        // swaps in the real path.
        QTest::newRow("absolute path") << "{home}/dehors.txt" << false;
        // Only names of entries directly inside the folder are accepted. Sub-folders, parent
        // references, absolute paths and the empty name all give no lesson.
        QTest::newRow("sub-folder") << "sous/cache.txt" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot-dot") << ".." << false;
    }
    void get_by_file_stays_inside_the_folder()
    {
        QFETCH(QString, filename);
        QFETCH(bool, found);
        TempHome home;
        const QString dir = lessons_folder(home);
        QVERIFY(write_file(dir + QStringLiteral("/ok.txt"), "# Leçon 1 - Ok\nx"));
        QVERIFY(write_file(dir + QStringLiteral("/notes.md"), "# Leçon 1 - Notes\nx"));
        QVERIFY(write_file(dir + QStringLiteral("/sous/cache.txt"), "# Leçon 1 - Caché\nx"));
        // dehors.txt exists outside the lessons folder, so missing it comes from the refusal, not
        // from absence.
        QVERIFY(write_file(home.app_dir() + QStringLiteral("/dehors.txt"), "# Leçon 1 - Dehors\nx"));
        filename.replace(QStringLiteral("{home}"), home.app_dir());

        const std::optional<Lesson> lesson = LessonManager(dir).get_by_file(filename);
        QCOMPARE(lesson.has_value(), found);
        // A found lesson's filepath is the folder path joined with the given name.
        if (found)
            QCOMPARE(lesson->filepath, dir + u'/' + filename);
    }

    void get_by_file_of_unreadable_entry_is_an_error()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        QDir(dir).mkdir(QStringLiteral("dossier.txt"));
        // An absent name gives an empty optional, but an entry that exists and cannot be read
        // throws LessonError.
        QVERIFY_THROWS_EXCEPTION(LessonError, LessonManager(dir).get_by_file(QStringLiteral("dossier.txt")));
    }
};

// Runs the test class with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestLessons)
#include "test_lessons.moc"
