/*
 * Draws the typing engine's text in a vertically scrolling view and repaints as little as possible
 * after each key. A full layout, measured with cached per-character widths, is rebuilt only when
 * the text, viewport width, size or font family changes. Otherwise render moves the cursor and
 * repaints just the changed cells, widened by any range given to mark_changed. Painting walks only
 * the lines and characters inside the damaged rectangle. Colour and weight come from glyph_look,
 * and glyphs are drawn from a QStaticText cache keyed by code point and weight. Switching to
 * another font pair clears both the width cache and the glyph cache.
 */
#include "ui/practice/practice_view.h"

#include "core/typing/typing_engine.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace clavora {

namespace {
// fromUcs4 turns one code point into a QString, writing a surrogate pair for code points above
// U+FFFF.
QString glyph_text(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}
} // namespace

// The engine pointer is read for every layout and every paint. The vertical scroll bar is always
// on, so the viewport width, and with it the layout width, does not change when the text grows
// past one screen.
PracticeView::PracticeView(QWidget* parent, const TypingEngine* engine)
    : QAbstractScrollArea(parent), _engine(engine)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The hidden input field keeps the keyboard focus; a click hands it back (clicked()).
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // Qt need not clear the viewport before painting, because paint_area fills the whole damaged
    // rectangle with the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
}

void PracticeView::set_colors(const Colors& colors)
{
    _colors = colors;
    viewport()->update();
}

// This only stores the font. _layout_is_current sees the new size or family on the next render,
// which then relayouts.
void PracticeView::set_text_font(const QString& family, int size)
{
    _family = family;
    _size = size;
}

// This only stores the flag. The next paint uses it.
void PracticeView::set_show_spaces(bool show)
{
    _show_spaces = show;
}

// The next render does a full relayout. Cached widths and any pending dirty range are dropped.
void PracticeView::text_changed()
{
    _layout_valid = false;
    _char_w_cache.clear();
    _dirty_low = _dirty_high = -1;
}

// The dirty range widens to cover every position marked since the last render, with -1 meaning
// empty. Marking 5 and then 3 gives low 3 and high 5.
void PracticeView::mark_changed(int pos)
{
    _dirty_low = _dirty_low < 0 ? pos : std::min(_dirty_low, pos);
    _dirty_high = std::max(_dirty_high, pos);
}

// Font pairs are cached by family and size, with the point size clamped to at least 1. The cached
// entry's address tells whether the current pair has changed since the last call.
const PracticeView::Fonts& PracticeView::_fonts()
{
    const auto key = std::make_pair(_family, _size);
    auto it = _font_cache.find(key);
    if (it == _font_cache.end()) {
        Fonts f;
        f.normal = QFont(_family);
        f.normal.setPointSize(std::max(1, _size));
        f.bold = f.normal;
        f.bold.setBold(true);
        f.normal_ascent = QFontMetrics(f.normal).ascent();
        f.bold_ascent = QFontMetrics(f.bold).ascent();
        it = _font_cache.insert(key, f);
    }
    if (&*it != _current_fonts) {
        // Widths measured with another pair of fonts mean nothing for this one.
        _current_fonts = &*it;
        _char_w_cache.clear();
        _glyph_cache.clear();
    }
    return *it;
}

// Widths are cached per code point and weight, and are at least 1 so that every character
// advances. A cache hit skips _fonts(), so the cache must already be cleared for a font change;
// _relayout ensures this by calling _fonts() first.
int PracticeView::_char_width(char32_t c, bool bold)
{
    const auto key = std::make_pair(c, bold);
    if (const auto it = _char_w_cache.constFind(key); it != _char_w_cache.constEnd())
        return *it;
    const Fonts& f = _fonts();
    const int w = std::max(1, QFontMetrics(bold ? f.bold : f.normal).horizontalAdvance(glyph_text(c)));
    _char_w_cache.insert(key, w);
    return w;
}

bool PracticeView::_layout_is_current() const
{
    // A zero viewport width is compared as 800.
    const int w = viewport()->width() > 0 ? viewport()->width() : 800;
    return _layout_valid && _layout.width() == w && _layout.font_size() == _size && _layout_family == _family;
}

// A full relayout places every character for the current viewport width, places the cursor,
// recomputes the scroll range and repaints the whole viewport. Each one adds 1 to _full_layouts.
void PracticeView::_relayout()
{
    _fonts();
    _layout.reset(_engine->text(), viewport()->width(), _size,
                  [this](char32_t c, bool bold) { return _char_width(c, bold); }, _engine->current_pos());
    _layout_valid = true;
    _layout_family = _family;
    ++_full_layouts;
    _update_scroll_range();
    viewport()->update();
}

void PracticeView::render()
{
    // When only the cursor or a few characters have moved, render takes the cheap path. For
    // example, a cursor moving from 10 to 11 with no dirty range gives low 10 and high 11, and
    // only cells 9 to 12 are repainted.
    if (!_layout_is_current()) {
        _relayout();
    } else {
        const int old = _layout.cursor();
        const int now = _engine->current_pos();
        const int lines_before = _layout.line_count();
        _layout.set_cursor(now);
        int low = std::min(old, now);
        int high = std::max(old, now);
        if (_dirty_low >= 0) {
            low = std::min(low, _dirty_low);
            high = std::max(high, _dirty_high);
        }
        // Positions are clamped to the last character, so a cursor at the end of the text is
        // placed on the last line.
        const int last = std::max(0, _layout.size() - 1);
        const int top = view_top();
        const int y0 = _layout.line_y(_layout.line_of(std::min(low, last))) - top;
        int y1 = _layout.line_y(_layout.line_of(std::min(high, last))) + _layout.line_height() - top;
        // After a reflow the band reaches the bottom of the viewport and is repainted whole. When
        // low equals high and nothing reflowed, nothing is repainted.
        if (_layout.reflowed_chars() > 0)
            y1 = viewport()->height();  // lines below may have moved
        if (_layout.reflowed_chars() > 0)
            viewport()->update(QRect(0, y0, viewport()->width(), y1 - y0));
        else if (low != high)
            viewport()->update(_cells_region(low, high, QRect(0, y0, viewport()->width(), y1 - y0)));
        // A change in the number of lines changes the content height, so the scroll range is
        // updated.
        if (_layout.line_count() != lines_before)
            _update_scroll_range();
    }
    _dirty_low = _dirty_high = -1;
    // This runs on both paths, so the cursor stays in view after a relayout as well.
    _follow_cursor();
}

QRegion PracticeView::_cells_region(int low, int high, const QRect& band) const
{
    // A key changes two or three characters: painting whole lines of glyphs for them cost most
    // of a key's time. Their neighbours are painted again too, with a margin: a glyph's ink may
    // reach past its cell (the bold cursor, an accent), and what it left there must go.
    low = std::max(0, low - 1);
    high = std::min(_layout.size() - 1, high + 1);
    // For example, low 10 and high 11 become 9 to 12, four cells. With a 26 px line height the pad
    // is 6 px. A span of 33 or more cells falls back to the whole band.
    if (high - low > 32)
        return QRegion(band);
    const int top = view_top();
    const int h = _layout.line_height();
    const int pad = std::max(2, h / 4);
    QRegion region;
    for (int p = low; p <= high; ++p)
        region += QRect(_layout.char_x(p) - pad, _layout.line_y(_layout.line_of(p)) - top,
                        _layout.char_width(p) + 2 * pad, h);
    return region;
}

void PracticeView::_update_scroll_range()
{
    QScrollBar* bar = verticalScrollBar();
    const int h = viewport()->height();
    // The scroll range runs from 0 to the content height minus the viewport height. One page is a
    // viewport and one step is a line.
    bar->setRange(0, std::max(0, _layout.content_height() - h));
    bar->setPageStep(std::max(1, h));
    bar->setSingleStep(std::max(1, _layout.line_height()));
}

void PracticeView::_follow_cursor()
{
    set_view_top(follow_cursor(view_top(), viewport()->height(), _layout.content_height(), _layout.cursor_y(),
                               _layout.line_height()));
}

int PracticeView::view_top() const
{
    return verticalScrollBar()->value();
}

void PracticeView::set_view_top(int top)
{
    verticalScrollBar()->setValue(top);
}

// dx and dy are ignored and the whole viewport is repainted, because paint_area offsets every line
// by view_top itself.
void PracticeView::scrollContentsBy(int, int)
{
    viewport()->update();
}

QColor PracticeView::_role_color(GlyphRole role) const
{
    switch (role) {
    case GlyphRole::correct: return _colors.correct;
    case GlyphRole::wrong: return _colors.wrong;
    case GlyphRole::cursor: return _colors.cursor;
    case GlyphRole::pending: break;
    }
    return _colors.pending;
}

// Works out, for one position, the same glyph, colour, weight and content position that paint_area
// would draw. If the layout is invalid or pos is out of range, it returns a default DrawnChar. The
// glyph is empty where glyph_look gives none.
PracticeView::DrawnChar PracticeView::drawn_char(int pos) const
{
    DrawnChar d;
    if (!_layout_valid || pos < 0 || pos >= _layout.size())
        return d;
    const auto& records = _engine->typed_chars();
    const bool correct = static_cast<std::size_t>(pos) < records.size() && records[static_cast<std::size_t>(pos)].correct;
    const GlyphLook look =
        glyph_look(_layout.text()[static_cast<std::size_t>(pos)], pos, _layout.cursor(), correct, _show_spaces);
    d.pos = QPoint(_layout.char_x(pos), _layout.line_y(_layout.line_of(pos)));
    d.glyph = look.glyph ? glyph_text(look.glyph) : QString();
    d.color = _role_color(look.role);
    d.bold = look.bold;
    return d;
}

void PracticeView::paint_area(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, _colors.bg);
    _last_paint_glyphs = 0;
    if (!_layout_valid)
        return;
    const Fonts& fonts = _fonts();
    const int top = view_top();
    // The lines are looked up in content coordinates, offset by the scroll position. The +1 is
    // needed because QRect::bottom() is inclusive.
    const auto [first, last] = _layout.lines_between(area.top() + top, area.bottom() + 1 + top);
    const auto& text = _layout.text();
    const auto& records = _engine->typed_chars();
    const int cursor = _layout.cursor();
    bool bold_set = false;
    painter.setFont(fonts.normal);
    QColor pen;
    for (int line = first; line <= last; ++line) {
        const auto [a, b] = _layout.line_span(line);
        const int y = _layout.line_y(line) - top;
        for (int i = a; i < b; ++i) {
            const int x = _layout.char_x(i);
            // Characters are laid out left to right within a line, so the first one past the right
            // edge ends the line.
            if (x > area.right())
                break;
            if (x + _layout.char_width(i) < area.left())
                continue;
            const std::size_t k = static_cast<std::size_t>(i);
            // Between a Backspace and the next redraw the records may be shorter than the cursor.
            const bool correct = k < records.size() && records[k].correct;
            const GlyphLook look = glyph_look(text[k], i, cursor, correct, _show_spaces);
            if (!look.glyph)
                continue;
            // The font and pen are changed only when they differ from the last glyph's.
            if (look.bold != bold_set) {
                painter.setFont(look.bold ? fonts.bold : fonts.normal);
                bold_set = look.bold;
            }
            const QColor color = _role_color(look.role);
            if (color != pen) {
                painter.setPen(color);
                pen = color;
            }
            const auto key = std::make_pair(look.glyph, look.bold);
            auto glyph = _glyph_cache.find(key);
            if (glyph == _glyph_cache.end()) {
                QStaticText st(glyph_text(look.glyph));
                st.setTextFormat(Qt::PlainText);
                st.prepare(QTransform(), look.bold ? fonts.bold : fonts.normal);
                glyph = _glyph_cache.insert(key, st);
            }
            painter.drawStaticText(QPoint(x, y), *glyph);
            // _last_paint_glyphs counts the glyphs drawn in this call.
            ++_last_paint_glyphs;
        }
    }
}

void PracticeView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    paint_area(painter, event->rect());
}

void PracticeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range is updated first, since the viewport height may have changed. render then
    // relayouts if the width changed, or else repaints the cursor's cells, and keeps the cursor in
    // view.
    if (_layout_valid) {
        _update_scroll_range();
        render();
    }
}

void PracticeView::wheelEvent(QWheelEvent* event)
{
    // One unit per notch of 120, truncated toward zero: a smaller delta does not scroll.
    const int units = -event->angleDelta().y() / 120;
    if (units != 0)
        set_view_top(view_top() + units * scroll_unit());
    event->accept();
}

void PracticeView::mousePressEvent(QMouseEvent* event)
{
    // A left press emits clicked, which the practice frame uses to give the focus back to its
    // input field. The base handler still runs afterwards.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QAbstractScrollArea::mousePressEvent(event);
}

} // namespace clavora
