/*
 * Draws an on-screen keyboard from a named layout and colours its keys to show presses, the next
 * key to type and the caps state. VirtualKeyboard builds one VirtualKey per layout key, row by
 * row. It maps each character key by its lowercase character in key_labels, which highlight, flash
 * and highlight_next use to find keys, and stores shifted labels in key_labels_upper for the caps
 * display. Each VirtualKey paints a ring, a filled inner rectangle, centred text and an optional
 * home marker, and passes left clicks to on_click. update_layout clears caps and rebuilds the
 * board, deleting the old one later.
 */
#include "ui/virtual_keyboard.h"

#include "core/config.h"
#include "ui/app_context.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace clavora {

namespace {

bool is_caps_key(const QString& label)
{
    return label == KEY_SHIFT || label == KEY_CAPS;
}

bool is_one_character(const QString& text)
{
    // Counts code points, so a character outside the BMP still counts as one.
    return text.toUcs4().size() == 1;
}

const QColor WHITE = QColor(0xff, 0xff, 0xff);

} // namespace

// ---- VirtualKey ----

VirtualKey::VirtualKey(QWidget* parent, const LayoutKey& key, int width, const QFont& font,
                       bool home_marker)
    : QWidget(parent)
    , _key(key)
    , _font(font)
    , _text(key.label)
    , _has_marker(home_marker)
{
    // The height is shared by every key; the width comes from the key's units.
    setFixedSize(width, VirtualKeyboard::KEY_H);
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    flash_timer = new QTimer(this);
    flash_timer->setSingleShot(true);
    flash_timer->setInterval(VirtualKeyboard::FLASH_MS);
}

void VirtualKey::set_text(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    update();
}

void VirtualKey::set_look(const QColor& bg, const QColor& ring, const QColor& fg,
                          const std::optional<QColor>& marker)
{
    _bg = bg;
    _ring_color = ring;
    _fg = fg;
    // With no marker colour given, the previous one is kept; the caps-key looks use this to leave
    // the marker unchanged.
    if (marker)
        _marker = *marker;
    update();
}

void VirtualKey::set_ring(int width, const QColor& color)
{
    _ring_width = width;
    _ring_color = color;
    update();
}

void VirtualKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    // The ring is drawn as the full rectangle in ring colour, then the inset area is filled with
    // the key colour. For example, a 40 px key with ring width 2 keeps a 36 px wide inner fill.
    p.fillRect(all, _ring_color);
    p.fillRect(all.adjusted(_ring_width, _ring_width, -_ring_width, -_ring_width), _bg);

    // The text is centred on 45 % of the height, leaving room for the home marker below it.
    p.setFont(_font);
    p.setPen(_fg);
    const int line = QFontMetrics(_font).height();
    const int centre_y = qRound(height() * 0.45);
    p.drawText(QRect(0, centre_y - line / 2, width(), line), Qt::AlignCenter, _text);

    if (_has_marker) {
        constexpr int bar_w = 14;
        constexpr int bar_h = 3;
        constexpr int above_bottom = 5;
        // The bar is centred horizontally and sits 5 px above the bottom edge; on a 40 px wide key
        // it spans x = 13 to 27.
        p.fillRect(QRect((width() - bar_w) / 2, height() - above_bottom - bar_h, bar_w, bar_h), _marker);
    }
}

void VirtualKey::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !on_click) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The handler may rebuild the keyboard; the old keys are only deleted later.
    const auto run = on_click;
    run();
}

// ---- VirtualKeyboard ----

VirtualKeyboard::VirtualKeyboard(QWidget* parent, AppContext* app_context)
    : QFrame(parent)
    , app(app_context)
    , layout_name(QStringLiteral("AZERTY"))
{
    // Starts from the stored layout name and otherwise keeps AZERTY.
    if (app->config_mgr)
        layout_name = app->config_mgr->get_string(QStringLiteral("keyboard_layout"), layout_name);

    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, _color("bg"));
    setPalette(pal);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    _build();
}

QColor VirtualKeyboard::_color(const char* name) const
{
    return app->color(QString::fromLatin1(name));
}

int VirtualKeyboard::key_units(const QString& label)
{
    // Width in units: the space bar is 14, named wide keys are 3, and every other key is 2.
    // key_width turns units into pixels.
    if (label == KEY_SPACE)
        return 14;
    static const QStringList wide = {KEY_BACKSPACE, KEY_TAB, KEY_CAPS, KEY_RETURN, KEY_SHIFT_ARROW,
                                     KEY_SHIFT, KEY_CTRL, KEY_ALT, KEY_ALTGR};
    return wide.contains(label) ? 3 : 2;
}

void VirtualKeyboard::_build()
{
    if (_board) {
        // Deleted later: a click on one of these keys may be what asked for the rebuild.
        for (VirtualKey* key : std::as_const(_all_keys)) {
            key->flash_timer->stop();
            key->on_click = nullptr;
        }
        // The old board leaves the layout now and is deleted when control returns to the event
        // loop.
        _board->hide();
        layout()->removeWidget(_board);
        _board->deleteLater();
    }
    // The maps are cleared so that no lookup can reach keys of the old board.
    key_labels.clear();
    key_labels_upper.clear();
    _all_keys.clear();

    const KeyboardLayout& keys = layout_or_default(layout_name);
    const HomeKeys home = home_keys_or_default(layout_name);
    QFont font(app->current_font);
    font.setPointSize(13);

    _board = new QWidget(this);
    auto* rows_box = new QVBoxLayout(_board);
    rows_box->setContentsMargins(0, 0, 0, 0);
    rows_box->setSpacing(0);

    const int margin = GAP / 2;
    for (qsizetype r = 0; r < keys.rows.size(); ++r) {
        // Rows beyond ROW_OFFSETS reuse its last offset.
        const int offset = ROW_OFFSETS[std::min<std::size_t>(r, ROW_OFFSETS.size() - 1)];
        auto* strip = new QWidget(_board);
        auto* keys_box = new QHBoxLayout(strip);
        keys_box->setContentsMargins(offset + margin, margin, offset + margin, margin);
        keys_box->setSpacing(GAP);
        keys_box->setSizeConstraint(QLayout::SetFixedSize);

        for (const LayoutKey& lk : keys.rows[r]) {
            const QString lower = lk.label.toLower();
            // Only keys with a non-empty label that matches one of the layout's home keys in
            // lowercase get the marker.
            const bool marker = !lk.label.isEmpty() && (lower == home.first || lower == home.second);
            auto* key = new VirtualKey(strip, lk, key_width(key_units(lk.label)), font, marker);
            _plain_look(key);
            keys_box->addWidget(key);
            _all_keys.append(key);

            // The space key maps to " " and one-character labels map to their lowercase form.
            // Multi-character labels get no character, so highlight cannot find them and they get
            // no flash reset.
            std::optional<QString> ch;
            if (lk.label == KEY_SPACE)
                ch = QStringLiteral(" ");
            else if (is_one_character(lk.label))
                ch = lower;
            if (ch) {
                key_labels.insert(*ch, key);
                if (!lk.shift_label.isEmpty())
                    key_labels_upper.insert(*ch, lk.shift_label);
                // When a flash ends, the key goes back to its resting look.
                connect(key->flash_timer, &QTimer::timeout, key, [this, key] { _apply_state(key, QString()); });
            }

            // Shift and caps keys toggle caps on click, character keys report their character, and
            // every other key ignores clicks.
            if (is_caps_key(lk.label)) {
                key->on_click = [this, key] { _toggle_caps(key); };
                key->setCursor(Qt::PointingHandCursor);
            } else if (ch) {
                key->on_click = [this, c = *ch] { _on_key_click(c); };
                key->setCursor(Qt::PointingHandCursor);
            }
        }
        rows_box->addWidget(strip, 0, Qt::AlignLeft);
    }
    layout()->addWidget(_board);
    _board->show();
}

void VirtualKeyboard::_plain_look(VirtualKey* key)
{
    key->set_ring(1, RING_COLOR);
    key->set_look(_color("key_normal"), RING_COLOR, _color("text"), _color("accent2"));
}

void VirtualKeyboard::set_click_callback(std::function<void(const QString&)> cb)
{
    _on_click_cb = std::move(cb);
}

void VirtualKeyboard::_on_key_click(const QString& ch)
{
    if (_on_click_cb)
        _on_click_cb(ch);
}

VirtualKey* VirtualKeyboard::key_for(const QString& ch) const
{
    // The lookup is lowercased, so "A" and "a" find the same key.
    return key_labels.value(ch.toLower(), nullptr);
}

void VirtualKeyboard::_apply_state(VirtualKey* key, const QString& state)
{
    QColor bg;
    QColor fg;
    if (state == QLatin1String("press")) {
        bg = _color("accent");
        fg = WHITE;
    } else if (state == QLatin1String("correct")) {
        bg = _color("success");
        fg = QColor(0x1a, 0x1a, 0x2e);
    } else if (state == QLatin1String("wrong")) {
        bg = _color("error");
        fg = WHITE;
    } else {
        // The ring takes the key colour, not its resting "#2a3a55": a flashed key keeps a
        // quieter ring until reset_all.
        key->set_look(_color("key_normal"), _color("key_normal"), _color("text"), _color("accent2"));
        return;
    }
    // For the active states the ring, fill and marker all share one colour, so the whole key reads
    // as a single block.
    key->set_look(bg, bg, fg, bg);
}

void VirtualKeyboard::highlight(const QString& ch, const QString& state)
{
    if (VirtualKey* key = key_for(ch))
        _apply_state(key, state);
}

void VirtualKeyboard::flash(const QString& ch, const QString& state)
{
    // Unlike highlight, flash also starts the key's reset timer, which returns the key to rest
    // after FLASH_MS.
    VirtualKey* key = key_for(ch);
    if (!key)
        return;
    _apply_state(key, state);
    key->flash_timer->start();
}

void VirtualKeyboard::highlight_next(const QString& ch)
{
    // The previous next-key ring goes back to the 1 px resting ring first.
    if (_next_key) {
        if (VirtualKey* old = key_labels.value(*_next_key, nullptr))
            old->set_ring(1, RING_COLOR);
    }
    // Anything other than exactly one character, such as an empty string, clears the next key.
    _next_key = is_one_character(ch) ? std::optional<QString>(ch.toLower()) : std::nullopt;
    if (_next_key) {
        if (VirtualKey* key = key_labels.value(*_next_key, nullptr))
            key->set_ring(2, _color("accent"));
    }
}

void VirtualKeyboard::reset_all()
{
    _next_key.reset();
    // Only character keys in key_labels are reset; the caps state and the Shift and caps key looks
    // stay as they were.
    for (VirtualKey* key : std::as_const(key_labels)) {
        // A pending flash reset would only take the ring back to the key colour.
        key->flash_timer->stop();
        _plain_look(key);
    }
}

void VirtualKeyboard::_apply_caps()
{
    // Space is skipped. With caps on, each key shows its shifted label when it has one, otherwise
    // its character in upper case.
    for (auto it = key_labels.cbegin(); it != key_labels.cend(); ++it) {
        if (it.key() == QLatin1String(" "))
            continue;
        if (_caps_lock)
            it.value()->set_text(key_labels_upper.value(it.key(), it.key().toUpper()));
        else
            it.value()->set_text(it.key());
    }
}

void VirtualKeyboard::_show_caps_key(VirtualKey* key)
{
    // No marker colour is passed, so the key keeps the marker colour it had.
    if (_caps_lock)
        key->set_look(_color("accent"), _color("accent"), WHITE);
    else
        key->set_look(_color("key_normal"), _color("key_normal"), _color("text"));
}

void VirtualKeyboard::_toggle_caps(VirtualKey* key)
{
    _caps_lock = !_caps_lock;
    _apply_caps();
    _show_caps_key(key);
}

void VirtualKeyboard::toggle_caps_from_key()
{
    _caps_lock = !_caps_lock;
    _apply_caps();
    // Only the first Shift or caps key found takes the caps look.
    for (VirtualKey* key : std::as_const(_all_keys)) {
        if (is_caps_key(key->layout_key().label)) {
            _show_caps_key(key);
            break;
        }
    }
}

void VirtualKeyboard::update_layout(const QString& name)
{
    // Caps is cleared because the rebuilt keys show their plain lowercase labels.
    _caps_lock = false;
    layout_name = name;
    _build();
}

} // namespace clavora
