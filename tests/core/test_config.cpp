/*
 * Checks the Config store inside a throwaway home folder from TempHome: the folders and built-in
 * lessons it creates on first start, the exact bytes it writes to config.json, and how it reads
 * defaults, hand-edited members and unreadable or hostile files. Most tests write a file,
 * construct a Config, then compare get() with Config::DEFAULT or compare the saved bytes with
 * lines built from default_lines() through file_of(). The file must be in place before the Config
 * is constructed, since the tests expect its values right after construction; set() writes the
 * file at once and save() rewrites all of it. The helpers bytes_read_so_far, growth and PipeGuard
 * watch for large reads, slow loading and waits on pipes.
 */
#include "core/lessons/builtin_lessons.h"
#include "core/store/config.h"
#include "temp_home.h"
#include "watchdogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace clavora;
using clavora::test::data_path;
using clavora::test::make_fifo;
using clavora::test::read_file;
using clavora::test::TempHome;
using clavora::test::PipeGuard;
using clavora::test::bytes_read_so_far;
using clavora::test::growth;
using clavora::test::leave_temporary;
using clavora::test::make_stale;
using clavora::test::write_file;

namespace {

// config.json as the program writes it with nothing changed, one member per line.
QStringList default_lines()
{
    // Order is that of the saved defaults; tests replace lines by index (0 keyboard_layout, 1
    // language, 3 font_size, 4 key_sound), so inserting a line here shifts those indexes.
    return {
        "  \"keyboard_layout\": \"AZERTY\"",
        "  \"language\": \"system\"",
        "  \"font_family\": \"Consolas\"",
        "  \"font_size\": 14",
        "  \"key_sound\": false",
        "  \"show_vkb\": true",
        "  \"cascade_anim_each_answer\": true",
        "  \"exercise_font_size\": 14",
        "  \"exercise_bg\": \"#16213e\"",
        "  \"exercise_text\": \"#eaeaea\"",
        "  \"exercise_cursor\": \"#53d8fb\"",
        "  \"exercise_correct\": \"#4ecca3\"",
        "  \"exercise_wrong\": \"#ff6b6b\"",
        "  \"exercise_pending\": \"#8892a4\"",
    };
}

QByteArray file_of(const QStringList& lines)
{
    // Matches the saved layout: members joined by a comma and a newline inside braces, with no
    // newline after the closing brace.
    return (QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}")).toUtf8();
}

QStringList keys_of(const Config::Entries& entries)
{
    // Keeps the entries' order, so comparing two results checks order as well as keys.
    QStringList keys;
    for (const auto& [key, value] : entries)
        keys << key;
    return keys;
}

QString config_file(const TempHome& home)
{
    // config.json sits directly in the application folder.
    return home.app_dir() + QStringLiteral("/config.json");
}

// `depth` arrays, one inside the other, as the value of a member after a valid "language".
QByteArray nested_config(int depth)
{
    // The arrays are empty and nested: depth 3 gives "[[[]]]".
    return "{\"language\": \"en\", \"deep\": " + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

} // namespace

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void first_start_creates_folders_and_lessons_but_no_file()
    {
        TempHome home;
        Config config;
        QCOMPARE(config.app_dir, home.app_dir());
        QCOMPARE(config.data_dir, home.app_dir() + QStringLiteral("/data"));
        QCOMPARE(config.lessons_dir, home.app_dir() + QStringLiteral("/lessons"));
        QCOMPARE(config.config_path, config_file(home));
        QVERIFY(QFileInfo(config.data_dir).isDir());
        QVERIFY(QFileInfo(config.lessons_dir).isDir());
        // A first start creates the folders but writes no config.json until something is set or
        // saved.
        QVERIFY(!QFileInfo::exists(config.config_path));

        // Sorted file names; only their count is compared here, each content is checked below.
        QStringList written = QDir(config.lessons_dir).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written.size(), int(BUILTIN_LESSONS.size()));
        for (const BuiltinLesson& lesson : BUILTIN_LESSONS) {
            const QByteArray bytes = read_file(config.lessons_dir + u'/' + QString::fromUtf8(lesson.filename));
            QCOMPARE(bytes, QByteArray(lesson.content));  // UTF-8, LF line breaks on Linux
            // No byte-order mark is written before the lesson text.
            QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        }

        const Config::Entries all = config.get();
        // With no file, get() returns the defaults in their order.
        QCOMPARE(all, Config::DEFAULT);
        QCOMPARE(config.get(QStringLiteral("font_size")), QVariant(14));
    }

    void app_folder_ignores_xdg_data_home()
    {
        TempHome home;
        QTemporaryDir elsewhere;
        // The old value is kept and put back before any comparison, because a failing QCOMPARE
        // returns from the test and would leave the variable changed for later tests.
        const bool was_set = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", elsewhere.path().toLocal8Bit());
        const QString dir = Config::_get_app_dir();
        if (was_set)
            qputenv("XDG_DATA_HOME", old);
        else
            qunsetenv("XDG_DATA_HOME");
        // The folder comes from the home path alone and is created; nothing lands under
        // XDG_DATA_HOME.
        QCOMPARE(dir, home.path() + QStringLiteral("/.local/share/Clavora"));
        QVERIFY(QFileInfo(dir).isDir());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void set_writes_the_file_byte_for_byte()
    {
        TempHome home;
        Config config;
        // Setting a default key changes its line in place; new keys follow the defaults in the
        // order they are first set.
        config.set(QStringLiteral("keyboard_layout"), QStringLiteral("BÉPO"));
        config.set(QStringLiteral("font_size"), 16);
        config.set(QStringLiteral("custom_anim_dir"), QStringLiteral("/home/zoé/gifs \"fête\""));
        config.set(QStringLiteral("show_spaces"), true);
        config.set(QStringLiteral("key_sound"), true);

        QStringList lines = default_lines();
        lines[0] = QStringLiteral("  \"keyboard_layout\": \"BÉPO\"");
        lines[3] = QStringLiteral("  \"font_size\": 16");
        lines[4] = QStringLiteral("  \"key_sound\": true");
        // Quotes inside the string are escaped with a backslash, while accented letters are
        // written as plain UTF-8.
        lines << QStringLiteral("  \"custom_anim_dir\": \"/home/zoé/gifs \\\"fête\\\"\"")
              << QStringLiteral("  \"show_spaces\": true");
        QCOMPARE(read_file(config.config_path), file_of(lines));

        // Read back by the next start with the same values and types.
        Config again;
        QCOMPARE(again.get(), config.get());
        // Integers and booleans keep their type through a save and reload.
        QCOMPARE(again.get(QStringLiteral("font_size")).typeId(), int(QMetaType::Int));
        QCOMPARE(again.get(QStringLiteral("show_spaces")).typeId(), int(QMetaType::Bool));
        QCOMPARE(again.get_string(QStringLiteral("custom_anim_dir")),
                 QStringLiteral("/home/zoé/gifs \"fête\""));
    }

    void single_member_file_keeps_other_defaults()
    {
        TempHome home;
        // Members missing from the file take their defaults and keep the default order.
        QVERIFY(write_file(config_file(home), read_file(data_path("config/only_language.json"))));
        Config config;
        QCOMPARE(config.get(QStringLiteral("language")), QVariant(QStringLiteral("en")));
        QCOMPARE(config.get(QStringLiteral("keyboard_layout")), QVariant(QStringLiteral("AZERTY")));
        QCOMPARE(keys_of(config.get()), keys_of(Config::DEFAULT));

        // save() writes the merged set, so the missing defaults now appear in the file.
        config.save();
        QStringList lines = default_lines();
        lines[1] = QStringLiteral("  \"language\": \"en\"");
        QCOMPARE(read_file(config.config_path), file_of(lines));
    }

    void unknown_members_are_kept_in_first_seen_order()
    {
        TempHome home;
        QVERIFY(write_file(config_file(home), read_file(data_path("config/unknown_members.json"))));
        Config config;
        // Objects read back as maps of their members.
        QCOMPARE(config.get(QStringLiteral("theme")).toMap().value(QStringLiteral("b")), QVariant(1));
        // Known keys keep their default position with the file's values; unknown members follow in
        // the order they appeared, pretty-printed two spaces per level with their own key order
        // ("b" before "a") unchanged.
        config.set(QStringLiteral("highlight_next_key"), false);

        QStringList lines = default_lines();
        lines[0] = QStringLiteral("  \"keyboard_layout\": \"BÉPO\"");
        lines[1] = QStringLiteral("  \"language\": \"de\"");
        lines[3] = QStringLiteral("  \"font_size\": 18");
        lines << QStringLiteral("  \"zeta_custom\": [\n    1,\n    2\n  ]")
              << QStringLiteral("  \"theme\": {\n    \"b\": 1,\n    \"a\": [\n      true,\n      null,\n"
                                "      2.5\n    ]\n  }")
              << QStringLiteral("  \"highlight_next_key\": false");
        QCOMPARE(read_file(config.config_path), file_of(lines));
    }

    void unreadable_file_gives_defaults_and_is_replaced_data()
    {
        QTest::addColumn<QString>("fixture");
        // Each row is a file the store refuses as a whole; a leading byte-order mark counts as
        // unreadable too.
        QTest::newRow("byte-order mark") << "bom.json";
        QTest::newRow("trailing comma") << "invalid.json";
        QTest::newRow("cut short") << "truncated.json";
        QTest::newRow("array at the top") << "array.json";
        QTest::newRow("string at the top") << "string.json";
        QTest::newRow("not UTF-8") << "invalid_utf8.json";
        QTest::newRow("empty") << "empty.json";
    }
    void unreadable_file_gives_defaults_and_is_replaced()
    {
        QFETCH(QString, fixture);
        TempHome home;
        QVERIFY(write_file(config_file(home), read_file(data_path(QStringLiteral("config/") + fixture))));
        Config config;
        // Nothing from the refused file survives, not even parts that could be read.
        QCOMPARE(config.get(), Config::DEFAULT);

        // The first save replaces the refused file with the defaults plus the new member.
        config.set(QStringLiteral("show_congrats"), false);
        QCOMPARE(read_file(config.config_path),
                 file_of(default_lines() << QStringLiteral("  \"show_congrats\": false")));
    }

    // Files that once crashed or froze the start: each is refused like an unreadable file, at once.
    void hostile_file_gives_defaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("arrays nested 100 000 deep") << "deep";
        QTest::newRow("arrays nested 10 000 deep") << "deep10k";
        QTest::newRow("valid JSON beyond 16 MiB") << "large";
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("link to a named pipe") << "fifo link";
    }
    void hostile_file_gives_defaults()
    {
        QFETCH(QString, kind);
        TempHome home;
        // The folder is made by hand because the file or pipe must exist before Config first
        // starts.
        QDir().mkpath(home.app_dir());
        const QString path = config_file(home);
        QString pipe;
        if (kind == "deep") {
            QVERIFY(write_file(path, nested_config(100000)));
        } else if (kind == "deep10k") {
            QVERIFY(write_file(path, nested_config(10000)));
        } else if (kind == "large") {
            // 16 << 20 bytes of spaces make valid JSON just beyond 16 MiB.
            QVERIFY(write_file(path, "{\"language\": \"en\", \"pad\": \"" + QByteArray(16 << 20, ' ') + "\"}"));
        } else if (kind == "fifo") {
            pipe = path;
            // Systems without named pipes skip these rows.
            if (!make_fifo(pipe))
                QSKIP("no named pipes here");
        } else {
            pipe = home.path() + QStringLiteral("/tube");
            if (!make_fifo(pipe))
                QSKIP("no named pipes here");
            // config.json becomes a link to a pipe outside the application folder.
            QVERIFY(QFile::link(pipe, path));
        }
        // A negative reading means the count is not available, and the read-size checks below are
        // skipped.
        const qint64 read_before = bytes_read_so_far();
        // guard.finish() below reports whether the store waited on the pipe.
        PipeGuard guard({pipe});
        {
            // Scoped so the Config is gone before the guard is checked.
            Config config;
            QCOMPARE(config.get(), Config::DEFAULT);
            config.set(QStringLiteral("show_congrats"), false);
        }
        QVERIFY2(!guard.finish(), "the store waited on the pipe");
        // Refused on sight: a file beyond the limit is not read first.
        if (read_before >= 0)
            QVERIFY2(bytes_read_so_far() - read_before < (1 << 20), qPrintable(QString::number(bytes_read_so_far() - read_before)));
        // The save replaces the pipe or the link by an ordinary file holding the defaults plus the
        // new member.
        QCOMPARE(read_file(path), file_of(default_lines() << QStringLiteral("  \"show_congrats\": false")));
        // The link is replaced, not written through: its pipe is still a pipe.
        if (kind == "fifo link") {
            QVERIFY(!QFileInfo(path).isSymLink());
            QVERIFY(!QFileInfo(pipe).isFile());
            QVERIFY(QFileInfo::exists(pipe));
        }
    }

    // Reading only: a save must never be tried through a link to a real device.
    void link_to_an_endless_device_gives_defaults()
    {
        const QFileInfo zero(QStringLiteral("/dev/zero"));
        // Skipped where /dev/zero is missing or is an ordinary file.
        if (!zero.exists() || zero.isFile())
            QSKIP("no /dev/zero device here");
        TempHome home;
        QDir().mkpath(home.app_dir());
        // config.json links to the device; no set or save follows, since this test only reads.
        QVERIFY(QFile::link(zero.filePath(), config_file(home)));
        const qint64 read_before = bytes_read_so_far();
        {
            Config config;
            QCOMPARE(config.get(), Config::DEFAULT);
        }
        // Not a byte of the endless device is read.
        if (read_before >= 0)
            QVERIFY2(bytes_read_so_far() - read_before < (1 << 20), qPrintable(QString::number(bytes_read_so_far() - read_before)));
        // The device is still not an ordinary file after the Config is gone.
        QVERIFY(!QFileInfo(zero.filePath()).isFile());
    }

    void link_to_a_file_elsewhere_is_written_through()
    {
        TempHome home;
        QDir().mkpath(home.app_dir());
        const QString elsewhere = home.path() + QStringLiteral("/dotfiles/config.json");
        QVERIFY(write_file(elsewhere, "{\"language\": \"nl\"}"));
        QVERIFY(QFile::link(elsewhere, config_file(home)));
        Config config;
        QCOMPARE(config.get_string(QStringLiteral("language")), QStringLiteral("nl"));
        config.set(QStringLiteral("font_size"), 12);
        // Unlike the pipe case, a link to an ordinary file stays a link and the save lands in its
        // target.
        QVERIFY(QFileInfo(config_file(home)).isSymLink());
        QVERIFY(read_file(elsewhere).contains("\"font_size\": 12"));
    }

    void nesting_of_a_hand_edited_member_is_kept()
    {
        TempHome home;
        QDir().mkpath(home.app_dir());
        // Forty levels stay under the depth that is refused, so this file is read.
        QVERIFY(write_file(config_file(home), nested_config(40)));
        Config config;
        QCOMPARE(config.get_string(QStringLiteral("language")), QStringLiteral("en"));
        QVariant value = config.get(QStringLiteral("deep"));
        int depth = 0;
        // Follows the first element down; the innermost empty list counts as a level, then yields
        // an invalid QVariant that ends the loop.
        while (value.typeId() == QMetaType::QVariantList) {
            ++depth;
            const QVariantList list = value.toList();
            value = list.isEmpty() ? QVariant() : list.first();
        }
        QCOMPARE(depth, 40);
        // A save and reload keep the full nesting.
        config.save();
        Config again;
        QCOMPARE(again.get(), config.get());
    }

    void many_members_load_in_linear_time()
    {
        TempHome home;
        { Config first_start; }  // the folders and built-in lessons, once
        // A repeated key keeps its first place and takes its last value, as before.
        const auto file_of_members = [](int members) {
            // "language" and "first" appear at the start and again at the end, so the result shows
            // both the first position and the last value.
            QByteArray text = "{\"language\": \"it\", \"first\": 1";
            for (int i = 0; i < members; ++i)
                text += ", \"k" + QByteArray::number(i) + "\": " + QByteArray::number(i);
            return text + ", \"first\": 2, \"language\": \"en\"}";
        };
        const QString path = config_file(home);
        // Looking each member up by walking the ones before it made 200 000 members take minutes:
        // sixteen times the members then cost some 250 times the work. Linear work costs about
        // sixteen times, a little more once the big table no longer fits the processor's caches.
        const double ratio = growth([&](int n) { QVERIFY(write_file(path, file_of_members(n))); },
                                    [&](int n) {
                                        // Each run loads the file, reads its last member and saves
                                        // once, so reading and writing both scale with the member
                                        // count.
                                        Config config;
                                        QCOMPARE(config.get_int(QStringLiteral("k%1").arg(n - 1)), n - 1);
                                        config.set(QStringLiteral("font_size"), 20);
                                    },
                                    5000, 80000);
        // A lookup that walks earlier members gives about 256 for sixteen times the members; 80
        // leaves room above the linear 16.
        QVERIFY2(ratio < 80, qPrintable(QString::number(ratio)));

        Config config;
        QCOMPARE(config.get_string(QStringLiteral("language")), QStringLiteral("en"));
        QCOMPARE(config.get_int(QStringLiteral("k79999")), 79999);
        const Config::Entries all = config.get();
        // The defaults, plus "first", plus k0 to k79999; "language" repeats a default key and adds
        // nothing.
        QCOMPARE(all.size(), Config::DEFAULT.size() + 1 + 80000);
        // "first" keeps its first position, right after the defaults, with its last value 2.
        QCOMPARE(all[Config::DEFAULT.size()], (std::pair<QString, QVariant>(QStringLiteral("first"), 2)));
        QCOMPARE(all.last().first, QStringLiteral("k79999"));
    }

    void get_uses_caller_default_only_for_absent_keys()
    {
        TempHome home;
        Config config;
        const QVariant fallback(QStringLiteral("Feu d'artifice"));
        // congrats_anim has no default, so the caller's fallback is returned, and a plain get()
        // gives an invalid QVariant.
        QCOMPARE(config.get(QStringLiteral("congrats_anim"), fallback), fallback);
        QVERIFY(!config.get(QStringLiteral("congrats_anim")).isValid());
        // A key with a default ignores the caller's fallback.
        QCOMPARE(config.get(QStringLiteral("language"), QStringLiteral("en")), QVariant(QStringLiteral("system")));
        config.set(QStringLiteral("congrats_anim"), QStringLiteral("Étoiles"));
        QCOMPARE(config.get(QStringLiteral("congrats_anim"), fallback), QVariant(QStringLiteral("Étoiles")));
        // A key set for the first time goes after everything already present.
        QCOMPARE(keys_of(config.get()).last(), QStringLiteral("congrats_anim"));
    }

    void typed_readers_fall_back_on_wrong_types_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");  // JSON text of the value in config.json
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QVariant>("expected");  // its type picks the reader

        QTest::newRow("int stored") << "font_size" << QByteArray("18") << QVariant(0) << QVariant(18);
        // For a key with a built-in default, a value of the wrong type yields that default (14),
        // not the caller's fallback 0.
        QTest::newRow("int as text") << "font_size" << QByteArray("\"abc\"") << QVariant(0) << QVariant(14);
        // A number written as text is not converted.
        QTest::newRow("int as number text") << "exercise_font_size" << QByteArray("\"16\"") << QVariant(0)
                                            << QVariant(14);
        QTest::newRow("int with fraction") << "font_size" << QByteArray("18.5") << QVariant(0) << QVariant(14);
        QTest::newRow("int as boolean") << "font_size" << QByteArray("true") << QVariant(0) << QVariant(14);
        // 99999999999 lies beyond a 32-bit int, so it counts as the wrong type.
        QTest::newRow("int too large") << "font_size" << QByteArray("99999999999") << QVariant(0)
                                       << QVariant(14);
        // Negative integers are accepted as stored.
        QTest::newRow("int negative") << "font_size" << QByteArray("-3") << QVariant(0) << QVariant(-3);
        QTest::newRow("int null") << "font_size" << QByteArray("null") << QVariant(0) << QVariant(14);
        QTest::newRow("colour as number") << "exercise_bg" << QByteArray("42") << QVariant(QString())
                                          << QVariant(QStringLiteral("#16213e"));
        QTest::newRow("colour as boolean") << "exercise_text" << QByteArray("true")
                                          << QVariant(QString()) << QVariant(QStringLiteral("#eaeaea"));
        QTest::newRow("text stored") << "language" << QByteArray("\"nl\"") << QVariant(QString())
                                     << QVariant(QStringLiteral("nl"));
        QTest::newRow("boolean as text") << "show_vkb" << QByteArray("\"yes\"") << QVariant(false)
                                         << QVariant(true);
        // 1 is not a boolean: the default false is returned, not the fallback true.
        QTest::newRow("boolean as number") << "key_sound" << QByteArray("1") << QVariant(true)
                                           << QVariant(false);
        QTest::newRow("boolean stored") << "show_vkb" << QByteArray("false") << QVariant(true)
                                        << QVariant(false);
        // highlight_next_key is not among the default lines, so the caller's fallback applies.
        QTest::newRow("optional boolean, wrong type") << "highlight_next_key" << QByteArray("\"no\"")
                                                      << QVariant(true) << QVariant(true);
        QTest::newRow("optional boolean stored") << "show_spaces" << QByteArray("true")
                                                 << QVariant(false) << QVariant(true);
        QTest::newRow("optional text, null") << "congrats_anim" << QByteArray("null")
                                             << QVariant(QStringLiteral("Feu d'artifice"))
                                             << QVariant(QStringLiteral("Feu d'artifice"));
        // When the built-in default lacks the asked type too, the caller's fallback is returned.
        QTest::newRow("text asked of an int key") << "font_size" << QByteArray("14")
                                                  << QVariant(QStringLiteral("x"))
                                                  << QVariant(QStringLiteral("x"));
    }
    void typed_readers_fall_back_on_wrong_types()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(QVariant, fallback);
        QFETCH(QVariant, expected);
        TempHome home;
        // The file holds only this one member; every other key takes its default.
        QVERIFY(write_file(config_file(home), "{\"" + key.toUtf8() + "\": " + stored + "}"));
        Config config;

        // The type of the expected value picks get_int, get_bool or get_string.
        switch (expected.typeId()) {
        case QMetaType::Int:
            QCOMPARE(config.get_int(key, fallback.toInt()), expected.toInt());
            break;
        case QMetaType::Bool:
            QCOMPARE(config.get_bool(key, fallback.toBool()), expected.toBool());
            break;
        default:
            QCOMPARE(config.get_string(key, fallback.toString()), expected.toString());
        }
        // The store itself hands back what the file holds, and writes it back unchanged.
        QVERIFY(config.get(key).isValid());
        config.save();
        // The stored JSON text comes back exactly, so a wrong-typed value is neither dropped nor
        // rewritten by the typed readers.
        QVERIFY(read_file(config.config_path).contains("\"" + key.toUtf8() + "\": " + stored));
    }

    // A program killed while saving leaves its temporary copy beside config.json; the next start
    // removes it when stale, and nothing else: not a second program's fresh one, not the file
    // itself, not whatever the learner keeps under a name that looks alike.
    void stale_temporaries_are_removed_at_start()
    {
        TempHome home;
        {
            // Scoped so the first Config is gone before the leftovers are made.
            Config config;
            config.set(QStringLiteral("language"), QStringLiteral("en"));
        }
        const QString dir = home.app_dir();
        const QByteArray saved = read_file(config_file(home));
        // Both temporaries are named as the store names its own; only the one made stale may be
        // removed.
        const QString stale = leave_temporary(dir, QStringLiteral("config.json"), "{\n  \"language\": \"it\"\n}");
        const QString fresh = leave_temporary(dir, QStringLiteral("config.json"), "{\n  \"language\": \"de\"\n}");
        QVERIFY(make_stale(stale));
        // config.json itself is aged too, to show that age alone does not remove a file.
        QVERIFY(make_stale(config_file(home)));
        // Names close to a temporary's that must survive even when stale.
        const QStringList kept_names = {QStringLiteral("config.json.backup"), QStringLiteral("config.json.AbCdEf"),
                                        QStringLiteral(".config.json.clavora-AbCdEfG")};
        for (const QString& name : kept_names) {
            QVERIFY(write_file(dir + u'/' + name, saved));
            QVERIFY(make_stale(dir + u'/' + name));
        }
        // A link named like a temporary must stay a link.
        QVERIFY(QFile::link(config_file(home), dir + QStringLiteral("/.config.json.clavora-Linked")));

        const Config config;
        // The value comes from config.json, not from the removed stale temporary.
        QCOMPARE(config.get_string(QStringLiteral("language")), QStringLiteral("en"));
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(fresh));
        QCOMPARE(read_file(config_file(home)), saved);
        for (const QString& name : kept_names)
            QCOMPARE(read_file(dir + u'/' + name), saved);
        QVERIFY(QFileInfo(dir + QStringLiteral("/.config.json.clavora-Linked")).isSymLink());
    }

    // Each save goes through a temporary that is renamed over the file: the file is either the
    // old one or the new one, and no temporary stays.
    void saving_leaves_no_temporary()
    {
        TempHome home;
        Config config;
        // Twenty saves in a row, each through its own temporary.
        for (int size = 9; size <= 28; ++size)
            config.set(QStringLiteral("font_size"), size);
        // Hidden files are listed too, so a leftover dot-named temporary would show.
        QCOMPARE(QDir(home.app_dir()).entryList(QDir::Files | QDir::Hidden), QStringList({"config.json"}));
        QVERIFY(read_file(config.config_path).contains("\"font_size\": 28"));
    }

    void failed_write_reports_path_and_keeps_value()
    {
        TempHome home;
        Config config;
        // With a folder at config.json's path, the save must fail.
        QVERIFY(QDir().mkpath(config.config_path));  // a folder where the file should be
        try {
            config.set(QStringLiteral("language"), QStringLiteral("it"));
            QFAIL("writing over a folder succeeded");
        } catch (const ConfigError& error) {
            // The error carries the file path; its message names it with native separators.
            QCOMPARE(error.path(), config.config_path);
            // One sentence, naming the file and the system's reason.
            const QString head = QStringLiteral("Impossible d'écrire le fichier de configuration %1 : ")
                                     .arg(QDir::toNativeSeparators(config.config_path));
            QVERIFY2(error.message().startsWith(head) && error.message().size() > head.size(),
                     qPrintable(error.message()));
            // The system's reason is not wrapped in a second sentence of its own.
            QCOMPARE(error.message().count(QStringLiteral("Impossible")), 1);
        }
        // The failed save still keeps the new value in memory.
        QCOMPARE(config.get_string(QStringLiteral("language")), QStringLiteral("it"));
    }

    void folder_that_cannot_be_created_is_reported_data()
    {
        QTest::addColumn<QString>("blocked");  // below the home folder, a file in the way
        QTest::newRow("application folder") << ".local/share/Clavora";
        QTest::newRow("a parent of it") << ".local";
        QTest::newRow("data folder") << ".local/share/Clavora/data";
        QTest::newRow("lessons folder") << ".local/share/Clavora/lessons";
    }
    void folder_that_cannot_be_created_is_reported()
    {
        QFETCH(QString, blocked);
        TempHome home;
        // A file is placed where a folder must go; for "a parent of it" the application folder is
        // blocked from above.
        QVERIFY(write_file(home.path() + u'/' + blocked, "not a folder"));
        try {
            Config config;
            QFAIL("the store started without its folders");
        } catch (const ConfigError& error) {
            const QString message = error.message();
            QVERIFY2(message.startsWith(QStringLiteral("Impossible de créer le dossier %1 : ")
                                            .arg(QDir::toNativeSeparators(error.path()))),
                     qPrintable(message));
            // The reported path may be the blocked one or a folder below it.
            QVERIFY2(error.path().startsWith(home.path() + u'/' + blocked), qPrintable(error.path()));
        }
        // The store neither removes nor overwrites the file in its way.
        QCOMPARE(read_file(home.path() + u'/' + blocked), QByteArray("not a folder"));
    }

    void builtin_lessons_are_restored_but_never_overwritten()
    {
        TempHome home;
        QString edited_path, deleted_path, linked_path;
        {
            Config config;
            // Indexes 0, 4 and 9 need at least ten built-in lessons.
            edited_path = config.lessons_dir + u'/' + QString::fromUtf8(BUILTIN_LESSONS[0].filename);
            deleted_path = config.lessons_dir + u'/' + QString::fromUtf8(BUILTIN_LESSONS[4].filename);
            linked_path = config.lessons_dir + u'/' + QString::fromUtf8(BUILTIN_LESSONS[9].filename);
            QVERIFY(write_file(edited_path, "# Leçon 1 - à ma façon\r\n\r\nfff jjj"));
            QVERIFY(QFile::remove(deleted_path));
            QVERIFY(QFile::remove(linked_path));
            // A dangling link takes the place of a lesson.
            QVERIFY(QFile::link(home.path() + QStringLiteral("/nowhere.txt"), linked_path));
        }
        Config config;
        // An edited lesson, CRLF breaks and all, is left untouched.
        QCOMPARE(read_file(edited_path), QByteArray("# Leçon 1 - à ma façon\r\n\r\nfff jjj"));
        // A deleted lesson is written again from its built-in content.
        QCOMPARE(read_file(deleted_path), QByteArray(BUILTIN_LESSONS[4].content));
        QVERIFY(QFileInfo(linked_path).isSymLink());
        // The dangling link is not followed: its target is never created.
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/nowhere.txt")));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
