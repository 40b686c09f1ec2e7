// Progress that travels: a profile exported to a file and imported on another computer, merged
// into a profile of the same name, and every kind of bad file refused without a change.
#include "core/exchange/profile_exchange.h"
#include "core/exchange/progress_archive.h"
#include "core/i18n.h"

#include "exchange_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <optional>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace clavora;
using namespace clavora::test;

namespace {

// Any character a learner may type in a name, including what a file name or SQL text must not hold.
const QString ODD_NAME = QStringLiteral("Zoé \"O'Brien\" / 🎹 <a>; DROP TABLE users;--");

// Where every profile of a file goes when nothing clashes, or into the clashing profile.
QList<ImportTarget> default_targets(const QString& db_path, const ProgressArchive& archive, bool merge = true)
{
    Database db(QFileInfo(db_path).absolutePath());
    const QList<UserRow> users = db.get_users();
    QList<ImportTarget> targets(qsizetype(archive.profiles.size()));
    for (const ProfileClash& clash : find_clashes(users, archive)) {
        if (merge)
            targets[clash.archive_index].merge_into = clash.existing_id;
        else
            targets[clash.archive_index].new_name = free_profile_name(users, {}, archive.profiles[size_t(clash.archive_index)].name);
    }
    return targets;
}

QByteArray fingerprint(const QString& path)
{
    return QCryptographicHash::hash(read_file(path), QCryptographicHash::Sha256);
}

int user_id(const QString& path, const QString& name)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    auto q = db.prepare("SELECT id FROM users WHERE name = ?1");
    q.bind_all(name);
    return q.step() ? int(q.integer(0)) : 0;
}

// A source folder with two learners besides the default profile, one of them with an odd name.
struct Source {
    Home home;
    std::optional<Database> db;
    int lea = 0;
    int odd = 0;

    Source()
    {
        db.emplace(home.dir, home.clock);
        lea = db->create_user(QStringLiteral("Léa"));
        odd = db->create_user(ODD_NAME);
        db->set_current_user(lea, QStringLiteral("Léa"));
        play(*db, home.clock, QStringLiteral("01_base.txt"), 5, 120);
        play(*db, home.clock, QStringLiteral("02_haut.txt"), 3, 150);
        // A session without a layout, as files from older versions hold.
        exec(home.file(), QStringLiteral("UPDATE sessions SET keyboard_layout = NULL WHERE id = 2"));
        db->set_current_user(odd, ODD_NAME);
        play(*db, home.clock, QStringLiteral("03_mots.txt"), 2, 90);
        db->set_current_user(1, QStringLiteral("Défaut"));
        type_key_figures(home, lea);
    }
    QString keys_file() const { return home.dir + QStringLiteral("/keystats.db"); }
    QString exported(const QList<int>& ids)
    {
        const QString path = home.home.path() + QStringLiteral("/export.json");
        export_profiles(home.file(), ids, path, home.clock.local_now());
        return path;
    }
};

} // namespace

class TestProfileExchange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { set_language(QStringLiteral("fr")); }

    // The whole road: a profile exported on one computer and imported on another arrives with its
    // name, creation date, every session column and its lesson progress, byte for byte in the table.
    void export_then_import_into_a_fresh_folder_gives_the_same_profile()
    {
        Source source;
        const QString path = source.exported({source.lea, source.odd});
        Home target;
        { Database fresh(target.dir, target.clock); }
        const ProgressArchive archive = read_archive(path);
        QCOMPARE(int(archive.profiles.size()), 2);
        QVERIFY(find_clashes(Database(target.dir, target.clock).get_users(), archive).isEmpty());

        const ImportReport report = import_archive(target.file(), archive, default_targets(target.file(), archive));
        QCOMPARE(report.profiles_created, 2);
        QCOMPARE(report.sessions_added, qint64(10));
        for (const QString& name : {QStringLiteral("Léa"), ODD_NAME}) {
            const QStringList before = profile_rows(source.home.file(), name);
            QVERIFY(before.size() > 3);
            QCOMPARE(profile_rows(target.file(), name), before);
        }
        // The figures the pages show come out the same.
        Database moved(target.dir, target.clock);
        const GlobalStats a = source.db->get_global_stats_for(source.lea);
        const GlobalStats b = moved.get_global_stats_for(user_id(target.file(), QStringLiteral("Léa")));
        QCOMPARE(b.sessions, a.sessions);
        QCOMPARE(b.best_cpm, a.best_cpm);
        QCOMPARE(b.avg_accuracy, a.avg_accuracy);
        QCOMPARE(b.total_seconds, a.total_seconds);
    }

    // The second import of a file finds every session there already.
    void importing_twice_adds_nothing()
    {
        Source source;
        const QString path = source.exported({source.lea});
        const ProgressArchive archive = read_archive(path);
        const QStringList before = profile_rows(source.home.file(), QStringLiteral("Léa"));
        // Into the very profile it came from: everything is present.
        const ImportReport report = import_archive(source.home.file(), archive, default_targets(source.home.file(), archive));
        QCOMPARE(report.profiles_merged, 1);
        QCOMPARE(report.sessions_added, qint64(0));
        QCOMPARE(report.sessions_present, qint64(8));
        QCOMPARE(profile_rows(source.home.file(), QStringLiteral("Léa")), before);

        // Into a fresh folder, twice.
        Home target;
        { Database fresh(target.dir, target.clock); }
        import_archive(target.file(), archive, default_targets(target.file(), archive));
        const ImportReport again = import_archive(target.file(), archive, default_targets(target.file(), archive));
        QCOMPARE(again.sessions_added, qint64(0));
        QCOMPARE(profile_rows(target.file(), QStringLiteral("Léa")), before);
        QCOMPARE(count_of(target.file(), "SELECT COUNT(*) FROM users"), qint64(2));
    }

    // Two computers, one learner: the sessions of both end up in one profile, each once, and the
    // lesson's progress is that of all of them together.
    void merging_keeps_both_histories_and_recomputes_progress()
    {
        Source source;
        const QString path = source.exported({source.lea});

        Home other;
        {
            Database db(other.dir, other.clock);
            // "LÉA" is the same learner: names clash whatever their letter case.
            const int id = db.create_user(QStringLiteral("LÉA"));
            db.set_current_user(id, QStringLiteral("LÉA"));
            other.clock.set_local(QDateTime(QDate(2027, 1, 5), QTime(8, 0)));
            // A slower session of the same lesson, newer than every session of the file, and a
            // completed lesson of its own.
            db.save_session(QStringLiteral("Leçon 01_base.txt"), QStringLiteral("01_base.txt"), 60, 12, 50.0, 9, 30.0,
                            70, QStringLiteral("QWERTZ"));
            db.save_session(QStringLiteral("Leçon 09.txt"), QStringLiteral("09.txt"), 300, 60, 99.0, 0, 30.0,
                            310, QStringLiteral("QWERTZ"));
        }
        const ProgressArchive archive = read_archive(path);
        const QList<ProfileClash> clashes = find_clashes(Database(other.dir, other.clock).get_users(), archive);
        QCOMPARE(clashes.size(), 1);
        QCOMPARE(clashes[0].existing_name, QStringLiteral("LÉA"));

        const ImportReport report = import_archive(other.file(), archive, default_targets(other.file(), archive));
        QCOMPARE(report.profiles_merged, 1);
        QCOMPARE(report.sessions_added, qint64(8));
        QCOMPARE(count_of(other.file(), "SELECT COUNT(*) FROM sessions"), qint64(10));
        const QStringList rows = profile_rows(other.file(), QStringLiteral("LÉA"));
        // Lesson 1: 5 imported + 1 own; best of all, latest date, completed by an imported 93.75.
        QVERIFY2(rows.contains(QStringLiteral("progress '01_base.txt',148,93.75,6,'2027-01-05 08:00',1")),
                 qPrintable(rows.join(u'\n')));
        QVERIFY(rows.contains(QStringLiteral("progress '09.txt',300,99.0,1,'2027-01-05 08:00',1")));
        const QStringList from = profile_rows(source.home.file(), QStringLiteral("Léa"));
        QVERIFY(rows.contains(from.filter(QStringLiteral("progress '02_haut.txt'")).value(0)));
        // Importing under another name leaves the existing profile alone.
        const ImportReport renamed = import_archive(other.file(), archive, default_targets(other.file(), archive, false));
        QCOMPARE(renamed.profiles_created, 1);
        QCOMPARE(profile_rows(other.file(), QStringLiteral("LÉA")), rows);
        QCOMPARE(profile_rows(other.file(), QStringLiteral("Léa (2)")).mid(1), from.mid(1));
    }

    void free_names_and_file_names()
    {
        const QList<UserRow> users = {{1, QStringLiteral("Défaut"), {}}, {2, QStringLiteral("Léa"), {}},
                                      {3, QStringLiteral("léa (2)"), {}}};
        QCOMPARE(free_profile_name(users, {}, QStringLiteral("Léa")), QStringLiteral("Léa (3)"));
        QCOMPARE(free_profile_name(users, {QStringLiteral("LÉA (3)")}, QStringLiteral("Léa")), QStringLiteral("Léa (4)"));
        const QString name = archive_file_name(ODD_NAME, QDate(2026, 3, 14));
        QVERIFY(name.startsWith(QStringLiteral("Clavora_Zoé _O'Brien_ _ 🎹 _a_; DROP")));
        QVERIFY(name.endsWith(QStringLiteral("_20260314.json")));
        for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
            QVERIFY(!name.contains(c));
        // A very long name is cut, never past what a file system takes.
        QVERIFY(archive_file_name(QString(300, QChar(0x00e9)), QDate(2026, 3, 14)).toUtf8().size() < 255);
    }

    // A fault on the way (here: a name taken by another program between the question and the
    // import) undoes the profiles, sessions and key figures already written, in both files.
    void a_failing_import_changes_nothing()
    {
        Source source;
        const ProgressArchive archive = read_archive(source.exported({source.lea, source.odd}));
        Home target;
        { Database(target.dir, target.clock).create_user(QStringLiteral("Zoé")); }
        KeyStore(target.dir, target.clock).record(2, QStringLiteral("AZERTY"), {{U'z', true, -1}, {U'o', false, 120}});
        const QString keys = target.dir + QStringLiteral("/keystats.db");
        const QByteArray before = fingerprint(target.file());
        const QByteArray keys_before = fingerprint(keys);
        QList<ImportTarget> targets(2);
        targets[1].new_name = QStringLiteral("Zoé");  // taken exactly: the table refuses it
        // Léa's key figures were written to the other file before the fault.
        QVERIFY(!archive.profiles[0].exercises.empty());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, import_archive(target.file(), archive, targets));
        QCOMPARE(fingerprint(target.file()), before);
        QCOMPARE(fingerprint(keys), keys_before);
        QCOMPARE(count_of(target.file(), "SELECT COUNT(*) FROM sessions"), qint64(0));
    }

    void bad_files_are_refused_with_a_reason_data()
    {
        QTest::addColumn<QString>("edit");   // how the good file is spoiled
        QTest::addColumn<QString>("reason"); // a part of the message
        const QString type = QStringLiteral("n'a pas le bon type");
        const QString bounds = QStringLiteral("hors des limites");
        QTest::newRow("another program's JSON") << "other_json" << "ce n'est pas un fichier de progression de Clavora";
        QTest::newRow("not JSON at all") << "png" << "ce n'est pas un fichier de progression de Clavora";
        QTest::newRow("empty") << "empty" << "ce n'est pas un fichier de progression de Clavora";
        QTest::newRow("newer version") << "s/\"version\": 1/\"version\": 2/" << "version plus récente de Clavora (format 2)";
        QTest::newRow("version as text") << "s/\"version\": 1/\"version\": \"1\"/" << "« version » manque ou " + type;
        QTest::newRow("truncated") << "truncate" << "incomplet ou endommagé";
        QTest::newRow("damaged byte") << "bad_utf8" << "incomplet ou endommagé";
        QTest::newRow("cpm as text") << "s/, 120, 24,/, \"120\", 24,/" << "profil 1, session 1 : « cpm » manque ou " + type;
        QTest::newRow("cpm with a fraction") << "s/, 120, 24,/, 120.5, 24,/" << "« cpm » manque ou " + type;
        QTest::newRow("negative errors") << "s/, 81.2, 0,/, 81.2, -3,/" << "« errors » vaut -3, " + bounds;
        QTest::newRow("accuracy above 100") << "s/, 81.2, 0,/, 150, 0,/" << "« accuracy » vaut 150, " + bounds + " (de 0 à 100)";
        QTest::newRow("absurd duration") << "s/, 40.5,/, 1e300,/" << "« duration_seconds » vaut 1e+300, " + bounds;
        QTest::newRow("absurd speed") << "s/, 120, 24,/, 999999999999, 24,/" << "« cpm » vaut 999999999999, " + bounds;
        QTest::newRow("completed 2") << "s/\"completed\": 1/\"completed\": 2/" << "« completed » vaut 2";
        QTest::newRow("row too short") << "s/, 120, 24,/,/" << "une session est une liste de 10 valeurs";
        QTest::newRow("columns renamed") << "s/\"cpm\", \"wpm\"/\"wpm\", \"cpm\"/" << "« session_columns »";
        QTest::newRow("no name") << "s/\"name\": \"Léa\"/\"name\": \"   \"/" << "le nom est vide ou trop long";
        QTest::newRow("control character in name") << "s/\"name\": \"Léa\"/\"name\": \"L\\u0007a\"/" << "caractères de contrôle";
        QTest::newRow("no profile") << "s/\"profiles\": \\[/\"profiles\": [], \"x\": [/" << "aucun profil";
        QTest::newRow("same name twice") << "twice" << "deux profils portent le nom «LÉA»";
        QTest::newRow("extensions not an object") << "s/\"extensions\": {}\n}/\"extensions\": 3\n}/" << "« extensions »";
        QTest::newRow("time as text") << "s/\"ms\": [null,97,/\"ms\": [null,\"97\",/" << "exercice 1 : « ms » manque ou " + type;
        QTest::newRow("time with a fraction") << "s/\"ms\": [null,97,/\"ms\": [null,97.5,/" << "« ms » manque ou " + type;
        QTest::newRow("negative time") << "s/\"ms\": [null,97,/\"ms\": [null,-97,/" << "« ms » vaut -97, " + bounds + " (de 0 à 5000)";
        QTest::newRow("absurd time") << "s/\"ms\": [null,97,/\"ms\": [null,9700000000,/" << "« ms » vaut 9700000000, " + bounds;
        QTest::newRow("a time too few") << "s/\"ms\": [null,97,/\"ms\": [97,/" << "« ms » n'a pas une valeur par caractère de « text »";
        QTest::newRow("misses out of order") << "s/\"misses\": [3,8,/\"misses\": [8,3,/" << "« misses » doit donner des positions du texte";
        QTest::newRow("miss past the text") << "s/\"misses\": [3,8,/\"misses\": [3,8000,/" << "« misses » doit donner des positions du texte";
        QTest::newRow("unknown session") << "s/\"session\": 0,/\"session\": 8,/"
                                         << "profil 1, exercice 1 : « session » vaut 8, mais le profil n'a pas de session de ce numéro";
        QTest::newRow("session as text") << "s/\"session\": 0,/\"session\": \"0\",/" << "« session » manque ou " + type;
        QTest::newRow("layout with a control character") << "s/\"layout\": \"AZERTY\"/\"layout\": \"AZ\\u001bERTY\"/"
                                                         << "« layout » est trop long ou contient des caractères de contrôle";
        QTest::newRow("layout of blanks") << "s/\"layout\": \"AZERTY\"/\"layout\": \"  \"/" << "le nom de la disposition est vide ou trop long";
        QTest::newRow("layout too long") << "s/\"layout\": \"AZERTY\"/\"layout\": \"" + QString(201, u'Q') + "\"/"
                                         << "le nom de la disposition est vide ou trop long";
        QTest::newRow("finished not a date") << "s/\"finished\": \"2026-/\"finished\": \"lundi 2026-/" << "« finished » manque ou " + type;
        QTest::newRow("text empty") << "s/\"text\": \"les/\"text\": \"\", \"x\": \"les/" << "« text » manque ou " + type;
        QTest::newRow("key figures not an object") << "s/\"key_figures\": {/\"key_figures\": [], \"x\": {/" << "« key_figures »";
        QTest::newRow("key figures without version") << "s/{\"version\": 1, \"exercises\"/{\"exercises\"/" << "key_figures : « version »";
        QTest::newRow("huge list of times") << "huge_times" << "il y a plus de";
        QTest::newRow("larger than the limit") << "huge" << "il dépasse 256 Mio";
        QTest::newRow("named pipe") << "fifo" << "ce n'est pas un fichier ordinaire";
        QTest::newRow("folder") << "folder" << "c'est un dossier";
        QTest::newRow("missing") << "missing" << "le fichier n'existe pas";
    }

    // Whatever is wrong with the file, the message names it and says why, and the database stays
    // exactly as it was.
    void bad_files_are_refused_with_a_reason()
    {
        QFETCH(QString, edit);
        QFETCH(QString, reason);
        Source source;
        const QByteArray good = read_file(source.exported({source.lea}));
        QByteArray bad = good;
        const QString path = source.home.home.path() + QStringLiteral("/spoilt file.json");
        if (edit == QLatin1String("other_json")) {
            bad = R"({"name": "Léa", "version": 1, "profiles": []})";
        } else if (edit == QLatin1String("png")) {
            bad = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        } else if (edit == QLatin1String("empty")) {
            bad.clear();
        } else if (edit == QLatin1String("truncate")) {
            bad.truncate(good.size() / 2);
        } else if (edit == QLatin1String("bad_utf8")) {
            bad.replace("Léa", "L\xff\xfe" "a");
        } else if (edit == QLatin1String("twice")) {
            const qsizetype start = good.indexOf("    {\n");
            const qsizetype end = good.lastIndexOf("\n  ],");
            QByteArray second = good.mid(start, end - start);
            second.replace("\"name\": \"Léa\"", "\"name\": \"LÉA\"");
            bad = good.left(end) + ",\n" + second + good.mid(end);
        } else if (edit == QLatin1String("huge_times")) {
            // More times in one list than a file may hold strokes, as a damaged or hostile file might.
            QByteArray many;
            many.reserve(2 * (KEY_FIGURES_STROKES_MAX + 1));
            for (qint64 i = 0; i <= KEY_FIGURES_STROKES_MAX; ++i)
                many += "0,";
            const QByteArray first = "\"ms\": [null,";
            bad.replace(bad.indexOf(first), first.size(), "\"ms\": [" + many + "null,");
        } else if (edit.startsWith(QLatin1String("s/"))) {
            const QStringList parts = edit.split(u'/');
            // Patterns hold "/" nowhere; the replacement's "\\[" only escapes for this split.
            QString from = parts[1];
            from.replace(QStringLiteral("\\["), QStringLiteral("["));
            QVERIFY2(bad.contains(from.toUtf8()), qPrintable(from));
            bad.replace(bad.indexOf(from.toUtf8()), from.toUtf8().size(), parts[2].toUtf8());
        }
        if (edit == QLatin1String("huge")) {
            QVERIFY(make_sparse_file(path, qint64(1) << 30));
        } else if (edit == QLatin1String("fifo")) {
            if (!make_fifo(path))
                QSKIP("no named pipes here");
        } else if (edit == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (edit != QLatin1String("missing")) {
            QVERIFY(write_file(path, bad));
        }

        const QByteArray before = fingerprint(source.home.file());
        const QByteArray keys_before = fingerprint(source.keys_file());
        QString message;
        try {
            const ProgressArchive archive = read_archive(path);
            import_archive(source.home.file(), archive, default_targets(source.home.file(), archive));
        } catch (const ArchiveError& error) {
            message = error.reason();
        }
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.startsWith(QStringLiteral("Le fichier «%1» ne peut pas être importé : ").arg(path)), qPrintable(message));
        QVERIFY(message.endsWith(QStringLiteral("Rien n'a été modifié.")));
        QCOMPARE(fingerprint(source.home.file()), before);
        QCOMPARE(fingerprint(source.keys_file()), keys_before);
    }

    // The example of the format's description, written by hand: recomputed progress for the
    // lesson with sessions, kept progress for the one without, a profile without sessions.
    void a_hand_written_file_is_read_as_documented()
    {
        Home target;
        { Database fresh(target.dir, target.clock); }
        const ProgressArchive archive = read_archive(data_path(QStringLiteral("archive/two_profiles.json")));
        QCOMPARE(archive.exported, QStringLiteral("2026-03-14 09:26"));
        const ImportReport report = import_archive(target.file(), archive, default_targets(target.file(), archive));
        QCOMPARE(report.profiles_created, 2);
        QCOMPARE(profile_rows(target.file(), QStringLiteral("Léa")),
                 QStringList({"user 'Léa','2026-03-14'",
                              "session '2026-03-14 09:27','Leçon 1 - Rangée de base','01_rangee_base_index.txt',182,36,96.5,3,61.25,190,'AZERTY'",
                              "session '2026-03-14 09:40','Leçon 1 - Rangée de base','01_rangee_base_index.txt',150,30,88.0,7,70.5,160,NULL",
                              "progress '01_rangee_base_index.txt',182,96.5,2,'2026-03-14 09:40',1",
                              "progress 'ancienne.txt',90,80.0,4,NULL,0"}));
        QCOMPARE(profile_rows(target.file(), QStringLiteral("Zoé \"O'Brien\" / 🎹")),
                 QStringList({"user 'Zoé \"O''Brien\" / 🎹','2026-03-15'"}));
    }

    // Members a later version adds (per-key figures, say) are read past; the rest imports.
    void unknown_sections_are_ignored()
    {
        Source source;
        QByteArray bytes = read_file(source.exported({source.lea}));
        bytes.replace("\"extensions\": {}\n    }", "\"extensions\": {\"keystats\": {\"a\": [1, 2, [3]]}}\n    }");
        bytes.replace("\"exported\"", "\"program\": \"Clavora 2\", \"exported\"");
        const ProgressArchive archive = parse_archive(bytes, QStringLiteral("x.json"));
        QCOMPARE(int(archive.profiles[0].sessions.size()), 8);
        QCOMPARE(archive.profiles[0].sessions[1].keyboard_layout, QString());
        QCOMPARE(archive.profiles[0].sessions[0].keyboard_layout, QStringLiteral("AZERTY"));
    }

    // A program killed at any moment of an import leaves the database and the key figures file
    // as they were before, or both with the whole import: never half of it, never one without
    // the other.
    void a_killed_import_leaves_all_or_nothing()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("needs fork and kill");
#else
        Home source;
        int id = 0;
        {
            Database db(source.dir, source.clock);
            id = db.create_user(QStringLiteral("Grand"));
        }
        // A long history, written straight into the file.
        exec(source.file(), QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
            " INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
            " duration_seconds, chars_typed, keyboard_layout) SELECT %1, printf('2026-01-01 %02d:%02d', i / 60 % 24, i % 60),"
            " 'Leçon', printf('%03d.txt', i % 50), 100 + i % 300, 20, 80.0 + i % 20, i % 9, 60.5, 400, 'AZERTY' FROM n").arg(id));
        // Eight keys of key figures per session.
        const QString source_keys = source.dir + QStringLiteral("/keystats.db");
        { KeyStore(source.dir, source.clock); }
        exec(source_keys, QStringLiteral(
            "ATTACH DATABASE '%1' AS p;"
            " INSERT INTO exercises (id, user_id, layout, finished, session_id, session_date)"
            " SELECT id, user_id, 'AZERTY', date, id, date FROM p.sessions;"
            " WITH RECURSIVE k(pos) AS (SELECT 0 UNION ALL SELECT pos + 1 FROM k WHERE pos < 7)"
            " INSERT INTO strokes (exercise_id, pos, expected, first_right, ms)"
            " SELECT e.id, k.pos, 97 + (e.id + k.pos) % 26, (e.id + k.pos) % 7 != 0, 100 + 10 * k.pos FROM exercises e, k;").arg(source.file()));
        const QString path = source.home.path() + QStringLiteral("/grand.json");
        export_profiles(source.file(), {id}, path, source.clock.local_now());
        const ProgressArchive archive = read_archive(path);

        QCOMPARE(qint64(archive.profiles[0].exercises.size()), qint64(40000));

        Home target;
        const QString journal = target.file() + QStringLiteral("-journal");
        const QString keys = target.dir + QStringLiteral("/keystats.db");
        const auto reset_target = [&] {
            for (const QString& file : {target.file(), keys})
                for (const QString& suffix : {QString(), QStringLiteral("-journal")})
                    QFile::remove(file + suffix);
            Database(target.dir, target.clock).create_user(QStringLiteral("Autre"));
            KeyStore(target.dir, target.clock).record(2, QStringLiteral("AZERTY"), {{U'a', true, -1}, {U'b', false, 90}});
        };
        const auto start = [&] {
            const pid_t pid = ::fork();
            if (pid == 0) {
                try {
                    import_archive(target.file(), archive, {ImportTarget{}});
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            return pid;
        };
        // How long an import lasts here sets the spread of the moments; it asserts nothing.
        reset_target();
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        const pid_t probe = start();
        QVERIFY(probe > 0);
        ::waitpid(probe, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const auto spread_us = quint32(std::max<qint64>(2000, clock.nsecsElapsed() / 1000 * 3 / 2));

        QRandomGenerator moments(11);
        int midway = 0;
        // At least eight rounds, and more until one kill fell inside the write.
        for (int round = 0; round < 40 && (round < 8 || midway == 0); ++round) {
            reset_target();
            const pid_t pid = start();
            QVERIFY(pid > 0);
            ::usleep(moments.bounded(spread_us));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            if (QFileInfo(journal).size() > 0)
                ++midway;
            // The next opening of each file rolls a half-written transaction back; the key
            // figures file is read first, so it cannot lean on progress.db having been opened.
            const qint64 exercises = count_of(keys, "SELECT COUNT(*) FROM exercises");
            const qint64 strokes = count_of(keys, "SELECT COUNT(*) FROM strokes");
            const qint64 counted = count_of(keys, "SELECT SUM(count) FROM unit_totals WHERE kind = 1");
            const qint64 sessions = count_of(target.file(), "SELECT COUNT(*) FROM sessions");
            const qint64 users = count_of(target.file(), "SELECT COUNT(*) FROM users");
            QVERIFY2((sessions == 0 && users == 2 && exercises == 1 && strokes == 2)
                         || (sessions == 40000 && users == 3 && exercises == 40001 && strokes == 2 + 8 * 40000),
                     qPrintable(QStringLiteral("%1 sessions, %2 profiles, %3 exercises, %4 strokes")
                                    .arg(sessions).arg(users).arg(exercises).arg(strokes)));
            QCOMPARE(counted, strokes);
            for (const QString& file : {target.file(), keys})
                QCOMPARE(values(file, QStringLiteral("SELECT integrity_check AS v FROM pragma_integrity_check()")),
                         QStringList({QStringLiteral("ok")}));
        }
        // Some kill landed while the transaction was open; otherwise the test showed nothing.
        QVERIFY2(midway > 0, "no kill happened during the write");
#endif
    }
};

QTEST_GUILESS_MAIN(TestProfileExchange)
#include "test_profile_exchange.moc"
