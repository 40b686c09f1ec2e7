/*
 * Checks the keyboard tables the typing screen draws: LAYOUTS and HOME_KEYS name the same five
 * layouts in one order, every layout's five rows share one frame of special keys and row sizes,
 * the character rows spell out each layout with its shift labels, and any name not found falls
 * back to AZERTY and its f/j home keys. The helpers flatten a row into one string so a whole row
 * is compared at once. Each data-driven slot pairs a _data function with a body that fetches its
 * columns through QTest.
 */
#include "core/typing/keyboard_layouts.h"

#include <QSet>
#include <QTest>

using namespace clavora;

namespace {

// Joins the labels of a row; a special key adds its whole label, so "Maj" adds three characters to
// the string.
QString labels_of(const LayoutRow& row)
{
    QString out;
    for (const auto& key : row)
        out += key.label;
    return out;
}

// Shift labels of a row, "·" standing for an empty one, so that a missing or shifted entry
// shows as a different string.
QString shifts_of(const LayoutRow& row)
{
    QString out;
    for (const auto& key : row)
        out += key.shift_label.isEmpty() ? QStringLiteral("·") : key.shift_label;
    return out;
}

// Joins caps_label of each key, the text a key shows in capitals, as checked in
// caps_shows_shift_label_or_upper_case.
QString caps_of(const LayoutRow& row)
{
    QString out;
    for (const auto& key : row)
        out += caps_label(key);
    return out;
}

// Labels that are not characters to type. The empty string is the blank key beside each Ctrl, and
// the space bar's label keeps its padding, so it only matches with the same spaces.
const QStringList SPECIAL = {"⌫", "⇥", "⏎", "⇪", "Maj", "Ctrl", "Alt", "AltGr", "  Espace  ", ""};

} // namespace

class TestKeyboardLayouts : public QObject {
    Q_OBJECT
private slots:
    void layouts_are_offered_in_table_order()
    {
        // names() is compared as a list, so the order counts and not just the set.
        QCOMPARE(LAYOUTS.names(), QStringList({"AZERTY", "QWERTY", "BÉPO", "DVORAK", "COLEMAK"}));
        // A layout added to one table but not the other fails here.
        QCOMPARE(HOME_KEYS.names(), LAYOUTS.names());
    }

    void every_layout_follows_the_shared_frame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QString>("row2_last");
        QTest::addColumn<QString>("row3_last");
        // Sizes run from row 0 to row 4. AZERTY and BÉPO close row 1 with the return key and have
        // a twelve-key lower row; the other three end row 1 with a backslash and row 2 with
        // return. AZERTY has 14+14+13+12+7 = 60 keys.
        QTest::newRow("AZERTY") << "AZERTY" << QList<int>{14, 14, 13, 12, 7} << "⏎" << "*";
        QTest::newRow("QWERTY") << "QWERTY" << QList<int>{14, 14, 13, 11, 7} << "\\" << "⏎";
        QTest::newRow("BÉPO") << "BÉPO" << QList<int>{14, 14, 13, 12, 7} << "⏎" << "ç";
        QTest::newRow("DVORAK") << "DVORAK" << QList<int>{14, 14, 13, 11, 7} << "\\" << "⏎";
        QTest::newRow("COLEMAK") << "COLEMAK" << QList<int>{14, 14, 13, 11, 7} << "\\" << "⏎";
    }
    void every_layout_follows_the_shared_frame()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, sizes);
        QFETCH(QString, row2_last);
        QFETCH(QString, row3_last);
        const KeyboardLayout* layout = LAYOUTS.find(name);
        // QVERIFY stops the test on a null pointer, so the rows below are read only for a layout
        // that exists.
        QVERIFY(layout);
        const auto& rows = layout->rows;
        QCOMPARE(rows.size(), 5);
        for (int r = 0; r < 5; ++r)
            QCOMPARE(rows[r].size(), sizes[r]);

        // The first key of the number row and the last key of the lower row are character keys,
        // whatever character each layout puts there.
        QVERIFY(!SPECIAL.contains(rows[0].first().label));
        QCOMPARE(rows[0].last().label, QStringLiteral("⌫"));
        QCOMPARE(rows[1].first().label, QStringLiteral("⇥"));
        QCOMPARE(rows[1].last().label, row2_last);
        QCOMPARE(rows[2].first().label, QStringLiteral("⇪"));
        QCOMPARE(rows[2].last().label, row3_last);
        QCOMPARE(rows[3].first().label, QStringLiteral("Maj"));
        QVERIFY(!SPECIAL.contains(rows[3].last().label));

        QStringList bottom;
        for (const auto& key : rows[4])
            bottom << key.label;
        // Every layout has the same seven-key bottom row, with Ctrl and the blank key each
        // appearing twice.
        QCOMPARE(bottom, QStringList({"Ctrl", "", "Alt", "  Espace  ", "AltGr", "", "Ctrl"}));

        // No label twice but Ctrl and the blank key; special keys never carry a shift label,
        // every character key but "²" does.
        QSet<QString> seen;
        for (const auto& row : rows) {
            for (const auto& key : row) {
                if (SPECIAL.contains(key.label)) {
                    QVERIFY2(key.shift_label.isEmpty(), qPrintable(key.label));
                    // Ctrl and the blank key are the only special labels allowed to repeat, since
                    // the bottom row has two of each.
                    if (key.label != "Ctrl" && !key.label.isEmpty())
                        QVERIFY2(!seen.contains(key.label), qPrintable(key.label));
                } else {
                    // size() counts UTF-16 units, so every character key, BÉPO's accented letters
                    // included, must hold exactly one.
                    QCOMPARE(key.label.size(), 1);
                    QVERIFY2(!seen.contains(key.label), qPrintable(key.label));
                    // Compares two booleans: the shift label is empty exactly when the key is "²",
                    // so another character key without one, or a "²" with one, fails.
                    QCOMPARE(key.shift_label.isEmpty(), key.label == "²");
                }
                // Inserted after the checks, so the first time a label appears it passes and only
                // a second time is caught.
                seen.insert(key.label);
            }
        }
    }

    // Whole rows as strings: a swapped, missing or mistyped key changes the string.
    void rows_match_the_published_layouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("shifts");
        // Only rows 0 to 3 are listed here; the frame test checks the bottom row label by label.
        // In shifts each special key is one "·", so "Maj" is one character there and three in
        // labels.
        QTest::newRow("AZERTY numbers") << "AZERTY" << 0 << "²&é\"'(-è_çà)=⌫" << "·1234567890°+·";
        QTest::newRow("AZERTY upper") << "AZERTY" << 1 << "⇥azertyuiop^$⏎" << "·AZERTYUIOP¨£·";
        QTest::newRow("AZERTY home") << "AZERTY" << 2 << "⇪qsdfghjklmù*" << "·QSDFGHJKLM%µ";
        QTest::newRow("AZERTY lower") << "AZERTY" << 3 << "Maj<wxcvbn,;:!" << "·>WXCVBN?./§";
        QTest::newRow("QWERTY numbers") << "QWERTY" << 0 << "`1234567890-=⌫" << "~!@#$%^&*()_+·";
        QTest::newRow("QWERTY upper") << "QWERTY" << 1 << "⇥qwertyuiop[]\\" << "·QWERTYUIOP{}|";
        QTest::newRow("QWERTY home") << "QWERTY" << 2 << "⇪asdfghjkl;'⏎" << "·ASDFGHJKL:\"·";
        QTest::newRow("QWERTY lower") << "QWERTY" << 3 << "Majzxcvbnm,./" << "·ZXCVBNM<>?";
        QTest::newRow("BÉPO numbers") << "BÉPO" << 0 << "$\"«»()@+-/*=%⌫" << "#1234567890°…·";
        QTest::newRow("BÉPO upper") << "BÉPO" << 1 << "⇥bépoè^vdljzw⏎" << "·BÉPOÈ!VDLJZW·";
        QTest::newRow("BÉPO home") << "BÉPO" << 2 << "⇪auie,ctsrnmç" << "·AUIE;CTSRNMÇ";
        QTest::newRow("BÉPO lower") << "BÉPO" << 3 << "Majêàyx:k'qghf" << "·ÊÀYX.K?QGHF";
        QTest::newRow("DVORAK numbers") << "DVORAK" << 0 << "`1234567890[]⌫" << "~!@#$%^&*(){}·";
        QTest::newRow("DVORAK upper") << "DVORAK" << 1 << "⇥',.pyfgcrl/=\\" << "·\"<>PYFGCRL?+|";
        QTest::newRow("DVORAK home") << "DVORAK" << 2 << "⇪aoeuidhtns-⏎" << "·AOEUIDHTNS_·";
        QTest::newRow("DVORAK lower") << "DVORAK" << 3 << "Maj;qjkxbmwvz" << "·:QJKXBMWVZ";
        QTest::newRow("COLEMAK numbers") << "COLEMAK" << 0 << "`1234567890-=⌫" << "~!@#$%^&*()_+·";
        QTest::newRow("COLEMAK upper") << "COLEMAK" << 1 << "⇥qwfpgjluy;[]\\" << "·QWFPGJLUY:{}|";
        QTest::newRow("COLEMAK home") << "COLEMAK" << 2 << "⇪arstdhneio'⏎" << "·ARSTDHNEIO\"·";
        QTest::newRow("COLEMAK lower") << "COLEMAK" << 3 << "Majzxcvbkm,./" << "·ZXCVBKM<>?";
    }
    void rows_match_the_published_layouts()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(QString, labels);
        QFETCH(QString, shifts);
        // find is dereferenced without a check; each name here is one the frame test has already
        // found.
        const LayoutRow& keys = LAYOUTS.find(name)->rows.at(row);
        QCOMPARE(labels_of(keys), labels);
        QCOMPARE(shifts_of(keys), shifts);
    }

    void caps_shows_shift_label_or_upper_case()
    {
        const auto& azerty = *LAYOUTS.find("AZERTY");
        // "²" has no shift label, so it is shown upper-cased, which leaves it as it is. The digits
        // come from shift labels, and "⌫", which has none, is shown as itself.
        QCOMPARE(caps_of(azerty.rows[0]), QStringLiteral("²1234567890°+⌫"));
        QCOMPARE(caps_of(azerty.rows[2]), QStringLiteral("⇪QSDFGHJKLM%µ"));
        // A key with an empty shift label shows its label upper-cased, so "Maj" gives "MAJ" and
        // "é" gives "É".
        QCOMPARE(caps_label({"Maj", ""}), QStringLiteral("MAJ"));
        QCOMPARE(caps_label({"é", ""}), QStringLiteral("É"));
    }

    void home_keys_per_layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("AZERTY") << "AZERTY" << "f" << "j";
        QTest::newRow("QWERTY") << "QWERTY" << "f" << "j";
        QTest::newRow("BÉPO") << "BÉPO" << "i" << "e";
        QTest::newRow("DVORAK") << "DVORAK" << "u" << "h";
        QTest::newRow("COLEMAK") << "COLEMAK" << "t" << "n";
        // Unknown, differently cased and empty names all get f and j, so a name must match exactly
        // to find its home keys.
        QTest::newRow("unknown") << "Klingon" << "f" << "j";
        QTest::newRow("wrong case") << "bépo" << "f" << "j";
        QTest::newRow("empty") << "" << "f" << "j";
    }
    void home_keys_per_layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const HomeKeys home = home_keys_or_default(name);
        QCOMPARE(home.first, first);
        QCOMPARE(home.second, second);
        // Both sit on the home row of the layout that is drawn.
        const QString home_row = labels_of(layout_or_default(name).rows[2]);
        QVERIFY(home_row.contains(first));
        QVERIFY(home_row.contains(second));
    }

    void unknown_layout_falls_back_to_azerty()
    {
        const KeyboardLayout* azerty = LAYOUTS.find("AZERTY");
        // Lower-case "azerty" and unaccented "BEPO" do not match. Comparing addresses shows the
        // fallback is the very entry held in LAYOUTS.
        for (const QString name : {"Klingon", "", "azerty", "BEPO"})
            QCOMPARE(&layout_or_default(name), azerty);
        QCOMPARE(&layout_or_default("DVORAK"), LAYOUTS.find("DVORAK"));
        // "BEPO" fell back because the table has no entry by that name.
        QVERIFY(!LAYOUTS.contains("BEPO"));
    }
};

// Runs the slots under a core application only, with no windows.
QTEST_GUILESS_MAIN(TestKeyboardLayouts)
#include "test_keyboard_layouts.moc"
