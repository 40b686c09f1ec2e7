/*
 * Lays out practice text for drawing. It splits the text into words, single spaces and line
 * breaks, measures each character with a width function the caller supplies, and flows the tokens
 * into lines no wider than the canvas. A word that would cross the right margin is moved to the
 * next line. The character under the cursor is measured in bold, so moving the cursor can change
 * widths; set_cursor therefore re-flows only from the affected line, and _flow stops as soon as it
 * meets the old line breaks again. glyph_look chooses how each character is drawn, and
 * follow_cursor picks a scroll offset that keeps the cursor in view with room around it.
 */
#include "core/typing/practice_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace clavora {

// Typed characters are marked right or wrong, the cursor character is bold, and the rest are
// pending. A space is drawn as a middle dot when spaces are shown; otherwise it gets glyph 0,
// except at the cursor, where it shows "_" so the position stays visible.
GlyphLook glyph_look(char32_t ch, int pos, int cursor, bool typed_correct, bool show_spaces)
{
    constexpr char32_t MIDDLE_DOT = 0x00B7;
    GlyphLook look;
    const bool space = ch == U' ';
    if (pos < cursor) {
        look.role = typed_correct ? GlyphRole::correct : GlyphRole::wrong;
        look.glyph = space ? (show_spaces ? MIDDLE_DOT : 0) : ch;
    } else if (pos == cursor) {
        look.role = GlyphRole::cursor;
        look.bold = true;
        look.glyph = space ? (show_spaces ? MIDDLE_DOT : U'_') : ch;
    } else {
        look.role = GlyphRole::pending;
        look.glyph = space ? (show_spaces ? MIDDLE_DOT : 0) : ch;
    }
    return look;
}

int follow_cursor(int view_top, int view_height, int content_height, int cursor_y, int line_height)
{
    // With no content there is nothing to scroll, so the view goes to the top.
    if (content_height <= 0)
        return 0;
    const double ch = content_height;
    const double top = view_top / ch;
    const double bottom = std::min(1.0, (view_top + view_height) / ch);
    const double wanted_top = std::max(0.0, (cursor_y - 2.0 * line_height) / ch);
    const double wanted_bottom = std::min(1.0, (cursor_y + 3.0 * line_height) / ch);
    double fraction = top;
    if (wanted_top < top)
        fraction = wanted_top;
    else if (wanted_bottom > bottom)
        fraction = std::max(0.0, (cursor_y + line_height) / ch - view_height / ch);
    else
        return view_top;
    // The result is clamped to the largest valid offset, which is 0 when the content fits in the
    // view.
    const long px = std::lround(fraction * ch);
    return static_cast<int>(std::clamp<long>(px, 0, std::max(0, content_height - view_height)));
}

int PracticeLayout::line_height_for(int font_size)
{
    // The line height is 1.9 times the font size, rounded down: font size 20 gives 38.
    return static_cast<int>(std::trunc(font_size * 1.9));
}

// Each space and each newline is a token of length 1; any run of other characters is one token.
// The widths are filled in by reset. Example: "ab  c\n" gives "ab" at 0, spaces at 2 and 3, "c" at
// 4 and the line break at 5.
std::vector<LayoutToken> PracticeLayout::tokenize(const std::u32string& text)
{
    std::vector<LayoutToken> tokens;
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        const char32_t c = text[static_cast<std::size_t>(i)];
        if (c == U' ' || c == U'\n') {
            tokens.push_back({i, 1, c == U' ', c == U'\n', 0});
            ++i;
            continue;
        }
        int j = i;
        while (j < n && text[static_cast<std::size_t>(j)] != U' ' && text[static_cast<std::size_t>(j)] != U'\n')
            ++j;
        tokens.push_back({i, j - i, false, false, 0});
        i = j;
    }
    return tokens;
}

void PracticeLayout::reset(std::u32string text, int canvas_width, int font_size, WidthFn width, int cursor)
{
    text_ = std::move(text);
    // A canvas width of zero or less falls back to 800 pixels.
    width_ = canvas_width > 0 ? canvas_width : 800;
    font_size_ = font_size;
    // A hand-edited size of 0 or less must not give lines of no height (nor a division by zero).
    line_height_ = std::max(1, line_height_for(font_size));
    measure_ = std::move(width);
    tokens_ = tokenize(text_);
    const std::size_t n = text_.size();
    w_.resize(n);
    x_.assign(n, LEFT);
    for (std::size_t i = 0; i < n; ++i)
        w_[i] = std::max(1, measure_(text_[i], false));
    for (auto& tok : tokens_) {
        int sum = 0;
        for (int i = tok.start; i < tok.start + tok.length; ++i)
            sum += w_[static_cast<std::size_t>(i)];
        tok.width = sum;
    }
    // A cursor equal to the text length means the cursor is past the end, which has no character
    // and so no bold width.
    cursor_ = std::clamp(cursor, 0, static_cast<int>(n));
    cursor_bold_w_ = cursor_ < static_cast<int>(n) ? _bold_width(cursor_) : 0;
    // Starting from one line at token 0 and passing INT_MAX as settled_after means no line counts
    // as settled, so the whole text is flowed.
    lines_.assign(1, Line{0, 0});
    _flow(0, INT_MAX);
}

int PracticeLayout::_bold_width(int pos) const
{
    return std::max(1, measure_(text_[static_cast<std::size_t>(pos)], true));
}

int PracticeLayout::_token_start(int token) const
{
    // An index past the last token maps to the text length, so the line that follows a final line
    // break, and the settled check, need no special case.
    return token < static_cast<int>(tokens_.size()) ? tokens_[static_cast<std::size_t>(token)].start : size();
}

int PracticeLayout::char_width(int pos) const
{
    // Every x position is built from this width, which is why moving the cursor can shift the
    // characters after it.
    return pos == cursor_ ? cursor_bold_w_ : w_[static_cast<std::size_t>(pos)];
}

void PracticeLayout::set_cursor(int pos)
{
    pos = std::clamp(pos, 0, size());
    const int old = cursor_;
    if (pos == old)
        return;
    // Only a cursor character whose bold width differs from its normal width moves anything;
    // with most monospace fonts neither does and the positions stay as they are.
    const bool old_moves = old < size() && cursor_bold_w_ != w_[static_cast<std::size_t>(old)];
    cursor_ = pos;
    cursor_bold_w_ = pos < size() ? _bold_width(pos) : 0;
    const bool new_moves = pos < size() && cursor_bold_w_ != w_[static_cast<std::size_t>(pos)];
    // reflowed_ stays 0 when the move changes no width.
    reflowed_ = 0;
    if (!old_moves && !new_moves)
        return;
    // Only the positions that changed width bound the re-flow. For example, if the old position 10
    // changes width and the new position 40 does not, then lo = hi = 10: the flow starts at the
    // line of 10 and may reuse any old line starting after it.
    const int lo = old_moves && new_moves ? std::min(old, pos) : (old_moves ? old : pos);
    const int hi = old_moves && new_moves ? std::max(old, pos) : (old_moves ? old : pos);
    _flow(line_of(lo), hi);
}

// Places tokens from the start of `first_line` on. Past `settled_after`, the moment a line starts
// with the same token as before, everything further down is as it was, and the flow stops there.
void PracticeLayout::_flow(int first_line, int settled_after)
{
    std::vector<Line> fresh;
    const int token_count = static_cast<int>(tokens_.size());
    // old indexes the previous lines after first_line. settled only moves it forward, matching the
    // way tokens advance.
    std::size_t old = static_cast<std::size_t>(first_line) + 1;
    int placed = 0;
    // A new line start matches the old layout only when it lies beyond settled_after and an old
    // line starts at exactly the same token; every line from there down is then unchanged.
    auto settled = [&](int token) {
        if (_token_start(token) <= settled_after)
            return false;
        while (old < lines_.size() && lines_[old].token < token)
            ++old;
        return old < lines_.size() && lines_[old].token == token;
    };
    // Replaces the old lines from first_line + 1 up to keep_from with the new ones, and records in
    // reflowed_ how many characters were placed again.
    auto splice = [&](std::size_t keep_from) {
        const auto at = lines_.begin() + first_line + 1;
        lines_.erase(at, lines_.begin() + static_cast<std::ptrdiff_t>(keep_from));
        lines_.insert(lines_.begin() + first_line + 1, fresh.begin(), fresh.end());
        reflowed_ = placed;
    };

    int x = LEFT;
    for (int t = lines_[static_cast<std::size_t>(first_line)].token; t < token_count; ++t) {
        const LayoutToken& tok = tokens_[static_cast<std::size_t>(t)];
        // Only a word wraps, and only when it is not already at the start of a line. A word wider
        // than the line stays alone on its line and overflows, and spaces never wrap, so they can
        // pass the right margin of LEFT.
        if (!tok.space && !tok.line_break && x > LEFT && x + tok.width > width_ - LEFT) {
            if (settled(t))
                return splice(old);
            fresh.push_back({t, tok.start});
            x = LEFT;
        }
        for (int i = tok.start; i < tok.start + tok.length; ++i) {
            x_[static_cast<std::size_t>(i)] = x;
            x += char_width(i);
        }
        placed += tok.length;
        // The line after a line break starts at the next token; after the final line break this is
        // an empty line starting at the text length.
        if (tok.line_break) {
            if (settled(t + 1))
                return splice(old);
            fresh.push_back({t + 1, _token_start(t + 1)});
            x = LEFT;
        }
    }
    // At the end of the text no old line was matched, so all the remaining old lines are replaced.
    splice(lines_.size());
}

std::pair<int, int> PracticeLayout::line_span(int line) const
{
    const std::size_t l = static_cast<std::size_t>(line);
    // The span is half-open: it ends where the next line starts, or at the text length for the
    // last line.
    const int end = l + 1 < lines_.size() ? lines_[l + 1].start : size();
    return {lines_[l].start, end};
}

int PracticeLayout::line_of(int pos) const
{
    // The last line whose start is at or before pos.
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                                     [](int p, const Line& line) { return p < line.start; });
    return std::max(0, static_cast<int>(it - lines_.begin()) - 1);
}

int PracticeLayout::cursor_y() const
{
    // A cursor past the end is placed at TOP rather than on the last line.
    return cursor_ < size() ? line_y(line_of(cursor_)) : TOP;
}

std::pair<int, int> PracticeLayout::lines_between(int top, int bottom) const
{
    const int last_line = line_count() - 1;
    auto line_at = [&](int y) {
        const int rel = y - TOP;
        const int line = rel < 0 ? 0 : rel / line_height_;
        return std::clamp(line, 0, last_line);
    };
    // bottom is exclusive, hence bottom - 1. Taking the maximum with top keeps an empty or
    // inverted range at the single line under top.
    return {line_at(top), line_at(std::max(top, bottom - 1))};
}

} // namespace clavora
