/*
 * Exercises LessonManager::import_txt, which copies a text file into a lessons folder. The copy is
 * stored in UTF-8 with LF line ends under a free name, header and comment lines keep their place,
 * and the call returns the lesson's name or throws a LessonError whose message is meant for the
 * learner. Each test builds a private home with TempHome and a lessons folder inside it, writes a
 * source, imports it, then reads the folder back with the helpers. The Unix-only tests fork a
 * child so they can kill it mid-import or cap its file size, then check that the folder holds only
 * whole lessons or nothing, and that a later get_all removes stale temporaries.
 */
#include "core/lessons/lessons.h"
#include "core/typing/typing_engine.h"

#include "fake_clock.h"

#include "child_process.h"
#include "lesson_folder.h"
#include "temp_home.h"
#include "watchdogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace clavora;
using clavora::test::data_path;
using clavora::test::read_file;
using clavora::test::TempHome;
using clavora::test::lessons_folder;
using clavora::test::file_names_of;
using clavora::test::write_file;
using clavora::test::make_fifo;
using clavora::test::make_sparse_file;
using clavora::test::make_unreadable;
using clavora::test::as_unprivileged_user;
using clavora::test::PipeGuard;
using clavora::test::bytes_read_so_far;
using clavora::test::leave_temporary;
using clavora::test::make_stale;
using clavora::test::FakeClock;

class TestLessonImport : public QObject {
    Q_OBJECT
private slots:
    void import_stores_utf8_with_lf_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("stored");
        // The leading mark and every CR LF go; the other bytes are stored as they are.
        QTest::newRow("utf-8 with mark and CR LF")
            << QByteArray("\xEF\xBB\xBF# Le\xC3\xA7on 3 - \xC3\x89t\xC3\xA9\r\n\r\ncaf\xC3\xA9\r\n")
            << QByteArray("# Le\xC3\xA7on 3 - \xC3\x89t\xC3\xA9\n\ncaf\xC3\xA9\n");
        QTest::newRow("utf-8 kept as it is") << QByteArray("\xC3\x9Cn\xC3\xAF \xF0\x9F\x98\x80\n")
                                             << QByteArray("\xC3\x9Cn\xC3\xAF \xF0\x9F\x98\x80\n");
        // Each CR on its own becomes one LF, so two CRs in a row give an empty last line.
        QTest::newRow("lone CR") << QByteArray("a\rb\r\r") << QByteArray("a\nb\n\n");
        // These bytes are not valid UTF-8, so the text is read as Windows-1252 and stored
        // re-encoded in UTF-8.
        QTest::newRow("windows-1252") << QByteArray("l\x92\xE9t\xE9 \x80 \x9C")
                                      << QByteArray("l\xE2\x80\x99\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xC5\x93");
        // 0x81 has no Windows-1252 character, so the file is Latin-1.
        QTest::newRow("latin-1") << QByteArray("caf\xE9 \x81 \x92")
                                 << QByteArray("caf\xC3\xA9 \xC2\x81 \xC2\x92");
        // An empty source gives an empty lesson file and is not refused.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void import_stores_utf8_with_lf()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, stored);
        TempHome home;
        const QString dir = lessons_folder(home);
        const QString path = home.path() + QStringLiteral("/texte.txt");
        QVERIFY(write_file(path, source));

        // No callback is passed, so the text is stored without any adjustment.
        LessonManager(dir).import_txt(path);
        // The copy keeps the source's file name because nothing in the folder has that name yet.
        QCOMPARE(read_file(dir + QStringLiteral("/texte.txt")), stored);
        // The source is only read, never rewritten.
        QCOMPARE(read_file(path), source);
    }

    // Header and comment lines are not text to type: the adjustment sees the text lines only, and
    // one that changes the number of lines changes nothing.
    void import_adjusts_the_text_lines_only()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        const QString path = home.path() + QStringLiteral("/texte.txt");
        QVERIFY(write_file(path, "# Le\xC3\xA7on 1 - \xC3\xA9t\xC3\xA9\n# Ordre : 2\n\nl\xC3\xA9t\xC3\xA9\r\n  # note\nfin\n"));
        QString seen;
        // The callback is handed the text lines joined by LF and returns their replacement; here
        // it upper-cases them.
        LessonManager(dir).import_txt(path, [&](const QString& text) {
            seen = text;
            return text.toUpper();
        });
        // The two header lines and the indented "  # note" are left out. What remains is the empty
        // line after the headers, the text line with its CR LF turned to LF, and "fin".
        QCOMPARE(seen, QStringLiteral("\nl\u00e9t\u00e9\nfin\n"));
        // The returned lines take the places of the lines they replace, so the headers and the
        // note keep their place and their case.
        QCOMPARE(read_file(dir + QStringLiteral("/texte.txt")),
                 QByteArray("# Le\xC3\xA7on 1 - \xC3\xA9t\xC3\xA9\n# Ordre : 2\n\nL\xC3\x89T\xC3\x89\n  # note\nFIN\n"));

        // This callback adds a line, so the line count no longer matches and the source text is
        // stored with only its line ends changed. texte.txt is taken, so the copy goes to
        // texte_1.txt.
        LessonManager(dir).import_txt(path, [](const QString& text) { return text + QStringLiteral("\nplus"); });
        QCOMPARE(read_file(dir + QStringLiteral("/texte_1.txt")),
                 QByteArray("# Le\xC3\xA7on 1 - \xC3\xA9t\xC3\xA9\n# Ordre : 2\n\nl\xC3\xA9t\xC3\xA9\n  # note\nfin\n"));
    }

    void windows1252_file_by_hand_and_imported()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        const QByteArray source = read_file(data_path(QStringLiteral("lessons/cp1252_accents.txt")));
        QVERIFY(!source.isEmpty());

        // Dropped into the folder by hand it is Latin-1: letters right, Windows quotes not.
        QVERIFY(write_file(dir + QStringLiteral("/a_la_main.txt"), source));
        // A Lesson is built straight from the path, with no import between, just as for a file
        // dropped in by hand.
        const Lesson by_hand(dir + QStringLiteral("/a_la_main.txt"));
        QCOMPARE(by_hand.name, QStringLiteral("Été à la plage"));
        // Each byte becomes the character with the same code, so the bytes from 0x80 to 0x9F stay
        // control characters in the text.
        QCOMPARE(by_hand.text, QStringLiteral("J\u0092ai payé 5 \u0080 pour un \u009Cuf à la crème.\n"
                                              "Ça déçoit : où est la glace ?"));

        const LessonManager manager(dir);
        // The returned name comes from the "Leçon" header.
        QCOMPARE(manager.import_txt(data_path(QStringLiteral("lessons/cp1252_accents.txt"))),
                 QStringLiteral("Été à la plage"));
        const Lesson imported = *manager.get_by_file(QStringLiteral("cp1252_accents.txt"));
        QCOMPARE(imported.order, 3);
        // The header lines are converted along with the text: the description's euro sign and
        // quote come out right.
        QCOMPARE(imported.description, QStringLiteral("l’été, ça coûte 5 €"));
        QCOMPARE(imported.text, QStringLiteral("J’ai payé 5 € pour un œuf à la crème.\n"
                                               "Ça déçoit : où est la glace ?"));
        const QByteArray stored = read_file(dir + QStringLiteral("/cp1252_accents.txt"));
        // The stored copy starts without the mark and holds no CR.
        QVERIFY(!stored.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!stored.contains('\r'));
        // Importing from the test data folder leaves that file unchanged.
        QCOMPARE(read_file(data_path(QStringLiteral("lessons/cp1252_accents.txt"))), source);
    }

    // Letters followed by combining accents are stored and read as the letters a keyboard types,
    // and the lesson can be typed to its end with those keys.
    void decomposed_accents_are_composed_by_hand_and_imported()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        const QString source_path = data_path(QStringLiteral("lessons/decomposed_accents.txt"));
        const QByteArray source = read_file(source_path);
        QVERIFY(source.contains("e\xCC\x81"));  // the fixture is decomposed

        QVERIFY(write_file(dir + QStringLiteral("/a_la_main.txt"), source));
        // Reading a file dropped in by hand composes the accents as well.
        const Lesson by_hand(dir + QStringLiteral("/a_la_main.txt"));
        QCOMPARE(by_hand.name, QStringLiteral("F\u00eate"));
        QCOMPARE(by_hand.order, 4);
        QCOMPARE(by_hand.text, QStringLiteral("L'\u00e9t\u00e9, la f\u00eate du gar\u00e7on."));
        // Once composed, each accented letter is one character, so é, é, ê and ç each count once
        // in the 25 of "L'été, la fête du garçon.".
        QCOMPARE(by_hand.char_count(), 25);

        const LessonManager manager(dir);
        QString offered;
        // The lambda returns the text it stores, so the text comes back unchanged and only what
        // was offered is recorded.
        QCOMPARE(manager.import_txt(source_path, [&](const QString& text) { return offered = text; }),
                 QStringLiteral("F\u00eate"));
        // What the offer of replacements looks at holds no lone accent.
        QCOMPARE(offered, QStringLiteral("\nL'\u00e9t\u00e9, la f\u00eate du gar\u00e7on.\n"));
        const QByteArray stored = read_file(dir + QStringLiteral("/decomposed_accents.txt"));
        // The stored file already holds the composed letters, so a later reader has nothing to
        // compose.
        QCOMPARE(stored, QByteArray("# Le\xC3\xA7on 4 - F\xC3\xAAte\n"
                                    "# Description : accents d\xC3\xA9\x63ompos\xC3\xA9s, comme dans un PDF\n\n"
                                    "L'\xC3\xA9t\xC3\xA9, la f\xC3\xAAte du gar\xC3\xA7on.\n"));
        QCOMPARE(read_file(source_path), source);

        const Lesson imported = *manager.get_by_file(QStringLiteral("decomposed_accents.txt"));
        FakeClock clock;
        // The engine takes its time from this clock, which moves 0.3 at each key and does not
        // follow the wall clock.
        TypingEngine engine(clock);
        engine.set_text(imported.text);
        KeyOutcome out;
        // Iterating a QString gives one QChar per character, and each composed letter is one key
        // press.
        for (const QChar c : QStringLiteral("L'\u00e9t\u00e9, la f\u00eate du gar\u00e7on.")) {
            clock.advance(0.3);
            out = engine.on_key(QString(c), QString(c));
        }
        // Finishing with no error after the last key means the stored text has exactly one
        // character for each key typed.
        QVERIFY(out.finished);
        QCOMPARE(engine.errors(), 0);
    }

    void import_names_data()
    {
        QTest::addColumn<QString>("source_name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("already_there");
        QTest::addColumn<QString>("stored_as");
        QTest::addColumn<QString>("returned");
        // A "Leçon" header gives the name. Without one the name is the file's base with
        // underscores read as spaces, so "mes_mots.txt" gives "mes mots".
        QTest::newRow("title") << "texte.txt" << QByteArray("# Leçon 4 - Mon titre\nx") << QStringList()
                               << "texte.txt" << "Mon titre";
        QTest::newRow("name from file") << "mes_mots.txt" << QByteArray("x") << QStringList()
                                        << "mes_mots.txt" << "mes mots";
        // A taken name gets _1, then _2, and the returned name follows the stored file:
        // "texte_1.txt" gives "texte 1".
        QTest::newRow("taken") << "texte.txt" << QByteArray("x") << QStringList({"texte.txt"})
                               << "texte_1.txt" << "texte 1";
        QTest::newRow("taken twice") << "texte.txt" << QByteArray("x")
                                     << QStringList({"texte.txt", "texte_1.txt"}) << "texte_2.txt" << "texte 2";
        // Any other extension, or none, becomes ".txt", and ".TXT" is lowered.
        QTest::newRow("markdown") << "notes.md" << QByteArray("x") << QStringList() << "notes.txt" << "notes";
        QTest::newRow("markdown, taken") << "notes.md" << QByteArray("x") << QStringList({"notes.txt"})
                                         << "notes_1.txt" << "notes 1";
        QTest::newRow("upper-case extension") << "Lecon.TXT" << QByteArray("x") << QStringList()
                                              << "Lecon.txt" << "Lecon";
        QTest::newRow("no extension") << "notes" << QByteArray("x") << QStringList() << "notes.txt" << "notes";
        // Only the last extension is replaced: "a.tar.gz" becomes "a.tar.txt".
        QTest::newRow("two extensions") << "a.tar.gz" << QByteArray("x") << QStringList()
                                        << "a.tar.txt" << "a.tar";
        // The stored file's name parses to nothing, so the source's base is returned.
        QTest::newRow("empty parsed name") << "_.txt" << QByteArray("x") << QStringList() << "_.txt" << "_";
    }
    void import_names()
    {
        QFETCH(QString, source_name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, already_there);
        QFETCH(QString, stored_as);
        QFETCH(QString, returned);
        TempHome home;
        const QString dir = lessons_folder(home);
        // The files already there get their own content, so writing over one would show when it is
        // read back below.
        for (const QString& name : already_there)
            QVERIFY(write_file(dir + u'/' + name, "# Leçon 1 - Ancien\nancien"));
        // The source sits in another folder, so only its file name bears on the stored name.
        const QString source = home.path() + QStringLiteral("/ailleurs/") + source_name;
        QVERIFY(write_file(source, content));

        const LessonManager manager(dir);
        QCOMPARE(manager.import_txt(source), returned);
        QCOMPARE(read_file(dir + u'/' + stored_as), content);
        for (const QString& name : already_there)
            QCOMPARE(read_file(dir + u'/' + name), QByteArray("# Leçon 1 - Ancien\nancien"));
        // The new file is in the listing, so the copy is a lesson get_all accepts.
        QVERIFY(file_names_of(manager.get_all()).contains(stored_as));
    }

    void import_never_writes_over_an_entry()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        QVERIFY(write_file(dir + QStringLiteral("/texte.txt"), "original"));
        // texte_1.txt is a folder and texte_2.txt a link to a file that does not exist; the import
        // may neither write over them nor write through them.
        QDir(dir).mkdir(QStringLiteral("texte_1.txt"));
        const QString outside = home.path() + QStringLiteral("/cible.txt");
        QVERIFY(QFile::link(outside, dir + QStringLiteral("/texte_2.txt")));
        const LessonManager manager(dir);

        // Importing a file of the folder itself makes a copy and leaves the original alone.
        QCOMPARE(manager.import_txt(dir + QStringLiteral("/texte.txt")), QStringLiteral("texte 3"));
        QCOMPARE(read_file(dir + QStringLiteral("/texte_3.txt")), QByteArray("original"));
        QCOMPARE(read_file(dir + QStringLiteral("/texte.txt")), QByteArray("original"));
        // The link's target was not created, so nothing was written through texte_2.txt.
        QVERIFY(!QFileInfo::exists(outside));
        QCOMPARE(manager.import_txt(dir + QStringLiteral("/texte.txt")), QStringLiteral("texte 4"));
        // Three lessons: texte.txt and its two copies. The folder and the link are not counted.
        QCOMPARE(manager.get_all().size(), size_t(3));
    }

    // The learner is told which file and why, in words of the interface; nothing is written.
    void import_of_what_cannot_be_read_says_why_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");  // empty: imported
        QTest::newRow("missing") << "missing" << "Impossible de lire le fichier source.txt : le fichier n'existe pas.";
        QTest::newRow("no read permission")
            << "unreadable" << "Impossible de lire le fichier source.txt : vous n'avez pas le droit de le lire.";
        QTest::newRow("folder") << "folder" << "Impossible de lire le fichier source.txt : c'est un dossier.";
        QTest::newRow("named pipe")
            << "fifo" << "Impossible de lire le fichier source.txt : ce n'est pas un fichier ordinaire.";
        // The message names the source by its file name, so /dev/zero shows as "zero".
        QTest::newRow("/dev/zero") << "zero" << "Impossible de lire le fichier zero : ce n'est pas un fichier ordinaire.";
        QTest::newRow("larger than 64 MiB") << "large" << "Impossible de lire le fichier source.txt : il dépasse 64 Mio.";
        // Readable files are imported whatever their content.
        QTest::newRow("empty") << "empty" << "";
        QTest::newRow("not UTF-8") << "latin-1" << "";
    }
    void import_of_what_cannot_be_read_says_why()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TempHome home;
        const QString dir = lessons_folder(home);
        QString source = home.path() + QStringLiteral("/source.txt");
        QString pipe;
        if (kind == "unreadable") {
            QVERIFY(write_file(source, "secret"));
            // make_unreadable fails when removing the read permission does not stop this process
            // reading, as for root.
            if (!make_unreadable(source)) {
                // Root reads anything: ask as a user without rights, where the system has one.
                const std::optional<QString> seen = as_unprivileged_user(home.path(), [&] {
                    try {
                        LessonManager(dir).import_txt(source);
                        // "imported" is never an expected message, so an import that succeeds here
                        // fails the comparison.
                        return QStringLiteral("imported");
                    } catch (const LessonError& error) {
                        return error.message();
                    }
                });
                if (!seen)
                    QSKIP("this process reads files without read permission, and cannot drop that right");
                QCOMPARE(*seen, message);
                return;
            }
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(source));
        } else if (kind == "fifo") {
            pipe = source;
            if (!make_fifo(pipe))
                QSKIP("no named pipes here");
        } else if (kind == "zero") {
            source = QStringLiteral("/dev/zero");
            // Skipped when /dev/zero is missing or is an ordinary file, since this case is about a
            // device.
            if (!QFileInfo::exists(source) || QFileInfo(source).isFile())
                QSKIP("no /dev/zero device here");
        } else if (kind == "large") {
            // (64 << 20) + 1 = 67108865 bytes, one byte over the limit.
            QVERIFY(make_sparse_file(source, (qint64(64) << 20) + 1));
        } else if (kind == "empty") {
            QVERIFY(write_file(source, QByteArray()));
        } else if (kind == "latin-1") {
            QVERIFY(write_file(source, "caf\xE9"));
        }

        // A negative value means the read counter is not available, and the read check below is
        // then skipped.
        const qint64 read_before = bytes_read_so_far();
        // The guard gets the pipe's path, which is empty outside the fifo case; finish() returning
        // true means the import was held up on the pipe.
        PipeGuard guard({pipe});
        QString seen;
        try {
            LessonManager(dir).import_txt(source);
        } catch (const LessonError& error) {
            seen = error.message();
        }
        // Checked before the message, so an import stuck on the pipe is reported as such and not
        // as a wrong message.
        QVERIFY2(!guard.finish(), "the import waited on the pipe");
        QCOMPARE(seen, message);
        if (!message.isEmpty()) {
            // A refusal leaves the folder with no entry at all, hidden ones included, so no
            // temporary either.
            QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
            // Refused on sight, without reading the device or the huge file first.
            if (read_before >= 0)
                QVERIFY2(bytes_read_so_far() - read_before < (1 << 20),
                         qPrintable(QString::number(bytes_read_so_far() - read_before)));
        } else {
            // A readable file is imported whatever its content, under its own name.
            QCOMPARE(file_names_of(LessonManager(dir).get_all()), QStringList({"source.txt"}));
        }
    }

    // A program killed while importing must not leave half a lesson under the lesson's name: the
    // listing would show it, and a learner would type a text cut in the middle.
    void a_killed_import_never_leaves_half_a_lesson()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("needs fork and kill");
#else
        TempHome home;
        const QString dir = lessons_folder(home);
        const QString source = home.path() + QStringLiteral("/grand.txt");
        QByteArray content("# Le\xC3\xA7on 1 - Grand\n\n");
        // Grown to at least 24 MiB so the write lasts long enough to be killed partway through.
        for (int i = 0; content.size() < (24 << 20); ++i)
            content += "ligne " + QByteArray::number(i) + " : le d\xC3\xA9veloppement requiert un clavier solide\n";
        QVERIFY(write_file(source, content));

        const auto start_import = [&] {
            // The child runs the import and leaves through _exit, which skips the exit handlers
            // and stdio buffers inherited from the test process; the parent gets the pid, or -1
            // when fork fails.
            const pid_t pid = ::fork();
            if (pid == 0) {
                try {
                    LessonManager(dir).import_txt(source);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            return pid;
        };
        // Hidden entries count, so the first temporary to appear ends the wait.
        const auto folder_empty = [&] { return QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
        // Polls until the import begins writing into the folder; false when it ended first.
        const auto wait_for_writing = [&](pid_t pid, int* status) {
            while (folder_empty()) {
                // With WNOHANG the call returns at once; getting the pid back means the child has
                // already ended and status is filled in.
                if (::waitpid(pid, status, WNOHANG) == pid)
                    return false;
                ::usleep(100);
            }
            return true;
        };

        // How long the writing lasts here, until the lesson has its name, sets the spread of the
        // moments; it asserts nothing.
        QElapsedTimer clock;
        int status = 0;
        const pid_t probe = start_import();
        QVERIFY(probe > 0);
        QVERIFY(wait_for_writing(probe, &status));
        clock.start();
        // Times from the first entry to the lesson showing under its name, or to the child's end.
        while (!QFileInfo::exists(dir + QStringLiteral("/grand.txt")) && ::waitpid(probe, &status, WNOHANG) == 0)
            ::usleep(100);
        // Half as long again as that time in microseconds, and at least 1 ms: a 20 ms write gives
        // 20000 × 3 / 2 = 30000 µs.
        const auto spread_us = quint32(std::max<qint64>(1000, clock.nsecsElapsed() / 1000 * 3 / 2));
        ::waitpid(probe, &status, 0);
        // Removing the probe's lesson makes every round start with an empty folder; the QVERIFY
        // also checks that the probe completed its import.
        QVERIFY(QFile::remove(dir + QStringLiteral("/grand.txt")));

        // A fixed seed gives the same moments on every run, so a failure can be repeated.
        QRandomGenerator moments(7);
        for (int round = 0; round < 8; ++round) {
            const pid_t pid = start_import();
            QVERIFY(pid > 0);
            // Once the import has begun writing into the folder, a random moment more: the
            // first round kills it at once, the later ones spread over the writing and past it.
            if (wait_for_writing(pid, &status)) {
                ::usleep(round == 0 ? 0 : moments.bounded(spread_us));
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }

            // Whatever the moment, a lesson in the folder is whole.
            for (const QString& name : QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
                // QDir::Files without QDir::Hidden leaves hidden entries out, so only visible .txt
                // names are checked, each for full size and identical bytes.
                QCOMPARE(QFileInfo(dir + u'/' + name).size(), content.size());
                QVERIFY(read_file(dir + u'/' + name) == content);
                QVERIFY(QFile::remove(dir + u'/' + name));
            }
            // A temporary left behind is no lesson; stale, a listing removes it.
            QVERIFY(LessonManager(dir).get_all().empty());
            // Every entry left is aged by make_stale, so the next listing must remove them all.
            for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                QVERIFY(make_stale(dir + u'/' + name));
            QVERIFY(LessonManager(dir).get_all().empty());
            QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
#endif
    }

    // A disk that fills up during the write leaves nothing at all: no lesson, no temporary.
    void a_failing_write_leaves_nothing()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("needs fork and a file size limit");
#else
        TempHome home;
        const QString dir = lessons_folder(home);
        const QString source = home.path() + QStringLiteral("/texte.txt");
        // 4 MiB of 'a', four times the limit the child sets.
        QVERIFY(write_file(source, QByteArray(4 << 20, 'a')));
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // Files of this process end at 1 MiB: what a full disk does to a write.
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are both 1 MiB; with SIGXFSZ ignored, a write past the limit
            // fails with an error and does not end the process.
            const rlimit limit{1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Exit code 3 means the expected save message, 2 any other LessonError and 0 an import
            // that went through.
            try {
                LessonManager(dir).import_txt(source);
            } catch (const LessonError& error) {
                ::_exit(error.message().startsWith(QStringLiteral("Impossible d'enregistrer la leçon : ")) ? 3 : 2);
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        // Any other exception ends the child without a normal exit, which WIFEXITED catches.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
        // No temporary is left after the failed write either.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
#endif
    }

    // Only our own stale temporaries go: a second program's fresh one, and whatever the learner
    // keeps under a name that merely looks alike, stay.
    void listing_removes_stale_import_temporaries_only()
    {
        TempHome home;
        const QString dir = lessons_folder(home);
        QVERIFY(write_file(dir + QStringLiteral("/notes.txt"), "# Leçon 1 - Notes\nx"));
        // leave_temporary leaves a file the way an interrupted import would; the first is aged
        // below and the second is not.
        const QString stale = leave_temporary(dir, QStringLiteral("import"), "# Leçon 2 - Moiti");
        const QString fresh = leave_temporary(dir, QStringLiteral("import"), "# Leçon 3 - En cours");
        QVERIFY(make_stale(stale));
        // These names look like the temporaries without having their form, and they must stay even
        // when stale.
        const QStringList kept_names = {QStringLiteral(".import.clavora-AbCdE"), QStringLiteral("import.clavora-AbCdEf"),
                                        QStringLiteral(".import.clavora-AbCdE1"), QStringLiteral("notes.txt.AbCdEf")};
        for (const QString& name : kept_names) {
            QVERIFY(write_file(dir + u'/' + name, "mine"));
            QVERIFY(make_stale(dir + u'/' + name));
        }
        // A folder and a symbolic link under names of that shape must stay, and the link's stale
        // target outside the folder must be left alone.
        QVERIFY(QDir(dir).mkdir(QStringLiteral(".dossier.clavora-AbCdEf")));
        const QString outside = home.path() + QStringLiteral("/ailleurs.txt");
        QVERIFY(write_file(outside, "mine"));
        QVERIFY(make_stale(outside));
        QVERIFY(QFile::link(outside, dir + QStringLiteral("/.lien.clavora-AbCdEf")));

        // Temporaries are never listed as lessons, stale or not.
        QCOMPARE(file_names_of(LessonManager(dir).get_all()), QStringList({"notes.txt"}));
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(fresh));
        for (const QString& name : kept_names)
            QCOMPARE(read_file(dir + u'/' + name), QByteArray("mine"));
        QVERIFY(QFileInfo(dir + QStringLiteral("/.dossier.clavora-AbCdEf")).isDir());
        QVERIFY(QFileInfo(dir + QStringLiteral("/.lien.clavora-AbCdEf")).isSymLink());
        QCOMPARE(read_file(outside), QByteArray("mine"));
    }

    void import_reports_failed_write()
    {
        TempHome home;
        const QString source = home.path() + QStringLiteral("/texte.txt");
        QVERIFY(write_file(source, "du texte"));
        try {
            // The folder does not exist, so saving the lesson must fail.
            LessonManager(home.path() + QStringLiteral("/pas_de_dossier")).import_txt(source);
            QFAIL("imported into a missing folder");
        } catch (const LessonError& error) {
            // The prefix is 36 characters, so a message longer than 40 carries at least five more:
            // the reason after the colon.
            QVERIFY2(error.message().startsWith(QStringLiteral("Impossible d'enregistrer la leçon : "))
                         && error.message().size() > 40,
                     qPrintable(error.message()));
        }
        // A failed save leaves the source as it was.
        QCOMPARE(read_file(source), QByteArray("du texte"));
    }
};

QTEST_GUILESS_MAIN(TestLessonImport)
#include "test_lesson_import.moc"
