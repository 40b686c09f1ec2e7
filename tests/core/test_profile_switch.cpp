/*
 * Tests that a ProfileSwitch makes another user current only while it is alive. A session saved
 * inside the switch counts for that user, and the earlier user is current again both when the
 * scope ends normally and when an exception leaves it.
 */
#include "core/store/profile_switch.h"
#include "fake_clock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace clavora;
using namespace clavora::test;

class TestProfileSwitch : public QObject {
    Q_OBJECT
private slots:
    void the_previous_profile_comes_back_on_every_way_out()
    {
        QTemporaryDir dir;
        FakeClock clock;
        Database db(dir.path(), clock);
        const int bob = db.create_user("Bob");
        const int cleo = db.create_user("Cléo");
        db.set_current_user(cleo, "Cléo");

        {
            const ProfileSwitch as_bob(db, bob, "Bob");
            QCOMPARE(db.current_user_id(), bob);
            db.save_session("L", "l.txt", 150, 30, 95, 0, 20, 100, "AZERTY");
        }
        QCOMPARE(db.current_user_id(), cleo);
        QCOMPARE(db.get_global_stats_for(bob).sessions, 1);
        // The session was saved for Bob, so Cléo, the restored current user, still has none.
        QCOMPARE(db.get_global_stats().sessions, 0);

        try {
            const ProfileSwitch as_bob(db, bob, "Bob");
            QCOMPARE(db.current_user_name(), QString("Bob"));
            // Throwing while the switch is alive checks that its restore also runs during stack
            // unwinding, and that the name is restored along with the id.
            throw std::runtime_error("half-way");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(db.current_user_id(), cleo);
        QCOMPARE(db.current_user_name(), QString("Cléo"));
    }
};

QTEST_GUILESS_MAIN(TestProfileSwitch)
#include "test_profile_switch.moc"
