/*
 * Checks SeededRandom. Equal seeds replay equal sequences of mixed uniform and randint draws, and
 * a different seed does not. Both methods return values within a range that is closed at both
 * ends, including a zero-width range. Shuffle reorders elements without losing or duplicating any.
 */
#include "core/random.h"

#include <QtTest>

#include <algorithm>
#include <set>

using namespace clavora;

class TestRandom : public QObject {
    Q_OBJECT
private slots:
    void same_seed_replays_the_same_draws()
    {
        SeededRandom a(42), b(42), c(43);
        std::vector<double> da, db, dc;
        for (int i = 0; i < 20; ++i) {
            // Adding a uniform draw to a randint draw lets one vector comparison cover the
            // sequences of both methods.
            da.push_back(a.uniform(0, 1) + a.randint(0, 1000));
            db.push_back(b.uniform(0, 1) + b.randint(0, 1000));
            dc.push_back(c.uniform(0, 1) + c.randint(0, 1000));
        }
        QVERIFY(da == db);
        QVERIFY(da != dc);
    }

    void ranges_include_both_ends_and_nothing_outside()
    {
        SeededRandom r(7);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.randint(-2, 2);
            QVERIFY(v >= -2 && v <= 2);
            seen.insert(v);
            const double u = r.uniform(-1.5, 1.5);
            QVERIFY(u >= -1.5 && u <= 1.5);
        }
        // After 2000 draws from only five possible values, seeing exactly five distinct results
        // shows that both -2 and 2 are reachable.
        QCOMPARE(seen.size(), std::size_t(5));
        QCOMPARE(r.randint(3, 3), 3);
        QCOMPARE(r.uniform(2.0, 2.0), 2.0);
    }

    void shuffle_is_a_permutation()
    {
        SeededRandom r(1);
        std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
        r.shuffle(v);
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QVERIFY(v != sorted);  // with this seed the order changes
    }
};

QTEST_APPLESS_MAIN(TestRandom)
#include "test_random.moc"
