// The key figures: what an exercise records per position, how the key figures file keeps them
// beside progress.db, and what the statistics read back.
#include "core/keystats/key_store.h"
#include "core/typing/typing_engine.h"

#include "captured_stdout.h"
#include "database_fixture.h"

#include <QFile>
#include <QElapsedTimer>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace clavora;
using namespace clavora::test;

namespace {

KeyStroke stroke(char32_t c, bool right, int ms = -1)
{
    return {c, right, ms};
}

// `text` typed right, each key `ms` after the one before.
KeyStrokes typed(const QString& text, int ms, const QString& missed = QString())
{
    KeyStrokes out;
    const std::u32string chars = text.toStdU32String();
    const std::u32string misses = missed.toStdU32String();
    for (std::size_t i = 0; i < chars.size(); ++i)
        out.push_back({chars[i], misses.find(chars[i]) == std::u32string::npos, i == 0 ? -1 : ms});
    return out;
}

const KeyStore::Figures* find(const QList<KeyStore::Figures>& list, const QString& unit)
{
    for (const auto& f : list)
        if (f.unit == unit)
            return &f;
    return nullptr;
}

QString key_store_path(const Home& h)
{
    return h.dir + QStringLiteral("/keystats.db");
}

} // namespace

class TestKeyFigures : public QObject {
    Q_OBJECT
private slots:
    // Known event times, a wrong key corrected, a dead key, a long pause: each position keeps
    // its first attempt and the time since the key accepted before it.
    void a_scripted_exercise_records_the_first_attempt_and_its_time()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("le thé a"));
        e.on_key("l", "l", 1000);
        e.on_key("e", "e", 1180);
        e.on_key(" ", "space", 1400);
        e.on_key("x", "x", 1700);               // wrong for "t"
        QVERIFY(e.backspace());
        e.on_key("t", "t", 1900);               // the correction is not a new measure
        e.on_key("h", "h", 2050);               // timed from the correction
        e.on_key("", "dead_acute", 2200);       // a dead key types nothing
        e.on_key("é", "eacute", 2400);          // its letter counts once
        clock.advance(7);
        e.on_key(" ", "space", 9000);           // 6.6 s later: a pause, no time
        const KeyOutcome last = e.on_key("a", "a", 9100);
        QVERIFY(last.finished);

        const KeyStrokes expected{stroke(U'l', true),       stroke(U'e', true, 180), stroke(U' ', true, 220),
                                  stroke(U't', false, 300), stroke(U'h', true, 150), stroke(U'é', true, 350),
                                  stroke(U' ', true),       stroke(U'a', true, 100)};
        QCOMPARE(last.finished->strokes, expected);
        QCOMPARE(e.strokes(), expected);
    }

    void pause_threshold_and_missing_times_data()
    {
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<int>("ms");
        QTest::newRow("exactly the threshold") << qint64(PAUSE_MS) << int(PAUSE_MS);
        QTest::newRow("one past it") << qint64(PAUSE_MS + 1) << -1;
        QTest::newRow("a clock that went back") << qint64(-5) << -1;
        QTest::newRow("no gap") << qint64(0) << 0;
    }
    void pause_threshold_and_missing_times()
    {
        QFETCH(qint64, gap);
        QFETCH(int, ms);
        TypingEngine e;
        e.set_text(QStringLiteral("ab"));
        e.on_key("a", "a", 100000);
        e.on_key("b", "b", 100000 + gap);
        QCOMPARE(e.strokes().at(1).ms, ms);
    }

    void a_key_without_a_time_leaves_the_next_one_untimed_too()
    {
        TypingEngine e;
        e.set_text(QStringLiteral("abc"));
        e.on_key("a", "a", 1000);
        e.on_key("b", "b");  // an on-screen click
        e.on_key("c", "c", 1300);
        QCOMPARE(e.strokes(), KeyStrokes({stroke(U'a', true), stroke(U'b', true), stroke(U'c', true)}));
    }

    void keys_and_sequences_add_up_per_layout_and_over_all_layouts()
    {
        Home h;
        KeyStore store(h.dir, h.clock);
        // "Ab" twice on AZERTY with "b" missed once; "ab" on BÉPO.
        store.record(1, "AZERTY", {stroke(U'A', true), stroke(U'b', false, 200)});
        store.record(1, "AZERTY", {stroke(U'a', true), stroke(U'b', true, 304)});
        store.record(1, "BÉPO", {stroke(U'a', true), stroke(U'b', true, 1012)});
        store.record(2, "AZERTY", {stroke(U'b', false, 999)});

        const auto azerty = store.keys(1, QStringLiteral("AZERTY"));
        QCOMPARE(azerty.size(), 2);
        const auto* b = find(azerty, "b");
        QVERIFY(b);
        QCOMPARE(b->count, 2);
        QCOMPARE(b->misses, 1);
        QCOMPARE(b->error_rate(), 0.5);
        QCOMPARE(b->median_ms, std::optional<int>(250));  // (200 + 300) / 2, times kept to 10 ms
        QCOMPARE(b->mean_ms, 252.0);
        QCOMPARE(find(azerty, "a")->count, 2);  // capital and small letter are one key
        QCOMPARE(find(azerty, "a")->median_ms, std::nullopt);

        const auto all = store.keys(1, std::nullopt);
        QCOMPARE(find(all, "b")->count, 3);
        QCOMPARE(find(all, "b")->median_ms, std::optional<int>(300));  // 200, 300, 1000
        QCOMPARE(store.layouts_of(1), QStringList({"AZERTY", "BÉPO"}));
        QCOMPARE(store.layouts_of(3), QStringList());
    }

    void rounded_times_and_medians()
    {
        QCOMPARE(KeyStore::rounded_time(0), 0);
        QCOMPARE(KeyStore::rounded_time(184), 180);
        QCOMPARE(KeyStore::rounded_time(185), 190);
        QCOMPARE(KeyStore::rounded_time(994), 990);
        QCOMPARE(KeyStore::rounded_time(996), 1000);
        QCOMPARE(KeyStore::rounded_time(1024), 1000);
        QCOMPARE(KeyStore::rounded_time(1025), 1050);
        QCOMPARE(KeyStore::median_of({}), std::nullopt);
        QCOMPARE(KeyStore::median_of({{100, 1}, {200, 1}, {900, 1}}), std::optional<int>(200));
        QCOMPARE(KeyStore::median_of({{100, 3}, {200, 1}, {900, 2}}), std::optional<int>(150));
        QCOMPARE(KeyStore::median_of({{100, 2}, {200, 2}}), std::optional<int>(150));
        QCOMPARE(KeyStore::median_of({{400, 5}}), std::optional<int>(400));
    }

    // The weakest need a minimum count; the highest error rate comes first, the slower one
    // among equal rates.
    void weakest_keys_and_sequences_need_enough_typings()
    {
        Home h;
        KeyStore store(h.dir, h.clock);
        KeyStrokes many;
        // "q" missed once in 30 (slow), "z" once in 30 (quick), "w" twice in 30, "x" missed in
        // its only typing, "k" never missed.
        for (int i = 0; i < 30; ++i) {
            many.push_back(stroke(U'q', i != 0, 400));
            many.push_back(stroke(U'z', i != 0, 200));
            many.push_back(stroke(U'w', i > 1, 200));
            many.push_back(stroke(U'k', true, 200));
            many.push_back(stroke(U' ', true, 200));
        }
        many.push_back(stroke(U'x', false, 200));
        store.record(1, "QWERTY", many);

        QStringList units;
        for (const auto& f : store.weakest_keys(1, QStringLiteral("QWERTY")))
            units << f.unit;
        QCOMPARE(units, QStringList({"w", "q", "z", " ", "k"}));

        // Sequences "qz", "zw" and "wk" come 30 times each (no space in a sequence);
        // "wk" is missed never, "zw" twice, "qz" once.
        units.clear();
        for (const auto& f : store.weakest_sequences(1, std::nullopt))
            units << f.unit;
        QCOMPARE(units, QStringList({"zw", "qz", "wk"}));
        const auto seq = store.weakest_sequences(1, QStringLiteral("QWERTY"));
        QCOMPARE(seq.first().count, 30);
        QCOMPARE(seq.first().misses, 2);
        QCOMPARE(seq.first().median_ms, std::optional<int>(200));
        QVERIFY(store.weakest_sequences(1, QStringLiteral("AZERTY")).isEmpty());
    }

    // Each stored session gets its layout: the statistics of one layout read only its sessions,
    // and a progress.db replaced since (same ids, other dates) links nothing.
    void a_layouts_history_has_only_the_sessions_typed_on_it()
    {
        Home h;
        Database db(h.dir, h.clock);
        KeyStore store(h.dir, h.clock);
        const StoredSession first = db.save_session("A", "a.txt", 100, 20, 90.0, 1, 30.0, 40, "AZERTY");
        h.clock.advance(120);
        const StoredSession second = db.save_session("B", "b.txt", 300, 60, 80.0, 5, 60.0, 90, "AZERTY");
        h.clock.advance(120);
        db.save_session("C", "c.txt", 500, 100, 70.0, 9, 10.0, 50, "AZERTY");  // no key figures
        store.record(1, "AZERTY", typed("ab", 100), first);
        store.record(1, "de(neo)", typed("ab", 100), second);
        store.record(1, "de(neo)", typed("ab", 100));  // free practice

        const auto azerty = store.layout_history(db.db_path(), 1, "AZERTY", 50);
        QCOMPARE(azerty.stats.sessions, 1);
        QCOMPARE(azerty.stats.best_cpm, 100);
        QCOMPARE(azerty.sessions.size(), 1);
        QCOMPARE(azerty.sessions[0].lesson_name, QStringLiteral("A"));
        const auto neo = store.layout_history(db.db_path(), 1, "de(neo)", 50);
        QCOMPARE(neo.stats.sessions, 1);
        QCOMPARE(neo.stats.avg_accuracy, 80.0);
        QCOMPARE(neo.stats.total_seconds, 60.0);
        QCOMPARE(neo.sessions[0].errors, 5);
        QCOMPARE(store.layout_history(db.db_path(), 2, "de(neo)", 50).stats.sessions, 0);

        exec(h.file(), "UPDATE sessions SET date = '2020-01-01 00:00'");
        QCOMPARE(store.layout_history(db.db_path(), 1, "AZERTY", 50).stats.sessions, 0);
    }

    // Clearing a profile's data and deleting a profile take its key figures along; the other
    // profiles keep theirs.
    void clearing_or_deleting_a_profile_erases_its_key_figures()
    {
        Home h;
        Database db(h.dir, h.clock);
        KeyStore store(h.dir, h.clock);
        db.on_profile_erased = [&](int id) { erase_key_figures(&store, id); };
        const int lea = db.create_user("Léa");
        const int tom = db.create_user("Tom");
        for (int id : {1, lea, tom})
            store.record(id, "AZERTY", typed("ab", 100));

        db.set_current_user(lea, "Léa");
        db.clear_all();
        db.delete_user(tom);
        QCOMPARE(store.layouts_of(lea), QStringList());
        QCOMPARE(store.layouts_of(tom), QStringList());
        QCOMPARE(store.layouts_of(1), QStringList({"AZERTY"}));
        QCOMPARE(values(key_store_path(h), "SELECT COUNT(*) AS v FROM strokes"), QStringList({"2"}));
        QCOMPARE(values(key_store_path(h), "SELECT DISTINCT user_id AS v FROM unit_times"), QStringList({"1"}));
    }

    void an_unusable_file_is_set_aside_and_a_new_one_started_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("a newer schema") << "newer";
        QTest::newRow("damaged pages") << "damaged";
    }
    void an_unusable_file_is_set_aside_and_a_new_one_started()
    {
        QFETCH(QString, how);
        Home h;
        { Database db(h.dir, h.clock); db.save_session("A", "a.txt", 100, 20, 90.0, 1, 30.0, 40, "AZERTY"); }
        const QByteArray progress = read_file(h.file());
        const QString path = key_store_path(h);
        if (how == "garbage") {
            QVERIFY(write_file(path, QByteArray("Ceci n'est pas une base de données.\n").repeated(200)));
        } else if (how == "foreign") {
            exec(path, "CREATE TABLE notes (id INTEGER, text TEXT); INSERT INTO notes VALUES (1, 'x')");
        } else if (how == "newer") {
            { KeyStore store(h.dir, h.clock); }
            exec(path, "PRAGMA user_version = 7");
        } else {
            {
                KeyStore store(h.dir, h.clock);
                for (int i = 0; i < 40; ++i)
                    store.record(1, "AZERTY", typed(QString(2000, u'a'), 100));
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            f.write(QByteArray(8192, '\xa5'));
        }
        const QByteArray before = read_file(path);

        CapturedStdout out;
        KeyStore store(h.dir, h.clock);
        QVERIFY(!store.set_aside_path().isEmpty());
        QCOMPARE(read_file(store.set_aside_path()), before);
        const QStringList lines = out.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("[keystats] "));
        QVERIFY(lines[0].contains(store.set_aside_path()));
        // The new file works, and progress.db was never touched.
        store.record(1, "AZERTY", typed("ab", 100));
        QCOMPARE(store.layouts_of(1), QStringList({"AZERTY"}));
        QCOMPARE(read_file(h.file()), progress);
        // A usable file stays where it is.
        KeyStore again(h.dir, h.clock);
        QVERIFY(again.set_aside_path().isEmpty());
    }

    // A child process writes exercises one after the other and is killed at some moment,
    // most likely in the middle of a write. Every exercise it finished is there in full; of
    // the one it was writing there is nothing or everything, and the totals agree with the
    // strokes.
    void a_kill_in_the_middle_of_a_write_keeps_the_exercises_before_it()
    {
        Home h;
        { KeyStore create(h.dir, h.clock); }
        constexpr int LENGTH = 20000;
        const QString path = key_store_path(h);
        // How long a write takes depends on the machine (and on sanitizers): rounds go on, each
        // killing a little later into the writes, until kills have landed in the middle of one.
        int landed = 0;
        for (int round = 0; round < 60 && landed < 2; ++round) {
            const int before = values(path, "SELECT COUNT(*) AS v FROM exercises").at(0).toInt();
            int fds[2];
            QCOMPARE(::pipe(fds), 0);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                KeyStore store(h.dir, h.clock);
                const KeyStrokes strokes = typed(QString(LENGTH, u'k'), 120, "k");
                for (int written = 1;; ++written) {
                    store.record(1, "AZERTY", strokes);
                    if (::write(fds[1], &written, sizeof written) != sizeof written)
                        ::_exit(1);
                }
            }
            QVERIFY(pid > 0);
            ::close(fds[1]);
            int committed = 0;
            int n = 0;
            // Two writes tell how long one takes here; the kill comes at a different point of the
            // next one each round.
            QElapsedTimer period;
            if (::read(fds[0], &n, sizeof n) == sizeof n)
                committed = n;
            period.start();
            if (::read(fds[0], &n, sizeof n) == sizeof n)
                committed = n;
            const qint64 one_write = std::max<qint64>(1, period.elapsed());
            QTest::qWait(int(one_write * (round % 10 + 1) / 11));
            ::kill(pid, SIGKILL);
            while (::read(fds[0], &n, sizeof n) == sizeof n)
                committed = n;
            ::close(fds[0]);
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFSIGNALED(status));
            // The journal of an unfinished transaction: this kill landed in the middle of a write.
            if (QFile::exists(path + "-journal"))
                ++landed;

            KeyStore store(h.dir, h.clock);
            QVERIFY(store.set_aside_path().isEmpty());
            const int exercises = values(path, "SELECT COUNT(*) AS v FROM exercises").at(0).toInt();
            QVERIFY2(exercises == before + committed || exercises == before + committed + 1,
                     qPrintable(QStringLiteral("%1 exercises, %2 before, %3 reported").arg(exercises).arg(before).arg(committed)));
            QCOMPARE(values(path, "SELECT COUNT(*) AS v FROM strokes").at(0).toInt(), exercises * LENGTH);
            const auto keys = store.keys(1, QStringLiteral("AZERTY"));
            QCOMPARE(keys.size(), 1);
            QCOMPARE(keys[0].count, exercises * LENGTH);
            QCOMPARE(keys[0].misses, exercises * LENGTH);
            QCOMPARE(keys[0].timed, exercises * (LENGTH - 1));
            QCOMPARE(keys[0].median_ms, std::optional<int>(120));
        }
        QVERIFY2(landed > 0, "no kill landed in the middle of a write");
    }
};

QTEST_GUILESS_MAIN(TestKeyFigures)
#include "test_key_figures.moc"
