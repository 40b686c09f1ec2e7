#pragma once

#include "core/typing/practice_layout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QRegion>
#include <QStaticText>
#include <QString>

#include <optional>
#include <utility>

class QPainter;

namespace clavora {

class TypingEngine;

// The practice text box: draws the exercise text of a typing engine, each character in the
// colour of its state, with a vertical scroll bar that follows the cursor. The text is laid out
// once per text, width and font; a redraw after keys re-colours the lines that changed and
// paints only what is visible.
class PracticeView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Colors {
        QColor bg;
        QColor cursor;
        QColor correct;
        QColor wrong;
        QColor pending;
    };

    // What the view draws for one text position (its drawn state, for tests and tools).
    struct DrawnChar {
        QPoint pos;      // top-left corner in content coordinates
        QString glyph;   // empty: nothing visible
        QColor color;
        bool bold = false;
    };

    PracticeView(QWidget* parent, const TypingEngine* engine);

    // It asks for no more than its minimum height: on a short screen it is the first to give
    // up height (it scrolls), and it takes whatever is left over on a tall one.
    QSize sizeHint() const override { return {QAbstractScrollArea::sizeHint().width(), minimumHeight()}; }

    void set_colors(const Colors& colors);
    const Colors& colors() const { return _colors; }
    void set_text_font(const QString& family, int size);
    void set_show_spaces(bool show);
    bool show_spaces() const { return _show_spaces; }

    // The engine holds a new text: the tokens and measured widths are thrown away.
    void text_changed();
    // A typed position at `pos` changed since the last redraw (key or Backspace).
    void mark_changed(int pos);
    // Brings the drawing up to date with the engine (`_render_text` of the practice screen).
    void render();

    DrawnChar drawn_char(int pos) const;
    const PracticeLayout& layout() const { return _layout; }
    int view_top() const;
    void set_view_top(int top);
    // One scroll unit of the wheel, in pixels.
    int scroll_unit() const { return _layout.line_height(); }
    // Glyphs painted by the last paint (how much a redraw cost).
    int last_paint_glyphs() const { return _last_paint_glyphs; }
    // Layouts of the whole text made so far.
    int full_layouts() const { return _full_layouts; }

    // Paints the part `area` (viewport coordinates) of the visible text.
    void paint_area(QPainter& painter, const QRect& area);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Fonts {
        QFont normal;
        QFont bold;
        int normal_ascent = 0;
        int bold_ascent = 0;
    };
    const Fonts& _fonts();
    int _char_width(char32_t c, bool bold);
    bool _layout_is_current() const;
    void _relayout();
    void _update_scroll_range();
    // Where the characters `low` to `high` are drawn, in viewport coordinates, or `band` (the
    // lines they are on) when they are many.
    QRegion _cells_region(int low, int high, const QRect& band) const;
    void _follow_cursor();
    QColor _role_color(GlyphRole role) const;

    const TypingEngine* _engine;
    Colors _colors;
    QString _family = QStringLiteral("Consolas");
    int _size = 14;
    bool _show_spaces = false;

    // One pair of fonts per family and size, for the life of the view.
    QMap<std::pair<QString, int>, Fonts> _font_cache;
    const Fonts* _current_fonts = nullptr;
    // Measured widths of the current font pair; emptied with a new text or a new pair of fonts.
    QHash<std::pair<char32_t, bool>, int> _char_w_cache;
    // Glyphs laid out once for painting, with the widths cache's lifetime.
    QHash<std::pair<char32_t, bool>, QStaticText> _glyph_cache;

    PracticeLayout _layout;
    bool _layout_valid = false;
    QString _layout_family;
    int _dirty_low = -1;
    int _dirty_high = -1;
    int _last_paint_glyphs = 0;
    int _full_layouts = 0;
};

} // namespace clavora
