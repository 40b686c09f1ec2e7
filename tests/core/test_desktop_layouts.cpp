/*
 * Checks desktop keyboard layouts against libxkbcommon itself. A Typist compiles the same layout
 * names into a real keymap and compose table and presses the keys the program's KeyGuidance names,
 * so every lesson character and each language's own letters must come out exactly. Anything the
 * guidance calls untypable must be unreachable from any drawn key. Further tests compare drawn
 * boards row by row, check the fallback to AZERTY for bad names or missing data, the choice of
 * layout from the settings, the translated registry list and its background preparation, and the
 * parsing of the desktop's own layout. init() clears the data-directory override before each test,
 * so a test that moves it leaves the others on the default.
 */
#include "core/keyboard/drawn_keyboard.h"
#include "core/keyboard/keyboard_source.h"
#include "core/keyboard/keymap.h"
#include "core/keyboard/layout_registry.h"
#include "core/keyboard/layout_setting.h"
#include "temp_home.h"
#include "core/lessons/builtin_lessons.h"
#include "core/typing/key_guidance.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <QThreadPool>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

using namespace clavora;

namespace {

// Every character the built-in lessons ask for, each once.
std::u32string lesson_chars()
{
    // Characters are kept in first-seen order, each once, by a linear search of what is already
    // collected.
    std::u32string out;
    for (const BuiltinLesson& lesson : BUILTIN_LESSONS) {
        for (const QString& line : QString::fromUtf8(lesson.content).split(u'\n')) {
            // Lines whose first non-blank character is # are skipped; splitting on \n drops
            // newlines and the \r check drops the carriage returns of CRLF text.
            if (line.trimmed().startsWith(u'#'))
                continue;
            for (const char32_t c : line.toUcs4())
                if (c != U'\r' && out.find(c) == std::u32string::npos)
                    out += c;
        }
    }
    return out;
}

// A learner at the real keyboard: presses keys through libxkbcommon's own state and compose
// state, on a keymap compiled here from the same names, and collects what the desktop would
// type. The program is only asked which keys to press.
class Typist {
public:
    // The no-environment-names context ignores the XKB_DEFAULT_* variables, so only the names
    // given here decide the keymap, on fixed evdev rules, pc105 model and no options. A keymap or
    // compose table that fails to compile leaves its pointer null, and ready() reports it.
    Typist(const QString& layout, const QString& variant, const QString& compose_locale)
    {
        _ctx = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        const QByteArray l = layout.toUtf8();
        const QByteArray v = variant.toUtf8();
        xkb_rule_names names{"evdev", "pc105", l.constData(), v.constData(), ""};
        _keymap = xkb_keymap_new_from_names(_ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        _table = xkb_compose_table_new_from_locale(_ctx, compose_locale.toUtf8().constData(), XKB_COMPOSE_COMPILE_NO_FLAGS);
        _compose = _table ? xkb_compose_state_new(_table, XKB_COMPOSE_STATE_NO_FLAGS) : nullptr;
    }
    ~Typist()
    {
        xkb_compose_state_unref(_compose);
        xkb_compose_table_unref(_table);
        xkb_keymap_unref(_keymap);
        xkb_context_unref(_ctx);
    }
    bool ready() const { return _keymap && _compose; }

    // What pressing `code` (a Linux key code) with `mod` held types; empty while a dead key waits.
    QString press(int code, Modifier mod)
    {
        // A fresh keyboard state per press means no modifier carries over between presses; only
        // the compose state persists, which is what lets a dead key pressed first combine with the
        // next press.
        xkb_state* state = xkb_state_new(_keymap);
        // xkb key codes are Linux evdev codes plus 8: 42 is left Shift and 100 is right Alt, held
        // down for the AltGr modifiers.
        if (mod == Modifier::shift || mod == Modifier::altgr_shift)
            xkb_state_update_key(state, 42 + 8, XKB_KEY_DOWN);
        if (mod == Modifier::altgr || mod == Modifier::altgr_shift)
            xkb_state_update_key(state, 100 + 8, XKB_KEY_DOWN);
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, code + 8);
        char buf[64] = {};
        QString out;
        // Every keysym is fed, plain letters too; the compose status then decides whether the
        // key's own text, nothing, or the composed text is returned.
        xkb_compose_state_feed(_compose, sym);
        switch (xkb_compose_state_get_status(_compose)) {
        // Not part of any sequence: the key types its own UTF-8 text under the held modifiers, and
        // a key with no text leaves the result empty.
        case XKB_COMPOSE_NOTHING:
            if (xkb_state_key_get_utf8(state, code + 8, buf, sizeof buf) > 0)
                out = QString::fromUtf8(buf);
            break;
        // A sequence has started and waits: nothing is typed yet, so an empty result is how
        // callers recognise a pending dead key.
        case XKB_COMPOSE_COMPOSING:
            break;
        // The sequence is complete; resetting lets the next press start afresh.
        case XKB_COMPOSE_COMPOSED:
            xkb_compose_state_get_utf8(_compose, buf, sizeof buf);
            out = QString::fromUtf8(buf);
            xkb_compose_state_reset(_compose);
            break;
        // A sequence that matched nothing gives a marker that equals no real character, so it
        // fails any comparison with a wanted character instead of passing as empty.
        case XKB_COMPOSE_CANCELLED:
            out = QStringLiteral("<cancelled>");
            xkb_compose_state_reset(_compose);
            break;
        }
        xkb_state_unref(state);
        return out;
    }
    // Drops a pending dead key; callers reset before each attempt so an earlier sequence cannot
    // leak into the next.
    void reset() { xkb_compose_state_reset(_compose); }

private:
    xkb_context* _ctx = nullptr;
    xkb_keymap* _keymap = nullptr;
    xkb_compose_table* _table = nullptr;
    xkb_compose_state* _compose = nullptr;
};

// QCOMPARE and the log messages work on QString, so UTF-32 results are converted here.
QString chars(const std::u32string& s)
{
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

// A row as its labels, "|"-separated; the tail of an ISO Enter as "(⏎)".
QString row_text(const DrawnRow& row)
{
    QStringList out;
    // The tail of an ISO Enter is marked instead of labelled, so a tall Enter reads ⏎ in one row
    // and (⏎) in the row below.
    for (const DrawnKey& k : row.keys)
        out << (k.enter_tail ? QStringLiteral("(⏎)") : k.label);
    return out.join(u'|');
}

// Sums the key widths of a row; the drawn-keyboard test expects 30 for every row.
double row_units(const DrawnRow& row)
{
    double u = 0;
    for (const DrawnKey& k : row.keys)
        u += k.units;
    return u;
}

// First key whose main label matches, rows top to bottom; null when none does, and the tests
// dereference it directly.
const DrawnKey* key_labelled(const DrawnKeyboard& board, const QString& label)
{
    for (const DrawnRow& row : board.rows)
        for (const DrawnKey& k : row.keys)
            if (k.label == label)
                return &k;
    return nullptr;
}

// The four modifier states Typist can hold; the exhaustive search tries each on every drawn key.
constexpr std::array<Modifier, 4> MODS = {Modifier::none, Modifier::shift, Modifier::altgr, Modifier::altgr_shift};

} // namespace

class TestDesktopLayouts : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function: an empty directory restores the default keymap data location
    // after a test that set another one.
    void init() { set_xkb_data_dir(QString()); }

    // Each row names an XKB layout and variant and the letters that must be typeable; the lesson
    // characters are always checked on top of them.
    void guidance_types_every_character_through_the_keymap_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("letters");  // the language's own letters: all must be typeable
        const auto row = [](const char* l, const char* v, const char* letters) {
            // Row names read like the program's layout names, e.g. de(nodeadkeys), or just the
            // layout when the variant is empty.
            QTest::newRow(v[0] ? (std::string(l) + "(" + v + ")").c_str() : l)
                << QString::fromLatin1(l) << QString::fromLatin1(v) << QString::fromUtf8(letters);
        };
        row("de", "", "äöüßÄÖÜ");
        row("de", "nodeadkeys", "äöüßÄÖÜ");
        row("ch", "", "äöüéèàÄÖÜ");
        row("ch", "fr", "éèàçäöüÉÈÀ");
        row("be", "", "éèàçùâêîôûëïüÉ");
        row("fr", "oss", "éèàçùâêîôûëïüÿœæÉÈÀÇÙÂÊÎÔÛŒÆ«»");
        // Plain French has its capital Ç only under Caps Lock, which the guidance never uses.
        row("fr", "", "éèàçùâêîôûëïüÉÈÀÙÂÊÎÔÛ");
        row("ca", "", "éèàçùâêîôûëïüÉÈÀÇ");
        row("ca", "multix", "éèàçùâêîôûëïüÉÈÀÇ«»");
        row("es", "", "ñáéíóúüÑÁÉÍÓÚÜ¿¡");
        row("latam", "", "ñáéíóúüÑÁÉÍÓÚÜ¿¡");
        row("it", "", "àèéìòùÀÈÉÌÒÙ");
        row("pt", "", "ãõáéíóúâêôàçÃÕÁÉÍÓÚÂÊÔÀÇ");
        row("br", "", "ãõáéíóúâêôàçÃÕÁÉÍÓÚÂÊÔÀÇ");
        row("gb", "", "£€");
        row("us", "", "");
        row("us", "intl", "áéíóúäëïöüñçÁÉÍÓÚÄËÏÖÜÑÇ");
        row("se", "", "åäöÅÄÖ");
        row("no", "", "æøåÆØÅ");
        row("dk", "", "æøåÆØÅ");
        row("fi", "", "åäöÅÄÖ");
        row("pl", "", "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
        row("cz", "", "áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
        row("tr", "", "çğıöşüÇĞİÖŞÜ");
        row("nl", "", "ëïéè");
        row("hu", "", "áéíóöőúüűÁÉÍÓÖŐÚÜŰ");
        row("ro", "std", "ăâîșțĂÂÎȘȚ");
        row("is", "", "áðéíóúýþæöÁÐÉÍÓÚÝÞÆÖ");
        row("ru", "", "абвгдеёжзийклмнопрстуфхцчшщъыьэюяЁЖЩЯ");
    }

    // The program says which keys to press; a learner pressing exactly those on the real
    // keymap must get the character, and what the program calls untypable must really be so.
    void guidance_types_every_character_through_the_keymap()
    {
        QFETCH(QString, layout);
        QFETCH(QString, variant);
        QFETCH(QString, letters);
        // The program names a layout with its variant as layout(variant), e.g. ch(fr), while the
        // Typist gets the two parts separately.
        const QString name = variant.isEmpty() ? layout : layout + u'(' + variant + u')';
        QString error;
        const KeyboardSource* source = keyboard_source(name, &error);
        QVERIFY2(source, qPrintable(error));
        const KeyGuidance& g = *source->guidance;
        // for_layout must hand back the very guidance held by the keyboard source, not another
        // instance.
        QCOMPARE(&KeyGuidance::for_layout(name), &g);

        // Maps each drawn label to its key code so a KeyPress, which names its key by label, can
        // be pressed; the Enter tail and unlabelled keys have nothing to look up, and a repeated
        // label keeps the last key's code.
        QHash<QString, int> codes;
        for (const DrawnRow& row : source->board.rows)
            for (const DrawnKey& key : row.keys)
                if (!key.enter_tail && !key.label.isEmpty())
                    codes.insert(key.label, key.code);

        // The compose table is built for the locale of the program's own desktop compose table, so
        // dead-key results match what the guidance was built from.
        Typist typist(layout, variant, ComposeTable::for_desktop().locale());
        QVERIFY(typist.ready());

        // wanted holds each character once: the lesson characters first, then the row's letters
        // not already among them.
        std::u32string wanted = lesson_chars();
        for (const char32_t c : letters.toUcs4())
            if (wanted.find(c) == std::u32string::npos)
                wanted += c;
        std::u32string untypable;
        for (const char32_t c : wanted) {
            // Characters without a key sequence are collected, to be proved untypable below rather
            // than failing here.
            const KeySequence* seq = g.find(c);
            if (!seq) {
                untypable += c;
                continue;
            }
            typist.reset();
            QString typed;
            // The optional dead press goes first, then the base press; a null entry stands for an
            // absent dead key. For é on de, ´ types nothing while composing, then e completes it,
            // so typed is é.
            for (const KeyPress* p : {seq->dead ? &*seq->dead : nullptr, &seq->base}) {
                if (!p)
                    continue;
                // Every key the guidance names must be drawn, otherwise the learner could not find
                // it on screen.
                QVERIFY2(codes.contains(p->key), qPrintable(QStringLiteral("no drawn key %1").arg(p->key)));
                typed += typist.press(codes.value(p->key), p->modifier);
            }
            QCOMPARE(typed, QString::fromUcs4(&c, 1));
        }
        // The language's own letters may never be among the untypable.
        for (const char32_t c : letters.toUcs4())
            QVERIFY2(untypable.find(c) == std::u32string::npos,
                     qPrintable(QStringLiteral("%1 cannot type its own letter %2").arg(name, QString::fromUcs4(&c, 1))));

        // Nothing reported untypable is reachable by any drawn key, alone or after a dead key.
        for (const char32_t c : untypable) {
            // Each drawn key is tried under all four modifiers: with n keys, 4n single presses
            // plus, for each press left pending, 4n follow-up presses.
            const QString want = QString::fromUcs4(&c, 1);
            for (const int code : std::as_const(codes)) {
                for (const Modifier m : MODS) {
                    typist.reset();
                    const QString alone = typist.press(code, m);
                    QVERIFY2(alone != want, qPrintable(QStringLiteral("%1 types %2 on key %3").arg(name, want).arg(code)));
                    // Only a press that typed nothing can be a pending dead key; typed text or the
                    // cancelled marker needs no follow-up.
                    if (!alone.isEmpty())
                        continue;
                    // A dead key: try it before every press.
                    for (const int base : std::as_const(codes))
                        for (const Modifier bm : MODS) {
                            // Reset before each pair, so only this dead key is pending when base
                            // is pressed.
                            typist.reset();
                            typist.press(code, m);
                            QVERIFY2(typist.press(base, bm) != want,
                                     qPrintable(QStringLiteral("%1 types %2 with a dead key").arg(name, want)));
                        }
                }
            }
        }
        // The untypable characters are printed so each layout's gaps show in the test log.
        qInfo("%s cannot type: %s", qPrintable(name), qPrintable(chars(untypable)));
        // untypable_chars must report exactly the characters find() failed on, in the same order.
        QCOMPARE(chars(untypable_chars(chars(wanted), g)), chars(untypable));
    }

    // The keys sit where they sit on the real keyboards: German QWERTZ with its umlauts and the
    // key left of Y, the UK's # beside a tall Enter, the US's ANSI rows.
    void keyboards_are_drawn_from_the_keymap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows");
        // Key labels come from the keymap, while modifiers, Space and the like carry the program's
        // fixed French names, Space padded as "  Espace  "; empty fields are keys drawn with no
        // label.
        QTest::newRow("de") << QStringLiteral("de") << QStringList{
            QStringLiteral("^|1|2|3|4|5|6|7|8|9|0|ß|´|⌫"),
            QStringLiteral("⇥|q|w|e|r|t|z|u|i|o|p|ü|+|⏎"),
            QStringLiteral("⇪|a|s|d|f|g|h|j|k|l|ö|ä|#|(⏎)"),
            QStringLiteral("Maj|<|y|x|c|v|b|n|m|,|.|-|Maj"),
            QStringLiteral("Ctrl||Alt|  Espace  |AltGr||Ctrl")};
        QTest::newRow("gb") << QStringLiteral("gb") << QStringList{
            QStringLiteral("`|1|2|3|4|5|6|7|8|9|0|-|=|⌫"),
            QStringLiteral("⇥|q|w|e|r|t|y|u|i|o|p|[|]|⏎"),
            QStringLiteral("⇪|a|s|d|f|g|h|j|k|l|;|'|#|(⏎)"),
            QStringLiteral("Maj|\\|z|x|c|v|b|n|m|,|.|/|Maj"),
            QStringLiteral("Ctrl||Alt|  Espace  |AltGr||Ctrl")};
        // The ANSI shape: no key left of Z, the backslash closing the upper row and a one-row
        // Enter with no tail.
        QTest::newRow("us") << QStringLiteral("us") << QStringList{
            QStringLiteral("`|1|2|3|4|5|6|7|8|9|0|-|=|⌫"),
            QStringLiteral("⇥|q|w|e|r|t|y|u|i|o|p|[|]|\\"),
            QStringLiteral("⇪|a|s|d|f|g|h|j|k|l|;|'|⏎"),
            QStringLiteral("Maj|z|x|c|v|b|n|m|,|.|/|Maj"),
            QStringLiteral("Ctrl||Alt|  Espace  |Alt||Ctrl")};
        QTest::newRow("es") << QStringLiteral("es") << QStringList{
            QStringLiteral("º|1|2|3|4|5|6|7|8|9|0|'|¡|⌫"),
            QStringLiteral("⇥|q|w|e|r|t|y|u|i|o|p|`|+|⏎"),
            QStringLiteral("⇪|a|s|d|f|g|h|j|k|l|ñ|´|ç|(⏎)"),
            QStringLiteral("Maj|<|z|x|c|v|b|n|m|,|.|-|Maj"),
            QStringLiteral("Ctrl||Alt|  Espace  |AltGr||Ctrl")};
    }

    void keyboards_are_drawn_from_the_keymap()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, rows);
        // A name that compiles is kept as the board's name; the fallback test shows a failing one
        // comes back as AZERTY.
        const DrawnKeyboard board = drawn_keyboard(name);
        QCOMPARE(board.name, name);
        QStringList got;
        // Widths are in half-key units, so 30 is the fifteen widths every row adds up to, an Enter
        // tail included.
        for (const DrawnRow& row : board.rows) {
            got << row_text(row);
            // Every row of a real keyboard is fifteen key widths long.
            QCOMPARE(row_units(row), 30.0);
        }
        QCOMPARE(got, rows);
        // The home-row markers sit on the index keys, whatever they type.
        QStringList home;
        // Collected in drawing order, so f must come before j and no other key may carry a marker.
        for (const DrawnRow& row : board.rows)
            for (const DrawnKey& k : row.keys)
                if (k.home)
                    home << k.label;
        QCOMPARE(home, (QStringList{QStringLiteral("f"), QStringLiteral("j")}));
    }

    // Shift and AltGr labels come from the other levels of the same key, and dead marks a key that
    // starts a compose sequence.
    void keys_show_shift_altgr_and_dead_keys()
    {
        const DrawnKeyboard de = drawn_keyboard(QStringLiteral("de"));
        QCOMPARE(key_labelled(de, QStringLiteral("q"))->altgr_label, QStringLiteral("@"));
        QCOMPARE(key_labelled(de, QStringLiteral("ä"))->shift_label, QStringLiteral("Ä"));
        QCOMPARE(key_labelled(de, QStringLiteral("ß"))->shift_label, QStringLiteral("?"));
        QVERIFY(key_labelled(de, QStringLiteral("^"))->dead);
        QVERIFY(!key_labelled(de, QStringLiteral("ß"))->dead);
        // Without dead keys the same key types its accent at once.
        QVERIFY(!key_labelled(drawn_keyboard(QStringLiteral("de(nodeadkeys)")), QStringLiteral("^"))->dead);
        // On Swiss French the è key's Shift level is ü, so shift labels are read from the keymap,
        // not made by upper-casing.
        QCOMPARE(key_labelled(drawn_keyboard(QStringLiteral("ch(fr)")), QStringLiteral("è"))->shift_label, QStringLiteral("ü"));

        const KeyGuidance& g = KeyGuidance::for_layout(QStringLiteral("de"));
        // A KeySequence is an optional dead press then the base press; @ on German is a single
        // AltGr+q.
        QCOMPARE(*g.find(U'@'), (KeySequence{std::nullopt, {QStringLiteral("q"), Modifier::altgr}}));
        QCOMPARE(*g.find(U'Ä'), (KeySequence{std::nullopt, {QStringLiteral("ä"), Modifier::shift}}));
        QCOMPARE(*g.find(U'é'), (KeySequence{KeyPress{QStringLiteral("´"), Modifier::none}, {QStringLiteral("e"), Modifier::none}}));
        // left_hand goes by where the key sits on the drawn board, not by the letter it types.
        QVERIFY(!g.left_hand(QStringLiteral("j")));
        QVERIFY(g.left_hand(QStringLiteral("y")));  // German Y is on the left, beside X
    }

    // The five built-in layouts stay what they were, whatever the desktop offers.
    void builtin_layouts_are_not_desktop_layouts()
    {
        // Built-in names have no desktop keyboard source, so the lookup gives null.
        QVERIFY(!keyboard_source(QStringLiteral("AZERTY")));
        // The built-in QWERTY guidance reports its own fixed variant string.
        QCOMPARE(KeyGuidance::for_layout(QStringLiteral("QWERTY")).variant(), QStringLiteral("us altgr-intl"));
        // BÉPO comes from its built-in table, with its home row's second key labelled a and the
        // row's own offset.
        QCOMPARE(drawn_keyboard(QStringLiteral("BÉPO")).rows[2].keys[1].label, QStringLiteral("a"));
        QCOMPARE(drawn_keyboard(QStringLiteral("BÉPO")).rows[2].offset, 42);
    }

    void bad_names_and_missing_data_fall_back_to_azerty_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("empty_data");
        QTest::newRow("unknown layout") << QStringLiteral("xx") << QString() << false;
        QTest::newRow("unknown variant") << QStringLiteral("de") << QStringLiteral("nosuchvariant") << false;
        // A name shaped like a path must end in the same fallback as any other bad name.
        QTest::newRow("not a name") << QStringLiteral("../../etc/passwd") << QString() << false;
        // A valid layout with an empty data directory: the failure comes from missing keymap data,
        // not from the name.
        QTest::newRow("no keyboard data") << QStringLiteral("de") << QString() << true;
    }

    void bad_names_and_missing_data_fall_back_to_azerty()
    {
        QFETCH(QString, layout);
        QFETCH(QString, variant);
        QFETCH(bool, empty_data);
        test::TempHome home;
        if (empty_data)
            set_xkb_data_dir(QStringLiteral(CLAVORA_TEST_DATA_DIR "/xkb_empty"));
        Config config;
        config.set(keys::keyboard_layout, QStringLiteral("QWERTY"));
        config.set(keys::xkb_layout, layout);
        config.set(keys::xkb_variant, variant);
        // A desktop layout set in the config takes precedence over the built-in one; when it
        // cannot be used the choice drops to AZERTY, not to the QWERTY stored beside it, and
        // carries a one-line problem text.
        const LayoutChoice choice = chosen_layout(&config);
        QCOMPARE(choice.name, QStringLiteral("AZERTY"));
        QVERIFY(!choice.problem.isEmpty());
        QVERIFY(!choice.problem.contains(u'\n'));
        const QString name = variant.isEmpty() ? layout : layout + u'(' + variant + u')';
        // Guidance and drawn board for the bad name fall back as well, so callers need not check
        // the name first.
        QCOMPARE(KeyGuidance::for_layout(name).layout_name(), QStringLiteral("AZERTY"));
        QCOMPARE(drawn_keyboard(name).name, QStringLiteral("AZERTY"));
        // With no keymap data, even the French registry list is empty.
        if (empty_data)
            QVERIFY(registry_layouts(QStringLiteral("fr")).isEmpty());
    }

    void chosen_layout_follows_the_settings()
    {
        test::TempHome home;
        Config config;
        // With nothing set, and with no config at all, the choice is AZERTY.
        QCOMPARE(chosen_layout(&config).name, QStringLiteral("AZERTY"));
        QCOMPARE(chosen_layout(nullptr).name, QStringLiteral("AZERTY"));
        config.set(keys::keyboard_layout, QStringLiteral("DVORAK"));
        QCOMPARE(chosen_layout(&config).name, QStringLiteral("DVORAK"));
        // A desktop layout and variant override the built-in setting and name the choice
        // layout(variant).
        config.set(keys::xkb_layout, QStringLiteral("ch"));
        config.set(keys::xkb_variant, QStringLiteral("fr"));
        const LayoutChoice choice = chosen_layout(&config);
        QCOMPARE(choice.name, QStringLiteral("ch(fr)"));
        QVERIFY(choice.problem.isEmpty());
        // Clearing the desktop layout returns to the built-in setting, still DVORAK.
        config.set(keys::xkb_layout, QString());
        QCOMPARE(chosen_layout(&config).name, QStringLiteral("DVORAK"));
    }

    void registry_lists_layouts_and_variants_in_the_interface_language()
    {
        const QList<RegistryLayout>& fr = registry_layouts(QStringLiteral("fr"));
        // The argument is the interface language the descriptions come in.
        QVERIFY(fr.size() > 300);
        // Gives the position of id, -1 when absent; positions are needed to see that a variant
        // follows its layout.
        const auto find = [&](const QList<RegistryLayout>& list, const LayoutId& id) -> qsizetype {
            for (qsizetype i = 0; i < list.size(); ++i)
                if (list[i].id == id)
                    return i;
            return -1;
        };
        const qsizetype de = find(fr, {QStringLiteral("de"), QString()});
        const qsizetype de_nodead = find(fr, {QStringLiteral("de"), QStringLiteral("nodeadkeys")});
        // A missing variant fails too, since -1 is never greater than a found index.
        QVERIFY(de >= 0 && de_nodead > de);
        QCOMPARE(fr[de].description, QStringLiteral("Allemand"));
        QCOMPARE(fr[de_nodead].description, QStringLiteral("Allemand (sans touche morte)"));
        // layout_description returns an optional, dereferenced here because these ids exist.
        QCOMPARE(*layout_description({QStringLiteral("ch"), QStringLiteral("fr")}, QStringLiteral("fr")),
                 QStringLiteral("Français (Suisse)"));
        QCOMPARE(*layout_description({QStringLiteral("de"), QString()}, QStringLiteral("de")), QStringLiteral("Deutsch"));
        // A language xkeyboard-config does not translate gets its English names.
        QCOMPARE(*layout_description({QStringLiteral("de"), QString()}, QStringLiteral("co")), QStringLiteral("German"));
        // Display names translate desktop layouts and pass built-in names through unchanged.
        QCOMPARE(layout_display_name(QStringLiteral("de"), QStringLiteral("fr")), QStringLiteral("Allemand"));
        QCOMPARE(layout_display_name(QStringLiteral("AZERTY"), QStringLiteral("de")), QStringLiteral("AZERTY"));
        // Every layout listed compiles into a keymap of its own name.
        for (const RegistryLayout& l : fr)
            QVERIFY2(LayoutId::parse(l.id.name()) == l.id, qPrintable(l.id.name()));
    }

    void a_prepared_list_is_the_list_read_directly()
    {
        // The real directory is kept; the direct reads below use it as it is.
        const QString dir = xkb_data_dir();
        // The same folder named another way: a list this run has not read yet.
        set_xkb_data_dir(dir + u'/');
        // A local pool, so waitForDone waits only for the preparation started here.
        QThreadPool pool;
        // Starts reading the German list on a pool thread and returns without waiting for it.
        prepare_registry_layouts(QStringLiteral("de"), pool);
        // Asked while the worker may still be reading: the list handed out stays the one kept.
        const QList<RegistryLayout>& asked = registry_layouts(QStringLiteral("de"));
        pool.waitForDone();
        const QList<RegistryLayout>& kept = registry_layouts(QStringLiteral("de"));
        // Same address: a reference taken while the worker ran is the list stored afterwards.
        QCOMPARE(&kept, &asked);

        // A synchronous read from the plain directory must match the cached list entry by entry,
        // order included.
        const QList<RegistryLayout> direct = read_registry_layouts(dir, QStringLiteral("de"));
        QVERIFY(direct.size() > 300);
        QCOMPARE(kept.size(), direct.size());
        for (qsizetype i = 0; i < direct.size(); ++i) {
            QCOMPARE(kept[i].id.name(), direct[i].id.name());
            QCOMPARE(kept[i].description, direct[i].description);
        }
        // Descriptions still resolve after the data directory was renamed this way.
        QCOMPARE(*layout_description({QStringLiteral("de"), QString()}, QStringLiteral("de")), QStringLiteral("Deutsch"));

        // Prepared first and only then asked for: the page finds the worker's list.
        set_xkb_data_dir(dir + QStringLiteral("/."));
        // This time the worker finishes before anyone asks, and the list found must equal a direct
        // read.
        prepare_registry_layouts(QStringLiteral("nl"), pool);
        pool.waitForDone();
        const QList<RegistryLayout>& prepared = registry_layouts(QStringLiteral("nl"));
        const QList<RegistryLayout> direct_nl = read_registry_layouts(dir, QStringLiteral("nl"));
        QCOMPARE(prepared.size(), direct_nl.size());
        for (qsizetype i = 0; i < direct_nl.size(); ++i)
            QCOMPARE(prepared[i].description, direct_nl[i].description);
    }

    // x_property rows are the X server's rules-names property, NUL-separated rules, model, layout,
    // variant and options; other rows are shell-style lines of the system keyboard file.
    void desktop_layout_is_read_from_the_server_or_the_system_data_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("x_property");
        QTest::addColumn<QString>("expected");  // empty: none
        // The explicit size keeps the embedded NULs: 17 bytes are evdev, pc105 and de each with
        // its NUL, then an empty variant and empty options.
        QTest::newRow("x, one layout") << QByteArray("evdev\0pc105\0de\0\0\0", 17) << true << QStringLiteral("de");
        // With several layouts only the first, with its own variant, is taken: ch with fr gives
        // ch(fr).
        QTest::newRow("x, two layouts") << QByteArray("evdev\0pc105\0ch,us\0fr,\0grp:alt_shift_toggle\0", 43) << true
                                        << QStringLiteral("ch(fr)");
        // Only the rules field is present, so there is no layout to return.
        QTest::newRow("x, cut short") << QByteArray("evdev\0", 6) << true << QString();
        QTest::newRow("file") << QByteArray("# comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"es\"\nXKBVARIANT=\"\"\n") << false
                              << QStringLiteral("es");
        // Unquoted values are accepted and comma lists give their first entries: fr with oss.
        QTest::newRow("file, variant, no quotes") << QByteArray("XKBLAYOUT=fr,us\nXKBVARIANT=oss,\n") << false
                                                  << QStringLiteral("fr(oss)");
        QTest::newRow("file, no layout") << QByteArray("XKBMODEL=pc105\n") << false << QString();
        // A value that is not a layout name gives nothing rather than being passed on.
        QTest::newRow("file, junk layout") << QByteArray("XKBLAYOUT=\"$(rm -rf /)\"\n") << false << QString();
    }

    void desktop_layout_is_read_from_the_server_or_the_system_data()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, x_property);
        QFETCH(QString, expected);
        // x_property picks which parser reads the bytes; nullopt becomes an empty name for the
        // comparison.
        const std::optional<LayoutId> id = x_property ? layout_from_rules_names(bytes) : layout_from_default_keyboard(bytes);
        QCOMPARE(id ? id->name() : QString(), expected);
    }
};

// A QCoreApplication main: these tests need no GUI.
QTEST_GUILESS_MAIN(TestDesktopLayouts)
#include "test_desktop_layouts.moc"
