/*
 * Checks how KeyGuidance, fetched per layout with KeyGuidance::for_layout, tells a learner to type
 * each character: a base press with a modifier, sometimes after a dead-key press. Helpers render
 * those presses as the French text the program shows ("Maj+&", "^ puis e", "-"), so each table row
 * compares plain strings. The tests cover the sequences of each layout, the fallback for an
 * unknown layout name, whether lessons and common text can be typed on every layout in LAYOUTS,
 * and whether every key named is drawn on the on-screen keyboard. They also check the hand of a
 * key, how book text is reported and replaced, the marks and hint drawn on the keyboard, and how
 * invisible characters are named.
 */
#include "core/lessons/builtin_lessons.h"
#include "core/typing/key_guidance.h"
#include "core/typing/keyboard_layouts.h"

#include <QSet>
#include <QTest>

using namespace clavora;

namespace {

// Renders one press as its modifier prefix followed by the key label.
QString press_text(const KeyPress& p)
{
    // Indexed by the modifier's integer value, so the modifier values 0 to 3 must keep the order
    // none, Shift, AltGr, AltGr with Shift that these four prefixes follow.
    static const char* const prefix[] = {"", "Maj+", "AltGr+", "AltGr+Maj+"};
    // The space key is spelled out as "Espace", because a bare space would be invisible in the
    // expected strings; every other key shows its label unchanged.
    const QString key = p.key == KEY_SPACE ? QStringLiteral("Espace") : p.key;
    return QString::fromUtf8(prefix[static_cast<int>(p.modifier)]) + key;
}

// "Maj+&", "^ puis e", or "-" for a character the layout cannot type.
QString sequence_text(const KeyGuidance& g, const QString& ch)
{
    // Only the first code point of ch is looked up, so each row gives one character.
    const KeySequence* s = g.find(ch.toUcs4().at(0));
    // A null sequence means no key or dead-key combination on this layout produces the character.
    if (!s)
        return QStringLiteral("-");
    // With a dead key, both presses are rendered with their own modifiers: AZERTY "ë" becomes
    // "Maj+^ puis e", with Shift on the dead key and none on the letter.
    return s->dead ? press_text(*s->dead) + QStringLiteral(" puis ") + press_text(s->base) : press_text(s->base);
}

// The text lines of a lesson file: what the learner types.
QString lesson_text(const char* content)
{
    // Lines whose trimmed text starts with '#' are dropped, even when indented, and the rest are
    // joined with newlines, so the result still holds line breaks.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(content).split(u'\n'))
        if (!line.trimmed().startsWith(u'#'))
            lines << line;
    return lines.join(u'\n');
}

// Turns the code points returned by untypable_chars into a QString; an empty result compares equal
// to the QString() that rows use for "nothing reported".
QString chars_text(const std::u32string& chars)
{
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

// The no-break and narrow no-break spaces, used to build the book text and the expected reports
// below.
const QString NBSP = QString(QChar(0x00A0));
const QString NNBSP = QString(QChar(0x202F));

} // namespace

class TestKeyGuidance : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a layout name, one character and its expected rendering, with "-" where the
    // layout has no way to type the character.
    void characters_are_typed_as_the_layout_defines_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<QString>("sequence");
        // Kept as UTF-8 C strings, so that accented characters and typographic quotes can be
        // written directly; they are converted to QString when each row is added.
        const QList<std::tuple<const char*, const char*, const char*>> rows = {
            {"AZERTY", "a", "a"},
            {"AZERTY", "1", "Maj+&"},
            {"AZERTY", "L", "Maj+l"},
            {"AZERTY", "#", "AltGr+\""},
            {"AZERTY", "{", "AltGr+'"},
            {"AZERTY", "}", "AltGr+="},
            {"AZERTY", "\\", "AltGr+_"},
            {"AZERTY", "ê", "^ puis e"},
            {"AZERTY", "Ê", "^ puis Maj+e"},
            {"AZERTY", "ë", "Maj+^ puis e"},
            {"AZERTY", "é", "é"},
            {"AZERTY", "É", "AltGr+, puis Maj+e"},
            {"AZERTY", "À", "AltGr+* puis Maj+a"},
            {"AZERTY", "ç", "ç"},
            {"AZERTY", "Ç", "-"},
            {"AZERTY", "@", "AltGr+à"},
            {"AZERTY", "€", "AltGr+e"},
            {"AZERTY", ".", "Maj+;"},
            {"AZERTY", "~", "AltGr+é"},
            {"AZERTY", "^", "AltGr+ç"},
            {"AZERTY", "«", "AltGr+z"},
            {"AZERTY", "œ", "-"},
            {"AZERTY", " ", "Espace"},
            {"QWERTY", "#", "Maj+3"},
            {"QWERTY", "'", "'"},
            {"QWERTY", "\"", "Maj+'"},
            {"QWERTY", "é", "AltGr+e"},
            {"QWERTY", "É", "AltGr+Maj+e"},
            {"QWERTY", "è", "AltGr+` puis e"},
            {"QWERTY", "à", "AltGr+` puis a"},
            {"QWERTY", "ê", "AltGr+6 puis e"},
            {"QWERTY", "î", "AltGr+6 puis i"},
            {"QWERTY", "ç", "AltGr+,"},
            {"QWERTY", "œ", "AltGr+k"},
            {"QWERTY", "€", "AltGr+5"},
            {"QWERTY", "«", "AltGr+["},
            {"QWERTY", "…", "-"},
            {"BÉPO", "é", "é"},
            {"BÉPO", "É", "Maj+é"},
            {"BÉPO", "ê", "ê"},
            {"BÉPO", "î", "^ puis i"},
            {"BÉPO", "Î", "^ puis Maj+i"},
            {"BÉPO", "ë", "AltGr+i puis e"},
            {"BÉPO", "1", "Maj+\""},
            {"BÉPO", "!", "Maj+^"},
            {"BÉPO", ".", ":"},
            {"BÉPO", ":", "Maj+:"},
            {"BÉPO", "`", "Maj+%"},
            {"BÉPO", "’", "AltGr+,"},
            {"BÉPO", "…", "AltGr+:"},
            {"BÉPO", "—", "AltGr+\""},
            {"BÉPO", "œ", "AltGr+o"},
            {"BÉPO", "{", "AltGr+y"},
            {"BÉPO", "_", "AltGr+Espace"},
            {"BÉPO", "\u00A0", "Maj+Espace"},
            {"BÉPO", "\u202F", "AltGr+Maj+Espace"},
            {"DVORAK", "\"", "Maj+'"},
            {"DVORAK", "{", "Maj+["},
            {"DVORAK", "é", "AltGr+e"},
            {"DVORAK", "è", "AltGr+j"},
            {"DVORAK", "ê", "AltGr+."},
            {"DVORAK", "ç", "AltGr+c"},
            {"DVORAK", "É", "AltGr+' puis Maj+e"},
            {"DVORAK", "€", "AltGr+4"},
            {"DVORAK", "œ", "-"},
            {"COLEMAK", ":", "Maj+;"},
            {"COLEMAK", "é", "AltGr+e"},
            {"COLEMAK", "è", "AltGr+r puis e"},
            {"COLEMAK", "ê", "AltGr+x puis e"},
            {"COLEMAK", "ç", "AltGr+c"},
            {"COLEMAK", "œ", "AltGr+v"},
            {"COLEMAK", "–", "AltGr+-"},
            {"COLEMAK", "—", "AltGr+Maj+-"},
            {"COLEMAK", "\u00A0", "AltGr+Maj+Espace"},
        };
        // Rows are named from layout and character, for example "AZERTY ê".
        for (const auto& [layout, ch, sequence] : rows)
            QTest::addRow("%s %s", layout, ch) << QString::fromUtf8(layout) << QString::fromUtf8(ch) << QString::fromUtf8(sequence);
    }
    void characters_are_typed_as_the_layout_defines()
    {
        QFETCH(QString, layout);
        QFETCH(QString, ch);
        QFETCH(QString, sequence);
        QCOMPARE(sequence_text(KeyGuidance::for_layout(layout), ch), sequence);
    }

    // The name "Klingon" matches no layout, so the guidance returned must both be named AZERTY and
    // give the AZERTY sequence for '1', Shift plus the '&' key.
    void an_unknown_layout_is_guided_as_azerty()
    {
        const KeyGuidance& g = KeyGuidance::for_layout(QStringLiteral("Klingon"));
        QCOMPARE(g.layout_name(), QStringLiteral("AZERTY"));
        QCOMPARE(sequence_text(g, QStringLiteral("1")), QStringLiteral("Maj+&"));
    }

    void lessons_and_everyday_text_are_typable_on_every_layout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("untypable");
        // Every printable ASCII character from space through '~', which is 95 characters.
        QString ascii;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            ascii += QChar(c);
        // The space between the lowercase and uppercase letters has to be typable as well.
        const QString french = QStringLiteral("àâäçéèêëîïôöùûüÿ ÀÂÄÉÈÊËÎÏÔÖÙÛÜŸ");
        QString lessons;
        // Lesson texts are concatenated with no separator; only whether each character can be
        // typed matters, not the words.
        for (const BuiltinLesson& l : BUILTIN_LESSONS)
            lessons += lesson_text(l.content);
        // Three rows per layout, each expecting that nothing is reported as untypable.
        for (const QString& layout : LAYOUTS.names()) {
            const QByteArray name = layout.toUtf8();
            QTest::addRow("%s built-in lessons", name.constData()) << layout << lessons << QString();
            QTest::addRow("%s programming", name.constData()) << layout << ascii << QString();
            QTest::addRow("%s French letters", name.constData()) << layout << french << QString();
        }
        // The French layout has no capital C cedilla, with or without dead key.
        QTest::addRow("AZERTY Ç") << QStringLiteral("AZERTY") << QStringLiteral("Ça") << QStringLiteral("Ç");
    }
    void lessons_and_everyday_text_are_typable_on_every_layout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(QString, untypable);
        // untypable_chars reports each character once, in the order it first appears; see the book
        // rows below, where the no-break space occurs twice but is reported once.
        QCOMPARE(chars_text(untypable_chars(text, KeyGuidance::for_layout(layout))), untypable);
    }

    // A key the on-screen keyboard does not draw could never be marked.
    void every_key_named_is_drawn_on_the_layout()
    {
        // Collects the labels of every drawn key of a layout; any key a sequence names must be
        // among them.
        for (const QString& layout : LAYOUTS.names()) {
            QSet<QString> drawn;
            for (const LayoutRow& row : LAYOUTS.find(layout)->rows)
                for (const LayoutKey& k : row)
                    drawn.insert(k.label);
            const KeyGuidance& g = KeyGuidance::for_layout(layout);
            // Scans code points from space up to just below U+3000, which includes the ellipsis,
            // the euro sign and the narrow no-break space that the tables above use.
            for (char32_t c = 0x20; c < 0x3000; ++c) {
                const KeySequence* s = g.find(c);
                if (!s)
                    continue;
                QVERIFY2(drawn.contains(s->base.key), qPrintable(layout + QStringLiteral(": ") + s->base.key));
                if (s->dead) {
                    QVERIFY2(drawn.contains(s->dead->key), qPrintable(layout + QStringLiteral(": ") + s->dead->key));
                    // The first press of a two-press sequence must land on a level marked as dead,
                    // and the final press must not, otherwise the learner would be told to press a
                    // key that types on its own, or one that waits for another key.
                    QVERIFY(g.level(*s->dead)->dead);
                }
                QVERIFY(!g.level(s->base)->dead);
            }
        }
    }

    // The left column is true when the key is struck with the left hand; in the marks test below,
    // AZERTY "L" gets the left Shift ("Maj gauche") because the l key is false here, that is,
    // right-handed.
    void capitals_take_the_shift_of_the_other_hand_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("left");
        QTest::newRow("AZERTY a") << "AZERTY" << "a" << true;
        QTest::newRow("AZERTY (") << "AZERTY" << "(" << true;
        QTest::newRow("AZERTY -") << "AZERTY" << "-" << false;
        QTest::newRow("AZERTY b") << "AZERTY" << "b" << true;
        QTest::newRow("AZERTY n") << "AZERTY" << "n" << false;
        QTest::newRow("AZERTY l") << "AZERTY" << "l" << false;
        QTest::newRow("QWERTY b") << "QWERTY" << "b" << true;
        QTest::newRow("QWERTY n") << "QWERTY" << "n" << false;
        QTest::newRow("BÉPO è") << "BÉPO" << "è" << true;
        QTest::newRow("BÉPO ^") << "BÉPO" << "^" << false;
    }
    void capitals_take_the_shift_of_the_other_hand()
    {
        QFETCH(QString, layout);
        QFETCH(QString, key);
        QFETCH(bool, left);
        // left_hand is asked by key label, not by the character typed.
        QCOMPARE(KeyGuidance::for_layout(layout).left_hand(key), left);
    }

    // Each row gives the characters reported as untypable and the text after replacement; on
    // AZERTY the no-break and narrow spaces become ordinary spaces, the ellipsis "...", the long
    // dash "-" and the oe ligature "oe".
    void texts_from_books_are_made_typable_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("replaced");
        const QString book = QStringLiteral("Il dit") + NBSP + QStringLiteral(": «") + NBSP + QStringLiteral("Bonjour…")
                           + NNBSP + QStringLiteral("» — c’est l’œuvre");
        QTest::newRow("AZERTY: guillemets and apostrophe stay, the rest is replaced")
            << "AZERTY" << book << NBSP + QStringLiteral("…") + NNBSP + QStringLiteral("—œ")
            << QStringLiteral("Il dit : « Bonjour... » - c’est l’oeuvre");
        QTest::newRow("BÉPO types it all") << "BÉPO" << book << QString() << book;
        // QWERTY international can type the oe ligature, so unlike AZERTY it stays in the replaced
        // text.
        QTest::newRow("QWERTY international") << "QWERTY" << book << NBSP + QStringLiteral("…") + NNBSP + QStringLiteral("—")
                                              << QStringLiteral("Il dit : « Bonjour... » - c’est l’œuvre");
        QTest::newRow("COLEMAK has the no-break space but not the narrow one")
            << "COLEMAK" << book << QStringLiteral("…") + NNBSP
            << QStringLiteral("Il dit") + NBSP + QStringLiteral(": «") + NBSP + QStringLiteral("Bonjour... » — c’est l’œuvre");
        // DVORAK cannot type the guillemets or the curly apostrophe, so they become '"' and "'".
        QTest::newRow("DVORAK") << "DVORAK" << book << NBSP + QStringLiteral("«…") + NNBSP + QStringLiteral("»—’œ")
                                << QStringLiteral("Il dit : \" Bonjour... \" - c'est l'oeuvre");
        // A tab is reported and replaced by a space, while "\n" and "\r\n" pass through
        // unreported.
        QTest::newRow("line breaks are not reported, tabs are")
            << "AZERTY" << QStringLiteral("a\tb\nc\r\nd") << QStringLiteral("\t") << QStringLiteral("a b\nc\r\nd");
        // A character with no replacement, such as the capital C cedilla, is reported but left in
        // the text; the curly quotes are not reported, so AZERTY can type them.
        QTest::newRow("no replacement: the character stays")
            << "AZERTY" << QStringLiteral("Ça “va”") << QStringLiteral("Ç") << QStringLiteral("Ça “va”");
        // The two invisible characters are reported and then deleted outright, leaving no space
        // behind.
        QTest::newRow("invisible characters go") << "QWERTY" << QStringLiteral("in\u00ADvi\u200Bsible")
                                                 << QStringLiteral("\u00AD\u200B") << QStringLiteral("invisible");
        // The ligature expands to "fi", "Æ" to "AE", and each of the four quote marks becomes '"'.
        QTest::newRow("ligatures and quotes") << "DVORAK" << QStringLiteral("ﬁn „ok“ ‹x› Æ")
                                              << QStringLiteral("ﬁ„“‹›Æ") << QStringLiteral("fin \"ok\" \"x\" AE");
    }
    void texts_from_books_are_made_typable()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(QString, reported);
        QFETCH(QString, replaced);
        const KeyGuidance& g = KeyGuidance::for_layout(layout);
        QCOMPARE(chars_text(untypable_chars(text, g)), reported);
        QCOMPARE(replace_untypable(text, g), replaced);
    }

    // The keys column lists the marks joined with '|'; dead_down tells whether the dead key is
    // already pressed. AZERTY "ê" marks "^" first and "e" once the dead key is down, while the
    // hint stays "ê : ^ puis e".
    void the_marks_add_to_the_outline_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<bool>("dead_down");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("hint");
        // The outline alone says it: no marks, no line.
        QTest::newRow("AZERTY a") << "AZERTY" << "a" << false << "" << "";
        QTest::newRow("AZERTY space") << "AZERTY" << " " << false << "" << "";
        QTest::newRow("BÉPO é") << "BÉPO" << "é" << false << "" << "";
        QTest::newRow("AZERTY 1") << "AZERTY" << "1" << false << "&|Maj" << "1 : Maj droite + &";
        // The outline is on the letter already; only Shift is added.
        QTest::newRow("AZERTY L") << "AZERTY" << "L" << false << "Maj" << "L : Maj gauche + l";
        QTest::newRow("BÉPO É") << "BÉPO" << "É" << false << "Maj" << "É : Maj droite + é";
        QTest::newRow("AZERTY #") << "AZERTY" << "#" << false << "\"|AltGr" << "# : AltGr + \"";
        QTest::newRow("AZERTY ê, dead key first") << "AZERTY" << "ê" << false << "^" << "ê : ^ puis e";
        QTest::newRow("AZERTY ê, dead key down") << "AZERTY" << "ê" << true << "e" << "ê : ^ puis e";
        QTest::newRow("AZERTY Ê, dead key down") << "AZERTY" << "Ê" << true << "e|Maj" << "Ê : ^ puis Maj droite + e";
        QTest::newRow("AZERTY ë") << "AZERTY" << "ë" << false << "^|Maj" << "ë : Maj gauche + ^ puis e";
        QTest::newRow("QWERTY É") << "QWERTY" << "É" << false << "e|Maj|AltGr" << "É : AltGr + Maj droite + e";
        QTest::newRow("QWERTY è") << "QWERTY" << "è" << false << "`|AltGr" << "è : AltGr + ` puis e";
        QTest::newRow("BÉPO .") << "BÉPO" << "." << false << ":" << ". : :";
        QTest::newRow("BÉPO no-break space") << "BÉPO" << "\u00A0" << false << "  Espace  |Maj"
                                            << "espace insécable : Maj gauche + Espace";
        // A character that cannot be typed gets no marks, and its hint says there is no key for
        // it.
        QTest::newRow("AZERTY Ç") << "AZERTY" << "Ç" << false << "" << "Ç : pas de touche sur ce clavier";
    }
    void the_marks_add_to_the_outline()
    {
        QFETCH(QString, layout);
        QFETCH(QString, ch);
        QFETCH(bool, dead_down);
        QFETCH(QString, keys);
        QFETCH(QString, hint);
        // Only the first code point of ch is passed to guidance_marks.
        const GuidanceMarks marks = guidance_marks(KeyGuidance::for_layout(layout), ch.toUcs4().at(0), dead_down);
        QCOMPARE(marks.keys.join(u'|'), keys);
        QCOMPARE(marks.hint, hint);
    }

    // Invisible characters get a French name; any other character is shown between French
    // guillemets.
    void invisible_characters_are_named()
    {
        QCOMPARE(shown_char(0x00A0), QStringLiteral("espace insécable"));
        QCOMPARE(shown_char(0x202F), QStringLiteral("espace fine insécable"));
        QCOMPARE(shown_char(U'\t'), QStringLiteral("tabulation"));
        QCOMPARE(shown_char(U'œ'), QStringLiteral("« œ »"));
    }
};

QTEST_MAIN(TestKeyGuidance)
#include "test_key_guidance.moc"
