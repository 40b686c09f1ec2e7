/*
 * Checks the typed settings store and the small helpers around it, each test with its own
 * temporary home. Config is read through typed keys: get falls back to the key's default, find
 * reports only what is stored or in the default table, and set writes the file at once, placing
 * keys outside the default table after it. The later slots cover case-insensitive profile name
 * clashes, colour and font-size text parsing, and the exercise preview layout, which wraps
 * character by character within the canvas width and stops building at the first invalid colour.
 */
#include "core/canvas/exercise_preview.h"
#include "core/store/config.h"
#include "core/store/profile_names.h"
#include "temp_home.h"

#include <QTest>

#include <set>

using namespace clavora;
using clavora::test::read_file;
using clavora::test::TempHome;
using clavora::test::write_file;

namespace {

// Collects the keys in their stored order, so comparing the resulting QStringList also checks that
// order.
QStringList names_of(const Config::Entries& entries)
{
    QStringList names;
    for (const auto& [key, value] : entries)
        names << key;
    return names;
}

// A misspelt key does not compile; a value of another type is refused at compile time too.
template <typename Key, typename Value>
concept storable = requires(Config& config, const Key& key, const Value& value) { config.set(key, value); };
static_assert(storable<ConfigKey<int>, int>);
static_assert(!storable<ConfigKey<int>, QString>);
static_assert(!storable<ConfigKey<QString>, int>);

// Gives each name a UserRow with ids counting up from 1 and one fixed creation text, the shape
// profile_name_taken is fed below.
QList<UserRow> profiles(const QStringList& names)
{
    QList<UserRow> rows;
    int id = 1;
    for (const QString& name : names)
        rows.append(UserRow{id++, name, QStringLiteral("2024-01-01")});
    return rows;
}

// Every character 10 px wide, whatever the font.
double ten_pixels(const QString&, const FontStyle&)
{
    return 10;
}

// Five distinct colours, so a character's fill shows which role drew it: the preview test finds
// the second at correct characters, the third at the wrong one, the fourth at the cursor and the
// last at pending text.
const PreviewColors COLOURS{"#101010", "#00ff00", "#ff0000", "#0000ff", "#888888"};

} // namespace

class TestConfigKeys : public QObject {
    Q_OBJECT
private slots:
    void every_key_reads_its_default_on_a_fresh_store()
    {
        // Config is built while the TempHome is alive, so it starts from a fresh store and each
        // get below returns the key's default.
        TempHome home;
        Config config;
        QCOMPARE(config.get(keys::keyboard_layout), QStringLiteral("AZERTY"));
        QCOMPARE(config.get(keys::language), QStringLiteral("system"));
        QCOMPARE(config.get(keys::font_family), QStringLiteral("Consolas"));
        QCOMPARE(config.get(keys::font_size), 14);
        QCOMPARE(config.get(keys::key_sound), false);
        QCOMPARE(config.get(keys::show_vkb), true);
        QCOMPARE(config.get(keys::cascade_anim_each_answer), true);
        QCOMPARE(config.get(keys::exercise_font_size), 14);
        QCOMPARE(config.get(keys::exercise_bg), QStringLiteral("#16213e"));
        QCOMPARE(config.get(keys::exercise_text), QStringLiteral("#eaeaea"));
        QCOMPARE(config.get(keys::exercise_cursor), QStringLiteral("#53d8fb"));
        QCOMPARE(config.get(keys::exercise_correct), QStringLiteral("#4ecca3"));
        QCOMPARE(config.get(keys::exercise_wrong), QStringLiteral("#ff6b6b"));
        QCOMPARE(config.get(keys::exercise_pending), QStringLiteral("#8892a4"));
        QCOMPARE(config.get(keys::highlight_next_key), true);
        QCOMPARE(config.get(keys::show_congrats), true);
        QCOMPARE(config.get(keys::congrats_anim), QStringLiteral("Feu d'artifice"));
        QCOMPARE(config.get(keys::custom_anim_dir), QString());
        QCOMPARE(config.get(keys::show_spaces), false);
    }

    void the_fourteen_always_present_keys_are_the_default_table_in_order()
    {
        // The order here is the one the default table must keep; QCOMPARE on lists fails if two
        // keys swap.
        const QStringList always = {keys::keyboard_layout.key(),  keys::language.key(),
                                    keys::font_family.key(),      keys::font_size.key(),
                                    keys::key_sound.key(),        keys::show_vkb.key(),
                                    keys::cascade_anim_each_answer.key(), keys::exercise_font_size.key(),
                                    keys::exercise_bg.key(),      keys::exercise_text.key(),
                                    keys::exercise_cursor.key(),  keys::exercise_correct.key(),
                                    keys::exercise_wrong.key(),   keys::exercise_pending.key()};
        QCOMPARE(names_of(Config::DEFAULT), always);
        QVERIFY(keys::font_size.in_default && keys::exercise_pending.in_default);
        // The five keys outside the default table carry in_default false, which matches the next
        // test, where they reach the file only once set.
        for (bool extra_in_default : {keys::highlight_next_key.in_default, keys::show_congrats.in_default,
                                      keys::congrats_anim.in_default, keys::custom_anim_dir.in_default,
                                      keys::show_spaces.in_default})
            QVERIFY(!extra_in_default);
    }

    void extra_keys_reach_the_file_only_once_written()
    {
        TempHome home;
        Config config;
        // Outside the default table and never set, show_congrats is not found at all.
        QCOMPARE(config.find(keys::show_congrats), std::nullopt);
        // Setting a default-table key already writes the file, yet the two extra keys stay out of
        // it.
        config.set(keys::font_size, 16);
        QVERIFY(!read_file(config.config_path).contains("show_congrats"));
        QVERIFY(!read_file(config.config_path).contains("congrats_anim"));

        config.set(keys::show_congrats, false);
        config.set(keys::congrats_anim, QStringLiteral("Étoiles"));
        config.set(keys::custom_anim_dir, QString());
        const QByteArray bytes = read_file(config.config_path);
        QVERIFY(bytes.contains("  \"font_size\": 16,\n"));
        // Extras follow exercise_pending in the order they were set, indented by two spaces; only
        // the last member lacks a trailing comma, and an empty text is still written as "".
        QVERIFY2(bytes.endsWith("  \"exercise_pending\": \"#8892a4\",\n  \"show_congrats\": false,\n"
                                "  \"congrats_anim\": \"Étoiles\",\n  \"custom_anim_dir\": \"\"\n}"),
                 bytes.constData());
        QCOMPARE(config.find(keys::show_congrats), std::optional<bool>(false));
        // A second Config reads the file afresh, so the value must have been written and not only
        // kept in memory.
        QCOMPARE(Config().get(keys::congrats_anim), QStringLiteral("Étoiles"));
    }

    void a_value_of_another_type_reads_as_the_key_default_data()
    {
        // Each row is a one-member JSON file whose value has the wrong type for its key.
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("text for a number") << QByteArray(R"({"font_size": "big"})");
        QTest::newRow("fraction for a number") << QByteArray(R"({"exercise_font_size": 12.5})");
        QTest::newRow("text for a boolean") << QByteArray(R"({"show_congrats": "yes"})");
        QTest::newRow("number for a boolean") << QByteArray(R"({"show_vkb": 0})");
        QTest::newRow("number for a text") << QByteArray(R"({"congrats_anim": 5})");
        QTest::newRow("null for a text") << QByteArray(R"({"custom_anim_dir": null})");
    }
    void a_value_of_another_type_reads_as_the_key_default()
    {
        QFETCH(QByteArray, file);
        TempHome home;
        QVERIFY(write_file(home.app_dir() + QStringLiteral("/config.json"), file));
        Config config;
        // With one mistyped member, every key still reads its default; a fraction such as 12.5 is
        // refused for an int key rather than truncated to 12.
        QCOMPARE(config.get(keys::font_size), 14);
        QCOMPARE(config.get(keys::exercise_font_size), 14);
        // find on exercise_font_size is empty when the file holds a mistyped value for it, but
        // reports the default when the file does not mention it.
        QCOMPARE(config.find(keys::exercise_font_size).has_value(), !file.contains("exercise_font_size"));
        QCOMPARE(config.get(keys::show_congrats), true);
        QCOMPARE(config.get(keys::show_vkb), true);
        QCOMPARE(config.get(keys::congrats_anim), QStringLiteral("Feu d'artifice"));
        QCOMPARE(config.get(keys::custom_anim_dir), QString());
        // What the file holds goes back to it untouched.
        config.save();
        // Strips the outer braces, so {"font_size": "big"} gives "font_size": "big", which must
        // reappear as is after save: the mistyped value is kept, not replaced by the default.
        const QByteArray member = file.mid(1, file.size() - 2);
        QVERIFY2(read_file(config.config_path).contains(member), member.constData());
    }

    void profile_names_clash_regardless_of_letter_case_data()
    {
        // Stored names are Défaut, Élodie, bob and σοφία; case is ignored, accented and Greek
        // capitals included, but a missing accent makes a different name and a longer name never
        // clashes through its prefix.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same") << "Élodie" << true;
        QTest::newRow("small letters") << "élodie" << true;
        QTest::newRow("capitals, accented") << "ÉLODIE" << true;
        QTest::newRow("default profile") << "DÉFAUT" << true;
        QTest::newRow("other capital") << "BOB" << true;
        QTest::newRow("without the accent") << "Elodie" << false;
        QTest::newRow("longer") << "Bobby" << false;
        QTest::newRow("non-Latin") << "ΣΟΦΊΑ" << true;
    }
    void profile_names_clash_regardless_of_letter_case()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QCOMPARE(profile_name_taken(profiles({"Défaut", "Élodie", "bob", "σοφία"}), name), taken);
        // An empty profile list never clashes, whatever the name.
        QVERIFY(!profile_name_taken({}, name));
    }

    void only_hash_and_six_hex_digits_is_a_colour_data()
    {
        // Only a hash followed by exactly six hex digits, in either case, counts; short, alpha,
        // unprefixed, named, blank-containing and empty texts are refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("colour");
        QTest::newRow("lower case") << "#1a2b3c" << true;
        QTest::newRow("upper case") << "#FFAA00" << true;
        QTest::newRow("short form") << "#fa0" << false;
        QTest::newRow("with alpha") << "#1a2b3c4d" << false;
        QTest::newRow("no hash") << "1a2b3c" << false;
        QTest::newRow("name") << "red" << false;
        QTest::newRow("not hexadecimal") << "#12345g" << false;
        QTest::newRow("blank inside") << "#12 456" << false;
        QTest::newRow("empty") << "" << false;
    }
    void only_hash_and_six_hex_digits_is_a_colour()
    {
        QFETCH(QString, text);
        QFETCH(bool, colour);
        QCOMPARE(is_hex_color(text), colour);
    }

    void font_size_text_counts_by_its_whole_part_data()
    {
        // Blanks around the text are ignored and a dot decimal is truncated, 12.7 giving 12; zero,
        // a comma decimal, letters and empty text give no size.
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("size");
        QTest::newRow("whole") << "16" << std::optional<int>(16);
        QTest::newRow("fraction") << "12.7" << std::optional<int>(12);
        QTest::newRow("blanks") << " 14 " << std::optional<int>(14);
        QTest::newRow("empty") << "" << std::optional<int>();
        QTest::newRow("letters") << "abc" << std::optional<int>();
        QTest::newRow("comma") << "12,5" << std::optional<int>();
        QTest::newRow("zero") << "0" << std::optional<int>();
    }
    void font_size_text_counts_by_its_whole_part()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, size);
        QCOMPARE(parse_font_size(text), size);
    }

    void preview_wraps_between_characters_and_takes_the_height_it_needs()
    {
        // 100 px wide: from x = 14, characters fit while x + 10 <= 86, so seven to a line.
        const ExercisePreview p = build_exercise_preview(QStringLiteral("Vive la dactylographie !"),
                                                         QStringLiteral("Monaco"), 14, COLOURS, 100, ten_pixels);
        QCOMPARE(p.background, Color::parse("#101010"));
        std::vector<const Item*> texts;
        const Item* bar = nullptr;
        // Every text item is one character; any other item is taken as the cursor bar, the last
        // one found winning.
        for (const Item& item : p.list.items())
            (item.kind == ItemKind::Text ? texts.push_back(&item) : void(bar = &item));
        // One item per character of the 24-character sentence, blanks included.
        QCOMPARE(texts.size(), std::size_t(24));
        QString lines;
        double y = texts.front()->points[0].y;
        // Rebuilds the lines by inserting a bar wherever the baseline y changes, so the check
        // below sees where each wrap fell.
        for (const Item* t : texts) {
            if (t->points[0].y != y) {
                lines += u'|';
                y = t->points[0].y;
            }
            lines += t->text;
        }
        // Wrapping falls between any two characters, even inside a word, seven per line, leaving
        // three on the last line.
        QCOMPARE(lines, QStringLiteral("Vive la| dactyl|ographi|e !"));
        // The eighth character starts the second line back at x = 14, one 22 px line lower.
        QCOMPARE(texts[7]->points[0], (Point{14, 14 + 22}));
        // The last character is third on the fourth line: x = 14 + 2 × 10 = 34.
        QCOMPARE(texts[23]->points[0], (Point{34, 14 + 3 * 22}));
        // Top margin 14, four lines of 22 and 10 below: 112 in all.
        QCOMPARE(p.height, std::optional<int>(14 + 3 * 22 + 22 + 10));

        // Five correct, one wrong, the cursor (underlined), then pending.
        QCOMPARE(texts[4]->fill, Color::parse("#00ff00"));
        QCOMPARE(texts[5]->fill, Color::parse("#ff0000"));
        QCOMPARE(texts[6]->fill, Color::parse("#0000ff"));
        QCOMPARE(texts[7]->fill, Color::parse("#888888"));
        QVERIFY(bar && bar->kind == ItemKind::Rectangle);
        QCOMPARE(bar->fill, Color::parse("#0000ff"));
        QVERIFY(!bar->outline.color);
        // The bar under the cursor character at x = 74 spans its 10 px width, from 15 to 18 px
        // below the line's top, filled with the cursor colour and with no outline colour.
        QCOMPARE(bar->points, (std::vector<Point>{{74, 14 + 15}, {84, 14 + 18}}));
        // The family passed in reaches the characters, drawn in a regular weight.
        QCOMPARE(texts[6]->font.family, QStringLiteral("Monaco"));
        QCOMPARE(texts[6]->font.bold, false);
    }

    void preview_of_a_zero_width_canvas_is_laid_out_500_wide()
    {
        // Only the height is checked: 14 top margin, one 22 px line and 10 below, 46 in all.
        const ExercisePreview p = build_exercise_preview(QStringLiteral("Vive la dactylographie !"),
                                                         QString(), 14, COLOURS, 0, ten_pixels);
        // 24 characters end at 14 + 240 = 254 < 486: one line.
        QCOMPARE(p.height, std::optional<int>(14 + 22 + 10));
    }

    void preview_stops_at_the_first_colour_that_is_not_one()
    {
        PreviewColors colours = COLOURS;
        colours.wrong = QStringLiteral("red");
        // The build stops at the invalid wrong colour: five items are already in the list and no
        // height is set.
        ExercisePreview p = build_exercise_preview(QStringLiteral("abcdefgh"), QString(), 14, colours, 500, ten_pixels);
        QCOMPARE(p.list.size(), std::size_t(5));
        QCOMPARE(p.height, std::nullopt);

        // A bad background stops the build before any item, so both the list and the background
        // are empty.
        colours.background = QStringLiteral("#12345");
        p = build_exercise_preview(QStringLiteral("abcdefgh"), QString(), 14, colours, 500, ten_pixels);
        QVERIFY(p.list.empty());
        QCOMPARE(p.background, std::nullopt);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestConfigKeys)
#include "test_config_keys.moc"
