/*
 * Checks the word-pool steps one at a time: word_runs splits text into runs of word characters,
 * pool_words turns those runs into the lesson's word list or falls back to FALLBACK_WORDS,
 * interleave_by_length orders words by taking short, medium and long ones in turn, and
 * build_word_pool joins these steps with a random source. ScriptedRandom pins every draw so an
 * order can be read off directly, while SeededRandom checks that a pool repeats for one seed and
 * changes between seeds.
 */
#include "core/cascade/word_pool.h"

#include "scripted_random.h"

#include <QtTest>

#include <algorithm>

using namespace clavora;
using clavora::test::ScriptedRandom;

namespace {

// Turns a pool into a QStringList so it compares directly with the rows of the data tables.
QStringList to_list(const std::vector<QString>& v)
{
    return QStringList(v.begin(), v.end());
}

} // namespace

class TestCascadePool : public QObject {
    Q_OBJECT
private slots:
    void runs_of_word_characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");
        // Runs take ASCII and Latin-1 letters; an apostrophe or hyphen stays inside a run, while
        // the comma and full stop end it.
        QTest::newRow("apostrophe and hyphen stay inside a run")
            << "Aujourd'hui, peut-être." << QStringList{"Aujourd'hui", "peut-être"};
        QTest::newRow("typographic apostrophe splits")
            << QString::fromUtf8("l’arbre") << QStringList{"l", "arbre"};
        QTest::newRow("digits and punctuation split") << "abc1def;gh" << QStringList{"abc", "def", "gh"};
        // × and ÷ sit among the Latin-1 letters but are not letters, so each ends a run.
        QTest::newRow("multiplication and division signs split")
            << QString::fromUtf8("a×b÷c") << QStringList{"a", "b", "c"};
        QTest::newRow("Latin-1 letters at both ends of the range")
            << QString::fromUtf8("ÀÖØöøÿ") << QStringList{QString::fromUtf8("ÀÖØöøÿ")};
        QTest::newRow("letters beyond Latin-1 split") << QString::fromUtf8("cœur") << QStringList{"c", "ur"};
        QTest::newRow("nothing") << " 12 ?! " << QStringList{};
    }
    void runs_of_word_characters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QCOMPARE(to_list(word_runs(text)), runs);
    }

    void pool_words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // With five or more distinct words, runs are lower-cased, stripped of outer marks, kept
        // once in first-seen order, and one-letter words ("a", "x") are dropped.
        QTest::newRow("cleaned, lower case, first occurrence keeps its place")
            << "'Chat' chien, CHAT l'Été --ours-- a x bébé chien loup"
            << QStringList{"chat", "chien", QString::fromUtf8("l'été"), "ours", QString::fromUtf8("bébé"), "loup"};
        // Only four distinct words here, so every run is kept with its repeats and outer marks,
        // still lower-cased, and the one-letter "a" is still dropped.
        QTest::newRow("fewer than five distinct words: every run with repeats, edges kept")
            << "-Le- chat, le chat a vu 'le' chat"
            << QStringList{"-le-", "chat", "le", "chat", "vu", "'le'", "chat"};
        // "-b-" is one letter between marks and is dropped, leaving the two "ab".
        QTest::newRow("runs of one letter between marks are left out of the repeats")
            << "a -b- ab ab" << QStringList{"ab", "ab"};
        QTest::newRow("no word at all: the ten built-in words")
            << "1 2 3 a b c" << to_list(FALLBACK_WORDS);
        QTest::newRow("empty text") << "" << to_list(FALLBACK_WORDS);
    }
    void pool_words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(to_list(clavora::pool_words(text)), words);
    }

    void groups_are_interleaved_short_medium_long()
    {
        // Draws at their upper bound leave each group in its order.
        ScriptedRandom keep_order;
        const std::vector<QString> words = {"un", "maison", "exercices", "deux", "trois",
                                            "jardinier", "six", "aa", "bb"};
        // The groups are short ("un", "deux", "six", "aa", "bb"), medium ("maison", "trois") and
        // long ("exercices", "jardinier"); the result takes one from each group in turn, then the
        // leftovers of groups that still hold words.
        QCOMPARE(to_list(interleave_by_length(words, keep_order)),
                 (QStringList{"un", "maison", "exercices", "deux", "trois", "jardinier", "six", "aa", "bb"}));
        const std::vector<QString> skewed = {"a1", "a2", "a3", "longueurs", "moyen"};
        // After one round of short, medium and long, only the short group has words left, so "a2"
        // and "a3" follow in order.
        QCOMPARE(to_list(interleave_by_length(skewed, keep_order)),
                 (QStringList{"a1", "moyen", "longueurs", "a2", "a3"}));
    }

    void built_in_words_make_chat_medium_exercice_then_the_mediums()
    {
        // For each seed, pool[1] and pool[3] onwards must all be medium words of 5 to 7 characters
        // with no repeats.
        for (const std::uint64_t seed : {1u, 2u, 3u, 99u}) {
            SeededRandom random(seed);
            const std::vector<QString> pool = build_word_pool(QString(), random);
            QCOMPARE(pool.size(), std::size_t(10));
            QCOMPARE(pool[0], QStringLiteral("chat"));
            QCOMPARE(pool[2], QStringLiteral("exercice"));
            std::vector<QString> mediums(pool.begin() + 3, pool.end());
            mediums.push_back(pool[1]);
            for (const QString& w : mediums)
                QVERIFY2(w.size() >= 5 && w.size() <= 7, qPrintable(w));
            std::sort(mediums.begin(), mediums.end());
            QVERIFY(std::adjacent_find(mediums.begin(), mediums.end()) == mediums.end());
        }
    }

    void shuffle_follows_the_seed_and_varies_between_seeds()
    {
        const QString text = "alpha beta gamma delta epsilon zeta theta iota kappa lambda sigma omega";
        SeededRandom a(5), b(5);
        const auto pa = build_word_pool(text, a);
        QCOMPARE(to_list(pa), to_list(build_word_pool(text, b)));
        bool differs = false;
        // Seeds 6 to 11 are tried until one gives a different order, so the check does not hinge
        // on any single seed.
        for (std::uint64_t seed = 6; seed < 12 && !differs; ++seed) {
            SeededRandom c(seed);
            differs = to_list(build_word_pool(text, c)) != to_list(pa);
        }
        QVERIFY(differs);
    }
};

QTEST_APPLESS_MAIN(TestCascadePool)
#include "test_cascade_pool.moc"
