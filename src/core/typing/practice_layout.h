#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace clavora {

// The practice text cut for wrapping: each space alone, each run of other characters a word,
// each line feed alone (it starts a new line).
struct LayoutToken {
    int start = 0;
    int length = 0;
    bool space = false;
    bool line_break = false;
    int width = 0;  // sum of the characters' normal widths
};

// How one character of the practice text is drawn.
enum class GlyphRole { correct, wrong, cursor, pending };
struct GlyphLook {
    GlyphRole role = GlyphRole::pending;
    char32_t glyph = 0;  // 0: nothing visible (a space while spaces are hidden)
    bool bold = false;
};

// The look of text position `pos` with the cursor at `cursor`; `typed_correct` matters for typed
// positions only. The text's own character is drawn, never the one typed.
GlyphLook glyph_look(char32_t ch, int pos, int cursor, bool typed_correct, bool show_spaces);

// The view's new top edge in pixels after a drawing, so that two lines above the cursor's line
// show, or the bottom of the cursor's line sits at the bottom of the view.
int follow_cursor(int view_top, int view_height, int content_height, int cursor_y, int line_height);

// The practice text placed on lines: pen from (14, 16), line height size x 1.9, words wrapped at
// the right margin, spaces never starting a line, the character at the cursor measured bold.
// Laid out once per text, width and font; moving the cursor re-flows only the lines whose
// positions the cursor's bold width changes, so a key costs the same on any text length.
class PracticeLayout {
public:
    // Width in pixels of a character in the normal or bold exercise font.
    using WidthFn = std::function<int(char32_t c, bool bold)>;

    static constexpr int LEFT = 14;
    static constexpr int TOP = 16;

    // Line height for a font size: 26 at 14, 19 at 10, 76 at 40.
    static int line_height_for(int font_size);
    static std::vector<LayoutToken> tokenize(const std::u32string& text);

    // Lays the whole text out; a canvas width of 0 counts as 800.
    void reset(std::u32string text, int canvas_width, int font_size, WidthFn width, int cursor = 0);
    void set_cursor(int pos);

    const std::u32string& text() const { return text_; }
    int size() const { return static_cast<int>(text_.size()); }
    int cursor() const { return cursor_; }
    int width() const { return width_; }
    int font_size() const { return font_size_; }
    int line_height() const { return line_height_; }
    int line_count() const { return static_cast<int>(lines_.size()); }
    int line_y(int line) const { return TOP + line * line_height_; }
    // First and one-past-last text position of a line.
    std::pair<int, int> line_span(int line) const;
    int line_of(int pos) const;
    int char_x(int pos) const { return x_[static_cast<std::size_t>(pos)]; }
    int char_width(int pos) const;
    // Top of the cursor's line; 16 when the cursor is past the end.
    int cursor_y() const;
    int content_height() const { return line_y(line_count() - 1) + line_height_ + 20; }
    // First and last line meeting the vertical pixel range [top, bottom).
    std::pair<int, int> lines_between(int top, int bottom) const;
    // Characters placed by the last reset or cursor move (how much work it took).
    int reflowed_chars() const { return reflowed_; }

private:
    struct Line {
        int token;
        int start;
    };
    int _token_start(int token) const;
    int _bold_width(int pos) const;
    void _flow(int first_line, int settled_after);

    std::u32string text_;
    std::vector<LayoutToken> tokens_;
    std::vector<int> w_;  // normal width of each character
    std::vector<int> x_;  // left edge of each character
    std::vector<Line> lines_{Line{0, 0}};
    WidthFn measure_;
    int width_ = 800;
    int font_size_ = 14;
    int line_height_ = 26;
    int cursor_ = 0;
    int cursor_bold_w_ = 0;
    int reflowed_ = 0;
};

} // namespace clavora
