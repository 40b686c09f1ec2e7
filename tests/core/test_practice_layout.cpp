/*
 * Checks PracticeLayout, which splits a text into word and space tokens, wraps them to a width and
 * font size, places each character and line, and reflows near the cursor when set_cursor moves it;
 * glyph_look and follow_cursor are checked too. Widths come from a callback given the character
 * and whether it is bold. The cursor's character is measured bold, so moving the cursor can move
 * words between lines. fixed_width makes positions countable by hand. varied_width makes bold
 * wider by varying amounts, so an incrementally moved layout can be compared with a freshly built
 * one.
 */
#include "core/typing/practice_layout.h"

#include <QRandomGenerator>
#include <QTest>

using namespace clavora;

namespace {

// Every character 10 px wide, 12 px in bold: positions can be worked out by hand.
int fixed_width(char32_t, bool bold)
{
    // The cursor's character is measured bold, 2 px wider, which is enough to change a line break
    // in the wrapping cases.
    return bold ? 12 : 10;
}

// Widths that vary by character, with a bold that is wider for some characters only,
// as proportional fonts do.
int varied_width(char32_t c, bool bold)
{
    // For example, 'a' (97) is 4 + 7 = 11 normal and 11 + 1 + 1 = 13 bold; 'c' (99) is 4 wide
    // either way since 99 % 3 == 0.
    const int normal = 4 + static_cast<int>(c % 9);
    return bold && c % 3 != 0 ? normal + 1 + static_cast<int>(c % 4) : normal;
}

std::u32string u32(const QString& s)
{
    return s.toStdU32String();
}

QString spans(const PracticeLayout& l)
{
    QStringList out;
    for (int line = 0; line < l.line_count(); ++line) {
        // line_span gives the half-open range [a, b) of the characters on that line, trailing
        // space included.
        const auto [a, b] = l.line_span(line);
        out << QString::fromStdU32String(l.text().substr(std::size_t(a), std::size_t(b - a)));
    }
    return out.join(QLatin1Char('|'));
}

// A random text of words of 1 to 14 letters, so some words cross the margins.
std::u32string random_text(QRandomGenerator& rng, int words)
{
    std::u32string text;
    for (int w = 0; w < words; ++w) {
        if (w)
            text += U' ';
        // bounded(14) gives 0 to 13, so words have 1 to 14 letters.
        const int len = 1 + int(rng.bounded(14));
        for (int i = 0; i < len; ++i)
            text += char32_t(U'a' + rng.bounded(26));
    }
    return text;
}

} // namespace

class TestPracticeLayout : public QObject {
    Q_OBJECT
private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // tokens joined by '|', spaces as '_'
        QTest::newRow("words and spaces") << "le chat" << "le|_|chat";
        // Only U+0020 makes a space token; a no-break space and a tab stay inside the word.
        QTest::newRow("nbsp and tab are inside words") << "a\u00a0b\tc d" << "a\u00a0b\tc|_|d";
        // A line feed is a token of its own, not marked as a space.
        QTest::newRow("line feed alone") << "a\nb" << "a|\n|b";
        QTest::newRow("empty") << "" << "";
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::u32string t = u32(text);
        QStringList parts;
        for (const LayoutToken& tok : PracticeLayout::tokenize(t)) {
            // space must be set exactly when the token starts with U+0020.
            QVERIFY(tok.space == (t[std::size_t(tok.start)] == U' '));
            const QString s = QString::fromStdU32String(t.substr(std::size_t(tok.start), std::size_t(tok.length)));
            parts << (tok.space ? QStringLiteral("_") : s);
        }
        QCOMPARE(parts.join(QLatin1Char('|')), expected);
    }

    void line_height_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height");
        // The expected heights match size × 1.9 rounded down: 13 gives 24.7, so 24.
        QTest::newRow("14") << 14 << 26;
        QTest::newRow("10") << 10 << 19;
        QTest::newRow("40") << 40 << 76;
        QTest::newRow("13") << 13 << 24;
    }
    void line_height()
    {
        QFETCH(int, size);
        QTEST(PracticeLayout::line_height_for(size), "height");
    }

    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("lines");
        // Width 100: a word may end at x = 86 at most.
        QTest::newRow("third word wraps") << "aaa bbb ccc" << 100 << 11 << "aaa bbb |ccc";
        // Width 98: the margin is at 84, where "bbbbb" ends.
        QTest::newRow("word ending on the margin stays") << "a bbbbb" << 98 << 7 << "a bbbbb";
        // Width 97 puts the margin at 83, one pixel short of where bbbbb ends.
        QTest::newRow("one pixel narrower wraps") << "a bbbbb" << 97 << 7 << "a |bbbbb";
        // aaaaaaa ends at 84, within the margin, but its space runs to 94. The line ends there and
        // b starts the next one.
        QTest::newRow("space past the margin ends its line") << "aaaaaaa b" << 100 << 9 << "aaaaaaa |b";
        // A too-wide word that starts a line stays there rather than leave an empty line.
        QTest::newRow("wide first word stays on the first line") << "aaaaaaaaaaaa b" << 100 << 14 << "aaaaaaaaaaaa |b";
        // A too-wide word after others moves to a line of its own and still overflows it.
        QTest::newRow("wide later word stands alone")
            << "a aaaaaaaaaaaa b" << 100 << 16 << "a |aaaaaaaaaaaa |b";
        // Width 0 is laid out as 800. The 77 letters end at 14 + 770 = 784, within 786, and the
        // space after them passes the margin.
        QTest::newRow("zero width counts as 800") << QString(77, QLatin1Char('a')) + " b" << 0 << 79
                                                   << QString(77, QLatin1Char('a')) + " |b";
        // "bbb" ends on the margin (84) with normal widths; a bold cursor before it on the
        // line adds 2 px and pushes it down.
        QTest::newRow("bold cursor can push a word down") << "aaa bbb" << 98 << 0 << "aaa |bbb";
        // A bold space at index 3 runs from 44 to 56, so bbb ends at 86, past 84.
        QTest::newRow("cursor on the space pushes too") << "aaa bbb" << 98 << 3 << "aaa |bbb";
        // The cursor's extra width counts only before the word: with the bold b at index 5, bbb
        // stays on the line though it ends at 86.
        QTest::newRow("cursor inside the word does not") << "aaa bbb" << 98 << 5 << "aaa bbb";
        // Position 7 is past the last character, so nothing is bold.
        QTest::newRow("cursor at the end does not") << "aaa bbb" << 98 << 7 << "aaa bbb";
    }
    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, cursor);
        PracticeLayout l;
        l.reset(u32(text), width, 14, fixed_width, cursor);
        QTEST(spans(l), "lines");
        // width() reports the width used, 800 for 0.
        QCOMPARE(l.width(), width ? width : 800);
    }

    void positions_and_heights()
    {
        PracticeLayout l;
        l.reset(u32(QStringLiteral("aaa bbb ccc")), 100, 14, fixed_width, 5);
        // Lines start 14 px in: index 4 is at 14 + 4 × 10 = 54.
        QCOMPARE(l.char_x(0), 14);
        QCOMPARE(l.char_x(4), 54);
        QCOMPARE(l.char_x(5), 64);
        QCOMPARE(l.char_width(5), 12);
        QCOMPARE(l.char_x(6), 76);  // after the bold cursor
        QCOMPARE(l.char_x(8), 14);
        QCOMPARE(l.line_of(8), 1);
        // The first line's top is 16; each later line adds the size-14 line height of 26.
        QCOMPARE(l.cursor_y(), 16);
        l.set_cursor(9);
        QCOMPARE(l.cursor_y(), 16 + 26);
        // With the cursor moved into ccc, the b at index 5 is normal width again and index 6 goes
        // back to 74.
        QCOMPARE(l.char_x(6), 74);
        // The height is the top 16, two lines of 26 and 20 below them.
        QCOMPARE(l.content_height(), 16 + 26 + 26 + 20);
        l.set_cursor(11);  // past the end
        // A cursor past the end reports the first line's y.
        QCOMPARE(l.cursor_y(), 16);

        PracticeLayout empty;
        empty.reset({}, 300, 10, fixed_width);
        // An empty text still has one line, 19 high at size 10.
        QCOMPARE(empty.line_count(), 1);
        QCOMPARE(empty.content_height(), 16 + 19 + 20);
    }

    void size_from_a_hand_edited_setting_still_lays_out()
    {
        PracticeLayout l;
        // A size of 0 still gives a line height of 1 and the same wrap at width 100.
        l.reset(u32(QStringLiteral("aaa bbb ccc")), 100, 0, fixed_width, 0);
        QCOMPARE(l.line_height(), 1);
        QCOMPARE(l.line_count(), 2);
        QCOMPARE(l.lines_between(0, 100), std::make_pair(0, 1));
    }

    void visible_lines()
    {
        PracticeLayout l;
        std::u32string text;
        for (int i = 0; i < 50; ++i)
            text += U"aaaaaaa ";  // one word per line at width 100
        l.reset(text, 100, 14, fixed_width);
        QCOMPARE(l.line_count(), 50);
        QCOMPARE(l.lines_between(0, 16), std::make_pair(0, 0));
        QCOMPARE(l.lines_between(16 + 26 * 3, 16 + 26 * 5), std::make_pair(3, 4));
        QCOMPARE(l.lines_between(16 + 26 * 3 + 1, 16 + 26 * 5 + 1), std::make_pair(3, 5));
        // Ranges past the content clamp to the last line.
        QCOMPARE(l.lines_between(100000, 100600), std::make_pair(49, 49));
    }

    // Moving the cursor re-flows a few lines only; the result must be exactly what a full
    // layout with the cursor there gives, also when a bold cursor pushes words to other lines.
    void cursor_moves_match_a_full_layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("seed");
        QTest::newRow("narrow") << 120 << 1;
        QTest::newRow("medium") << 300 << 2;
        QTest::newRow("zero") << 0 << 3;
        QTest::newRow("tight, many one-word lines") << 60 << 4;
    }
    void cursor_moves_match_a_full_layout()
    {
        QFETCH(int, width);
        QFETCH(int, seed);
        QRandomGenerator rng{quint32(seed)};
        const std::u32string text = random_text(rng, 150);
        const int n = int(text.size());
        PracticeLayout moving;
        // moving is laid out once and then only moved; full is rebuilt for each position it is
        // compared at.
        moving.reset(text, width, 14, varied_width, 0);
        auto check = [&](int cursor) {
            PracticeLayout full;
            full.reset(text, width, 14, varied_width, cursor);
            QCOMPARE(moving.line_count(), full.line_count());
            for (int line = 0; line < full.line_count(); ++line)
                QCOMPARE(moving.line_span(line), full.line_span(line));
            for (int i = 0; i < n; ++i)
                QCOMPARE(moving.char_x(i), full.char_x(i));
            QCOMPARE(moving.cursor_y(), full.cursor_y());
        };
        // Forward key by key, some erasures, then jumps.
        for (int pos = 1; pos <= n; ++pos) {
            moving.set_cursor(pos);
            check(pos);
            // Every 17th position steps back three characters, as erasures do, then forward again.
            if (pos % 17 == 0) {
                moving.set_cursor(pos - 3);
                check(pos - 3);
                moving.set_cursor(pos);
            }
            // QCOMPARE inside the lambda returns from the lambda only, so the loop checks for a
            // failure itself and stops, naming the position.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("cursor at %1").arg(pos)));
        }
        // Jumps cover long distances in both directions, including the start and the last
        // character.
        for (int jump : {0, n / 2, 3, n - 1, n / 3}) {
            moving.set_cursor(jump);
            check(jump);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("jump to %1").arg(jump)));
        }
    }

    void a_key_reflows_little_on_a_long_text()
    {
        QRandomGenerator rng(7);
        const std::u32string text = random_text(rng, 20000);  // about 150 000 characters
        PracticeLayout l;
        l.reset(text, 1200, 14, varied_width, 0);
        // The first reset lays out every character.
        QCOMPARE(l.reflowed_chars(), int(text.size()));
        int worst = 0;
        // After each of 2999 single-step moves, reflowed_chars is sampled and the largest value
        // kept.
        for (int pos = 1; pos < 3000; ++pos) {
            l.set_cursor(pos);
            worst = std::max(worst, l.reflowed_chars());
        }
        l.set_cursor(int(text.size()) / 2);
        worst = std::max(worst, l.reflowed_chars());
        // A line holds around 150 characters: a move touches the cursor's lines, not the text.
        QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
    }

    void glyphs_data()
    {
        QTest::addColumn<uint>("ch");
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("typed_correct");
        QTest::addColumn<bool>("show_spaces");
        QTest::addColumn<int>("role");
        QTest::addColumn<uint>("glyph");
        QTest::addColumn<bool>("bold");
        // The cursor is at 5.
        QTest::newRow("typed right") << uint('a') << 1 << true << false << int(GlyphRole::correct) << uint('a') << false;
        QTest::newRow("typed wrong shows the text's char")
            << uint('a') << 1 << false << false << int(GlyphRole::wrong) << uint('a') << false;
        // Glyph 0 stands for a space that draws nothing.
        QTest::newRow("typed space hidden") << uint(' ') << 1 << true << false << int(GlyphRole::correct) << 0u << false;
        // A wrongly typed space with spaces shown is drawn as the middle dot U+00B7.
        QTest::newRow("typed space shown") << uint(' ') << 1 << false << true << int(GlyphRole::wrong) << 0xb7u << false;
        QTest::newRow("cursor letter bold") << uint('e') << 5 << true << false << int(GlyphRole::cursor) << uint('e') << true;
        // The cursor on a space shows '_' when spaces are hidden and the middle dot when they are
        // shown, bold either way.
        QTest::newRow("cursor space underscore") << uint(' ') << 5 << true << false << int(GlyphRole::cursor) << uint('_') << true;
        QTest::newRow("cursor space dot") << uint(' ') << 5 << true << true << int(GlyphRole::cursor) << 0xb7u << true;
        QTest::newRow("pending space hidden") << uint(' ') << 9 << true << false << int(GlyphRole::pending) << 0u << false;
        QTest::newRow("pending space shown") << uint(' ') << 9 << true << true << int(GlyphRole::pending) << 0xb7u << false;
        // Only U+0020 is replaced; a no-break space is drawn as itself.
        QTest::newRow("pending nbsp is a character") << 0xa0u << 9 << true << true << int(GlyphRole::pending) << 0xa0u << false;
    }
    void glyphs()
    {
        QFETCH(uint, ch);
        QFETCH(int, pos);
        QFETCH(bool, typed_correct);
        QFETCH(bool, show_spaces);
        // The cursor is fixed at 5: lower positions count as typed, higher ones as pending.
        const GlyphLook look = glyph_look(ch, pos, 5, typed_correct, show_spaces);
        QTEST(int(look.role), "role");
        QTEST(uint(look.glyph), "glyph");
        QTEST(look.bold, "bold");
    }

    void follow_cursor_data()
    {
        QTest::addColumn<int>("view_top");
        QTest::addColumn<int>("cursor_y");
        QTest::addColumn<int>("expected");
        // Content 2000 px, view 400 px, lines 26 px.
        QTest::newRow("cursor in view stays") << 0 << 16 + 26 * 5 << 0;
        // The cursor is at 406. Its line's bottom, 16 + 26 × 16 = 432, is put on the view's
        // bottom, giving a top of 32.
        QTest::newRow("cursor near the bottom: its line's bottom at the view's bottom")
            << 0 << 16 + 26 * 15 << 16 + 26 * 16 - 400;
        // The new top is the cursor's y less two lines: 276 - 52 = 224.
        QTest::newRow("cursor above the view: two lines above it show") << 800 << 16 + 26 * 10 << 16 + 26 * 8;
        // A cursor at the first line's y, as reported once the text is finished, gives a top of 0.
        QTest::newRow("finished text returns to the top") << 800 << 16 << 0;
        // The top never exceeds content less view: 2000 - 400 = 1600.
        QTest::newRow("never past the end") << 0 << 1990 << 1600;
    }
    void follow_cursor()
    {
        QFETCH(int, view_top);
        QFETCH(int, cursor_y);
        QTEST(clavora::follow_cursor(view_top, 400, 2000, cursor_y, 26), "expected");
    }

    void follow_cursor_with_short_content_stays_at_top()
    {
        // Content shorter than the view never scrolls.
        QCOMPARE(clavora::follow_cursor(0, 400, 300, 16 + 26 * 8, 26), 0);
    }
};

QTEST_GUILESS_MAIN(TestPracticeLayout)
#include "test_practice_layout.moc"
