// The targeted drill: words read from the system's word lists, weighted towards the learner's
// weak keys, and the beginner's progression from the home row.
#include "core/drill/drill.h"
#include "core/drill/drill_builder.h"
#include "core/drill/progression.h"
#include "core/drill/word_source.h"
#include "core/keyboard/keyboard_source.h"
#include "core/typing/key_guidance.h"

#include "database_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

#include <sys/stat.h>

using namespace clavora;
using namespace clavora::test;

namespace {

// The French sample list from the test data, one word per line; blank lines are dropped.
QStringList sample_words()
{
    return QString::fromUtf8(read_file(data_path(QStringLiteral("drill/french_sample.txt"))))
        .split(u'\n', Qt::SkipEmptyParts);
}

const KeyGuidance& azerty()
{
    return KeyGuidance::for_layout(QStringLiteral("AZERTY"));
}

std::u32string u32(const QString& s)
{
    return s.toStdU32String();
}

// Figures for one key, with every typing counted as timed and mean_ms the average time per press.
KeyStore::Figures figures(const QString& unit, int count, int misses, double mean_ms)
{
    KeyStore::Figures f;
    f.unit = unit;
    f.count = count;
    f.misses = misses;
    f.timed = count;
    f.mean_ms = mean_ms;
    return f;
}

// `text` typed right, a key every `ms`, the characters of `missed` wrong at their first attempt.
KeyStrokes typed(const QString& text, int ms, const QString& missed = QString())
{
    // Each stroke holds the character, whether it was right, and the interval since the previous
    // key, -1 for the first since none came before. A character in missed is wrong every time it
    // occurs.
    KeyStrokes out;
    for (const char32_t c : text.toStdU32String())
        out.push_back({c, !missed.contains(QString::fromStdU32String(std::u32string(1, c))), out.empty() ? -1 : ms});
    return out;
}

} // namespace

class TestDrill : public QObject {
    Q_OBJECT
private slots:
    // Each row gives weak keys, letter sequences to weigh as well, and a seed; the rare é and the
    // common r test the ratio at both ends of frequency.
    void weak_keys_come_two_to_three_times_as_often_as_in_plain_text_data()
    {
        QTest::addColumn<QString>("weak");
        QTest::addColumn<QStringList>("sequences");
        QTest::addColumn<int>("seed");
        QTest::newRow("v b p") << QStringLiteral("vbp") << QStringList() << 1;
        QTest::newRow("v b p, other seed") << QStringLiteral("vbp") << QStringList() << 99;
        QTest::newRow("g h m with sequences") << QStringLiteral("ghm") << QStringList{QStringLiteral("ch"), QStringLiteral("gr")} << 7;
        QTest::newRow("rare é, common r, x") << QStringLiteral("érx") << QStringList() << 3;
    }
    void weak_keys_come_two_to_three_times_as_often_as_in_plain_text()
    {
        QFETCH(QString, weak);
        QFETCH(QStringList, sequences);
        QFETCH(int, seed);
        // Only words the layout can type are kept, and their joined text is the baseline
        // frequency.
        const DrillWords words = prepare_drill_words(sample_words(), azerty());
        const QString plain = words.words.join(u' ');
        SeededRandom random(seed);
        const QString drill = build_weak_key_drill(words, u32(weak), sequences, random);
        QVERIFY(drill.size() >= DRILL_LENGTH);
        for (const char32_t k : u32(weak)) {
            // A key at 0.02 of the drill against 0.008 of the plain words gives 2.5, inside the
            // band.
            const double ratio = key_frequency(drill, k) / key_frequency(plain, k);
            QVERIFY2(ratio >= 2.0 && ratio <= 3.0,
                     qPrintable(QStringLiteral("%1: %2 times").arg(QString::fromStdU32String(std::u32string(1, k))).arg(ratio)));
        }
        // Every drill character, spaces included, must have a key sequence on AZERTY.
        QVERIFY(untypable_chars(drill, azerty()).empty());
        // Real words of the list, not made-up strings.
        for (const QString& w : drill.split(u' '))
            QVERIFY2(words.words.contains(w), qPrintable(w));

        // The same seed reproduces the drill exactly; the next seed must change it.
        SeededRandom again(seed);
        QCOMPARE(build_weak_key_drill(words, u32(weak), sequences, again), drill);
        SeededRandom other(seed + 1);
        QVERIFY(build_weak_key_drill(words, u32(weak), sequences, other) != drill);
    }

    // Words the layout cannot type never reach a drill; keys no word has are left aside.
    void words_the_layout_cannot_type_are_left_out()
    {
        const QStringList list{QStringLiteral("maison"), QStringLiteral("straße"), QStringLiteral("жmega"),
                               QStringLiteral("jardin"), QStringLiteral("日本"), QStringLiteral("été")};
        const KeyGuidance& layout = azerty();
        // ж and 日 have no key sequence, so words holding them must go.
        QVERIFY(!layout.can_type(U'ж'));
        QVERIFY(!layout.can_type(U'日'));
        const DrillWords words = prepare_drill_words(list, layout);
        for (const QString& w : words.words)
            QVERIFY2(untypable_chars(w, layout).empty(), qPrintable(w));
        QVERIFY(words.words.contains(QStringLiteral("maison")));
        QVERIFY(words.words.contains(QStringLiteral("été")));
        QVERIFY(!words.words.contains(QStringLiteral("жmega")));
        QVERIFY(!words.words.contains(QStringLiteral("日本")));
        SeededRandom random(1);
        // No kept word has ж, so only m is weighed and a drill still comes out.
        const QString drill = build_weak_key_drill(words, U"жm", {}, random);
        QVERIFY(!drill.isEmpty());
        QVERIFY(untypable_chars(drill, layout).empty());
        // No words at all gives an empty drill rather than made-up text.
        QCOMPARE(build_weak_key_drill(prepare_drill_words({}, layout), U"m", {}, random), QString());
    }

    void the_word_list_reader_survives_what_lies_in_a_dictionary_folder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("blank lines only") << QByteArray("\n\n  \n") << QStringList();
        QTest::newRow("UTF-8 with CR LF") << QByteArray("été\r\nmaison\r\n") << QStringList{"été", "maison"};
        // Latin-1 lists exist: a line that is not UTF-8 is read as Latin-1, the others stay UTF-8.
        QTest::newRow("Latin-1 lines among UTF-8")
            << QByteArray("caf\xe9\nnaïve\nGr\xfc\xdf" "e\n") << QStringList{"café", "naïve", "Grüße"};
        // Words with apostrophes, digits or spaces are refused, and the 25-letter word is refused
        // too; only ok remains.
        QTest::newRow("not words") << QByteArray("l'été\nabc123\ntwo words\nAaron's\nok\n"
                                                 "anticonstitutionnellement\n")
                                   << QStringList{"ok"};
        // A decomposed é, e plus a combining acute, is composed, so both lines become été and it
        // is kept once.
        QTest::newRow("duplicates once, decomposed accents composed")
            << QByteArray("e\xcc\x81t\xc3\xa9\n\xc3\xa9t\xc3\xa9\n") << QStringList{"été"};
    }
    void the_word_list_reader_survives_what_lies_in_a_dictionary_folder()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("french"));
        QVERIFY(write_file(path, content));
        const WordList list = read_word_list(path);
        QCOMPARE(list.words, expected);
        // source stays empty exactly when the file gave no words.
        QCOMPARE(list.source.isEmpty(), expected.isEmpty());
    }

    void a_missing_file_or_a_pipe_gives_no_words_at_once()
    {
        QTemporaryDir dir;
        // A missing path, a directory and a FIFO each give no words.
        QVERIFY(read_word_list(dir.filePath(QStringLiteral("nothing"))).words.isEmpty());
        QVERIFY(read_word_list(dir.path()).words.isEmpty());
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        // Opening a FIFO for reading blocks until a writer appears, so this test ends only if the
        // reader never waits on it.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(read_word_list(fifo).words.isEmpty());
    }

    // A list many times the read limit: only a bounded part is read, spread over the whole file
    // so that a sorted list still gives words from its end.
    void a_huge_list_is_read_in_bounded_slices_over_its_whole_length()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ngerman"));
        QByteArray content;
        int n = 0;
        // Eight times the read limit, so a bounded read can cover at most an eighth of the file.
        while (content.size() < 8 * WORD_LIST_READ_LIMIT) {
            QByteArray word;
            // Counts n in base 26 with a as zero, padded with leading a to six letters: n 0 gives
            // aaaaaa, n 27 gives aaaabb, so the file is sorted and every word is six letters.
            for (int v = n++; word.size() < 6 || v > 0; v /= 26)
                word.prepend(char('a' + v % 26));
            content += word + '\n';
        }
        QVERIFY(write_file(path, content));
        const WordList list = read_word_list(path);
        // The kept words, each with its newline, must stay within the read limit.
        const qint64 bytes_read = std::accumulate(list.words.begin(), list.words.end(), qint64(0),
                                                  [](qint64 s, const QString& w) { return s + w.size() + 1; });
        QVERIFY(bytes_read <= WORD_LIST_READ_LIMIT);
        QVERIFY(list.words.size() > 1000);
        QVERIFY(list.words.size() <= WORD_LIST_MAX_WORDS);
        QVERIFY(list.words.first().startsWith(u'a'));
        // Words from the last eighth of the file, which a plain head read would never reach.
        const QString last = QString::fromLatin1(content.sliced(content.size() * 7 / 8).split('\n').at(1));
        QVERIFY(std::any_of(list.words.begin(), list.words.end(), [&](const QString& w) { return w > last; }));
        for (const QString& w : list.words)
            QCOMPARE(w.size(), 6);  // no word cut at a slice's edge
    }

    void each_language_tries_its_own_lists_then_words()
    {
        // Each language tries its own file names in order, words last; de_CH gives the German
        // lists, then swiss.
        QCOMPARE(word_list_files(QStringLiteral("fr"), QStringLiteral("/d")),
                 (QStringList{"/d/french", "/d/words"}));
        QCOMPARE(word_list_files(QStringLiteral("de_CH"), QStringLiteral("/d")),
                 (QStringList{"/d/ngerman", "/d/ogerman", "/d/swiss", "/d/words"}));
        QCOMPARE(word_list_files(QStringLiteral("en"), QStringLiteral("/d")).first(), QStringLiteral("/d/american-english"));
        // Luxembourgish starts with the German list and Occitan with the French one.
        QCOMPARE(word_list_files(QStringLiteral("lb"), QStringLiteral("/d")).first(), QStringLiteral("/d/ngerman"));
        QCOMPARE(word_list_files(QStringLiteral("oc"), QStringLiteral("/d")).first(), QStringLiteral("/d/french"));

        QTemporaryDir dir;
        // The empty french file gives no words, so words is chosen and named as the source.
        QVERIFY(write_file(dir.filePath(QStringLiteral("french")), QByteArray()));
        QVERIFY(write_file(dir.filePath(QStringLiteral("words")), "alpha\nbeta\n"));
        const auto list = cached_word_list(QStringLiteral("fr"), dir.path());
        QCOMPARE(list->source, dir.filePath(QStringLiteral("words")));
        // Read once: the cached list stays while the file changes.
        QVERIFY(write_file(dir.filePath(QStringLiteral("words")), "gamma\n"));
        QCOMPARE(cached_word_list(QStringLiteral("fr"), dir.path())->words, (QStringList{"alpha", "beta"}));
    }

    // With no list installed the built-in lessons' words make the drill.
    void without_any_list_the_builtin_lessons_words_serve()
    {
        QTemporaryDir dir;
        SeededRandom random(5);
        // With no store and an empty directory there are no figures and no list: a beginner's
        // drill from the built-in lesson words, with word_source empty.
        const Drill drill = make_drill(nullptr, 1, QStringLiteral("AZERTY"), QStringLiteral("fr"),
                                       ProgressionTargets{}, random, dir.path());
        QVERIFY(drill.word_source.isEmpty());
        QVERIFY(drill.beginner);
        QVERIFY(!drill.lesson.text.isEmpty());
        const QStringList builtin = builtin_lesson_words();
        QVERIFY(builtin.contains(QStringLiteral("bonjour")) || builtin.size() > 50);
    }

    void the_beginner_starts_on_the_home_row()
    {
        // Home-row letters come in the left-to-right order of the drawn row.
        QCOMPARE(home_row_letters(drawn_keyboard(QStringLiteral("AZERTY"))), std::u32string(U"qsdfghjklmù"));
        QCOMPARE(home_row_letters(drawn_keyboard(QStringLiteral("QWERTY"))), std::u32string(U"asdfghjkl"));
        QCOMPARE(home_row_letters(drawn_keyboard(QStringLiteral("BÉPO"))).substr(0, 4), std::u32string(U"auie"));

        QTemporaryDir dir;
        QVERIFY(write_file(dir.filePath(QStringLiteral("french")), read_file(data_path(QStringLiteral("drill/french_sample.txt")))));
        SeededRandom random(2);
        // Targets of 100 CPM and 95 % accuracy; without a store the first set of keys is what a
        // beginner starts with.
        const Drill drill = make_drill(nullptr, 1, QStringLiteral("AZERTY"), QStringLiteral("fr"),
                                       ProgressionTargets{100, 95}, random, dir.path());
        QVERIFY(drill.beginner);
        // ù is on the home row but rare in French: it comes later, among the other keys.
        QCOMPARE(drill.keys, std::u32string(U"qsdfghjklm"));
        // e is the key added next once these keys meet the targets.
        QVERIFY(drill.next && *drill.next == U'e');
        // The lesson uses only the keys in play and spaces, and each key in play appears at least
        // once.
        for (const char32_t c : drill.lesson.text.toStdU32String())
            QVERIFY2(c == U' ' || drill.keys.find(c) != std::u32string::npos, qPrintable(drill.lesson.text));
        for (const char32_t k : drill.keys)
            QVERIFY(drill.lesson.text.contains(QString::fromStdU32String(std::u32string(1, k))));
        // The description states both targets.
        QVERIFY(drill.lesson.description.contains(QStringLiteral("100")));
        QVERIFY(drill.lesson.description.contains(QStringLiteral("95")));
        // Drill lessons carry the fixed DRILL_FILE name and do not count as built-in lessons.
        QCOMPARE(drill.lesson.filename, DRILL_FILE);
        QVERIFY(!drill.lesson.is_builtin());
    }

    void one_key_is_added_when_the_keys_in_use_meet_the_targets_and_not_before_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("misses");
        QTest::addColumn<double>("mean_ms");
        QTest::addColumn<int>("added");
        // 100 CPM is 600 ms a key; 95 % allows one miss in twenty.
        QTest::newRow("all met") << 20 << 1 << 500.0 << 1;
        // Exactly at the limits counts as met: 600 ms is 100 CPM, 1 miss in 20 is 95 %.
        QTest::newRow("exactly at the targets") << 20 << 1 << 600.0 << 1;
        // 650 ms a key is about 92 CPM, under the target.
        QTest::newRow("too slow") << 20 << 0 << 650.0 << 0;
        // 2 misses in 20 is 90 % accuracy.
        QTest::newRow("too many misses") << 20 << 2 << 400.0 << 0;
        QTest::newRow("too few typings") << PROGRESSION_MIN_TYPINGS - 1 << 0 << 400.0 << 0;
    }
    void one_key_is_added_when_the_keys_in_use_meet_the_targets_and_not_before()
    {
        QFETCH(int, count);
        QFETCH(int, misses);
        QFETCH(double, mean_ms);
        QFETCH(int, added);
        // Four keys of order are in use; a, s and d are well within the targets, so only f's
        // figures decide.
        const std::u32string order = U"asdfez";
        QList<KeyStore::Figures> f{figures("a", 30, 0, 300), figures("s", 30, 0, 300), figures("d", 30, 0, 300),
                                   figures("f", count, misses, mean_ms)};
        const Progression p = progression_keys(order, 4, f, ProgressionTargets{100, 95});
        QCOMPARE(p.keys, order.substr(0, 4 + added));
        // next is the first key not yet in use: z when e was added, e otherwise.
        QCOMPARE(*p.next, order[4 + added]);
        // The new key has no figures yet: it holds the progression until it meets the targets too.
        f << figures("e", 40, 0, 300);
        // Once e too has 40 fast clean typings, the progression takes z, the last key of order.
        if (added)
            QCOMPARE(progression_keys(order, 4, f, ProgressionTargets{100, 95}).keys, order);
    }

    void targets_come_from_the_settings_and_stay_in_range()
    {
        // Without a config the defaults are 100 CPM and 95 %.
        QCOMPARE(progression_targets(nullptr).cpm, 100);
        QCOMPARE(progression_targets(nullptr).accuracy, 95);
        TempHome home;
        Config config;
        QCOMPARE(progression_targets(&config).cpm, 100);
        config.set(keys::drill_target_cpm, 5000);
        config.set(keys::drill_target_accuracy, 80);
        // 5000 CPM is clamped to MAX_CPM, while 80 % is in range and kept.
        QCOMPARE(progression_targets(&config).cpm, ProgressionTargets::MAX_CPM);
        QCOMPARE(progression_targets(&config).accuracy, 80);
    }

    // Enough figures: the drill goes to the keys missed most, under its own file name.
    void a_learner_with_figures_gets_a_drill_on_the_keys_missed()
    {
        Home h;
        KeyStore store(h.dir, h.clock);
        const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz ");
        // An empty store counts as too few figures, the beginner's case.
        QVERIFY(too_few_figures(store.keys(1, QStringLiteral("AZERTY"))));
        // 25 passes over the alphabet at 200 ms a key; on the 12 odd passes v, b and p are wrong,
        // the only misses recorded.
        for (int i = 0; i < 25; ++i)
            store.record(1, QStringLiteral("AZERTY"), typed(alphabet, 200, i % 2 ? QStringLiteral("vbp") : QString()));
        QVERIFY(!too_few_figures(store.keys(1, QStringLiteral("AZERTY"))));
        // Another layout has no figures: there, a beginner still.
        QVERIFY(too_few_figures(store.keys(1, QStringLiteral("QWERTY"))));

        QTemporaryDir dir;
        QVERIFY(write_file(dir.filePath(QStringLiteral("french")), read_file(data_path(QStringLiteral("drill/french_sample.txt")))));
        SeededRandom random(4);
        const Drill drill = make_drill(&store, 1, QStringLiteral("AZERTY"), QStringLiteral("fr"), {}, random, dir.path());
        QVERIFY(!drill.beginner);
        std::u32string keys = drill.keys;
        // Sorted, since only which keys were picked is checked, not their order.
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, std::u32string(U"bpv"));
        QCOMPARE(drill.word_source, dir.filePath(QStringLiteral("french")));
        QVERIFY(drill.lesson.description.contains(QStringLiteral("v")));
        QCOMPARE(drill.lesson.filename, DRILL_FILE);
        const QString plain = sample_words().join(u' ');
        // Each weak key comes at least twice as often as in the plain sample words.
        for (const char32_t k : keys)
            QVERIFY(key_frequency(drill.lesson.text, k) >= 2.0 * key_frequency(plain, k));
    }
};

// A QCoreApplication main, with no GUI.
QTEST_GUILESS_MAIN(TestDrill)
#include "test_drill.moc"
