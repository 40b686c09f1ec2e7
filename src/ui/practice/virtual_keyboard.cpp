/*
 * Builds the on-screen keyboard's key widgets from the drawn layout, registers character keys
 * under their lower-case label, and keeps the keys sized and coloured. _build makes one fixed-size
 * strip per drawn row and ends in _refit, which scales the keys to the last room given to fit and
 * does nothing before that. _set_scale resizes keys in place, so colours, the outline and caps
 * labels survive a rescale. _apply_state colours keys, and each key's flash timer returns it to
 * normal. KeyboardRoom positions the keyboard itself, centred, fits it to its own size less
 * padding, and asks for the height that its width allows.
 */
#include "ui/practice/virtual_keyboard.h"

#include "core/keyboard/keyboard_source.h"
#include "core/keyboard/layout_setting.h"
#include "core/store/config.h"
#include "ui/common/app_context.h"
#include "ui/common/high_contrast.h"
#include "ui/common/setting_writes.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clavora {

namespace {

// Shift counts as a caps key too, so clicking either Shift or Caps Lock toggles the on-screen caps
// state.
bool is_caps_key(const QString& label)
{
    return label == KEY_SHIFT || label == KEY_CAPS;
}

// Counts code points, not UTF-16 units, so a character outside the Basic Multilingual Plane,
// stored as two units, still counts as one.
bool is_one_character(const QString& text)
{
    return text.toUcs4().size() == 1;
}

const QColor WHITE = QColor(0xff, 0xff, 0xff);

// Rounded down so that a scaled row is never wider than the room it was scaled for; the
// epsilon keeps an exact product (108 × 0.5) from losing a pixel to floating point.
int scaled(int px, double s)
{
    return static_cast<int>(std::floor(px * s + 1e-9));
}

} // namespace

// ---- VirtualKeyboard ----

VirtualKeyboard::VirtualKeyboard(QWidget* parent, AppContext* app_context)
    : QFrame(parent)
    , app(app_context)
    , layout_name(chosen_layout(app_context->config_mgr).name)
{

    setFrameShape(QFrame::NoFrame);
    // The frame paints its own background in the theme's bg colour.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, _color("bg"));
    setPalette(pal);

    // This outer layout holds only _board, which _build swaps for a new one on each rebuild.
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
    return builtin_key_units(label);
}

void VirtualKeyboard::_build()
{
    if (_board) {
        // Deleted later: a click on one of these keys may be what asked for the rebuild.
        for (VirtualKey* key : std::as_const(_all_keys)) {
            key->flash_timer->stop();
            key->on_click = nullptr;
        }
        _board->hide();
        layout()->removeWidget(_board);
        _board->deleteLater();
    }
    // Every map and list that points at the old keys is emptied before new keys are made, so no
    // lookup reaches a key that is queued for deletion.
    key_labels.clear();
    key_labels_upper.clear();
    _all_keys.clear();
    _guided.clear();
    _badged = nullptr;
    _rows.clear();
    _natural_width = 0;

    const DrawnKeyboard keys = drawn_keyboard(layout_name);
    QFont font(app->current_font);
    font.setPointSize(FONT_SIZE);

    _board = new QWidget(this);
    auto* rows_box = new QVBoxLayout(_board);
    rows_box->setContentsMargins(0, 0, 0, 0);
    rows_box->setSpacing(0);

    const int margin = GAP / 2;
    VirtualKey* enter = nullptr;
    for (const DrawnRow& drawn_row : keys.rows) {
        const int offset = drawn_row.offset;
        auto* strip = new QWidget(_board);
        auto* keys_box = new QHBoxLayout(strip);
        // The indent goes on both sides of a row, so a row at offset 0 with two 2-unit keys is 2 ×
        // 2 + 108 + 4 + 108 = 228 px wide.
        keys_box->setContentsMargins(offset + margin, margin, offset + margin, margin);
        keys_box->setSpacing(GAP);
        // With a fixed size the strip takes exactly its keys' size, which is the width _widest_row
        // predicts.
        keys_box->setSizeConstraint(QLayout::SetFixedSize);
        _rows.append({keys_box, offset});
        int row_width = 2 * (offset + margin);

        for (const DrawnKey& lk : drawn_row.keys) {
            const QString lower = lk.label.toLower();
            auto* key = new VirtualKey(strip, lk, key_width(lk.units), font, lk.home);
            key->set_dead_color(_color("warning"));
            _plain_look(key);
            keys_box->addWidget(key);
            _all_keys.append(key);
            // The gap is counted only from the second key on, matching the layout's spacing
            // between widgets.
            row_width += key->width() + (keys_box->count() > 1 ? GAP : 0);
            if (lk.label == KEY_RETURN)
                enter = key;
            // A tail is linked to the last Return built before it; a tail with no earlier Return
            // stays unlinked.
            if (lk.enter_tail && enter) {
                enter->set_twin(key);
                _plain_look(key);
            }

            // Only the space bar and single-character labels are registered in key_labels, so only
            // these can be typed by clicking, flashed or outlined. Two keys with the same
            // lower-case label leave the later one registered.
            std::optional<QString> ch;
            if (lk.label == KEY_SPACE)
                ch = QStringLiteral(" ");
            else if (is_one_character(lk.label))
                ch = lower;
            if (ch) {
                key_labels.insert(*ch, key);
                if (!lk.shift_label.isEmpty())
                    key_labels_upper.insert(*ch, lk.shift_label);
                // The reset is connected only for registered keys, because flash reaches keys only
                // through key_labels.
                connect(key->flash_timer, &QTimer::timeout, key, [this, key] { _apply_state(key, QString()); });
            }

            if (is_caps_key(lk.label)) {
                key->on_click = [this, key] { _toggle_caps(key); };
                key->setCursor(Qt::PointingHandCursor);
            } else if (ch) {
                // The character is captured by value, so the callback does not depend on
                // key_labels, which a rebuild clears.
                key->on_click = [this, c = *ch] { _on_key_click(c); };
                key->setCursor(Qt::PointingHandCursor);
            }
        }
        rows_box->addWidget(strip, 0, Qt::AlignLeft);
        _natural_width = std::max(_natural_width, row_width);
    }
    layout()->addWidget(_board);
    _board->show();
    // The keys above are at full size; another layout may need another scale for the same room.
    _scale = 1.0;
    _aside = false;
    // This does nothing until fit has been given a room.
    _refit();
}

void VirtualKeyboard::fit_width(int available)
{
    if (available <= 0)
        return;
    // A height of QWIDGETSIZE_MAX means the height never limits the scale.
    fit(QSize(available, QWIDGETSIZE_MAX));
}

void VirtualKeyboard::fit(const QSize& room)
{
    // A zero width or a negative height is ignored, and the previous room and scale are kept.
    if (room.width() <= 0 || room.height() < 0)
        return;
    _room = room;
    _refit();
}

double VirtualKeyboard::scale_for(const QSize& room) const
{
    double s = 1.0;
    if (_natural_width > room.width())
        s = double(room.width()) / _natural_width;
    if (natural_height() > room.height())
        s = std::min(s, double(room.height()) / natural_height());
    // The rounding of keys and margins must never make the keyboard bigger than the room.
    while (s > 0.0 && s < 1.0) {
        const QSize size = size_at(s);
        if (size.width() <= room.width() && size.height() <= room.height())
            break;
        s -= 0.002;
    }
    return s;
}

void VirtualKeyboard::_refit()
{
    if (!_room.isValid())
        return;
    const double s = scale_for(_room);
    // Below MIN_SCALE no scale is applied and the keys keep their last size while hidden. A scale
    // equal to the current one skips the resize.
    const bool aside = s < MIN_SCALE;
    if (!aside && s != _scale)
        _set_scale(s);
    // Only a change of the aside state hides or shows the board and makes the holder lay it out
    // again.
    if (aside != _aside) {
        _aside = aside;
        _board->setVisible(!aside);
        layout()->activate();
        updateGeometry();
    }
}

int VirtualKeyboard::_margin_at(double s) const
{
    // The gap stays twice the margin, so keys are as far apart across rows as along them. The
    // margin is rounded to keep the keys visibly apart, unless that no longer fits the room;
    // everything else is rounded down, which always fits.
    int margin = qRound(GAP * s / 2);
    // At s = 0.3, qRound(0.6) gives a margin of 1. It drops to 0 if the widest row would then be
    // wider than scaled(_natural_width, 0.3).
    if (margin > 0 && _widest_row(s, margin) > scaled(_natural_width, s))
        --margin;
    return margin;
}

QSize VirtualKeyboard::size_at(double s) const
{
    const int margin = _margin_at(s);
    // Each row is one key high plus a margin above and below: at s = 1 that is 48 + 4 = 52 px per
    // row.
    return {_widest_row(s, margin), static_cast<int>(_rows.size()) * (scaled(KEY_H, s) + 2 * margin)};
}

int VirtualKeyboard::_widest_row(double s, int margin) const
{
    int widest = 0;
    for (const Row& row : _rows) {
        // Mirrors what _set_scale sets: the indent on both sides, a gap of 2 × margin between
        // keys, and each key's width rounded down on its own. Only VirtualKey items are counted.
        int width = 2 * (scaled(row.offset, s) + margin) + std::max(0, row.box->count() - 1) * 2 * margin;
        for (int i = 0; i < row.box->count(); ++i) {
            if (auto* key = qobject_cast<VirtualKey*>(row.box->itemAt(i)->widget()))
                width += scaled(key_width(key->drawn_key().units), s);
        }
        widest = std::max(widest, width);
    }
    return widest;
}

void VirtualKeyboard::_set_scale(double s)
{
    _scale = s;
    const int margin = _margin_at(s);
    const int gap = 2 * margin;
    const int height = scaled(KEY_H, s);
    QFont font(app->current_font);
    // At full size the font is exactly FONT_SIZE. Below it the font shrinks with s but is never
    // smaller than MIN_FONT_POINTS: at 0.5, 13 × 0.5 = 6.5 becomes 7.5.
    if (s >= 1.0)
        font.setPointSize(FONT_SIZE);
    else
        font.setPointSizeF(std::max(MIN_FONT_POINTS, FONT_SIZE * s));

    for (const Row& row : std::as_const(_rows)) {
        const int indent = scaled(row.offset, s) + margin;
        row.box->setContentsMargins(indent, margin, indent, margin);
        row.box->setSpacing(gap);
        for (int i = 0; i < row.box->count(); ++i) {
            if (auto* key = qobject_cast<VirtualKey*>(row.box->itemAt(i)->widget())) {
                const int width = scaled(key_width(key->drawn_key().units), s);
                key->set_geometry_scale(QSize(width, height), font, s);
            }
        }
        row.box->activate();
    }
    // Settle the rows and the board now, so that the new size is known before the holder
    // lays the keyboard out again.
    _board->layout()->activate();
    layout()->activate();
    updateGeometry();
}

void VirtualKeyboard::follow_width_of(QWidget* container)
{
    _container = container;
    // Later resizes of the container reach eventFilter; the first fit happens here.
    container->installEventFilter(this);
    _fit_container();
}

KeyboardRoom::KeyboardRoom(QWidget* parent, VirtualKeyboard* keyboard) : QWidget(parent), _kb(keyboard)
{
    // The keyboard is placed by setGeometry in _place, not through a layout.
    _kb->setParent(this);
    // Its width is imposed by the screen, whatever the keys would like.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Watches the keyboard's show and hide so that the room can ask for its height again.
    _kb->installEventFilter(this);
}

void KeyboardRoom::set_padding(int pady)
{
    // Unchanged padding does nothing. Otherwise the height asked for changes, so the geometry is
    // updated before the keyboard is placed.
    if (pady == _pady)
        return;
    _pady = pady;
    updateGeometry();
    _place();
}

QSize KeyboardRoom::sizeHint() const
{
    if (_kb->isHidden())
        return {0, 0};
    // The height is unbounded here, so the hint is the keyboard's size at the scale its width
    // allows. A width of 0 before the first layout is treated as 1.
    const double s = _kb->scale_for(QSize(std::max(1, width()), QWIDGETSIZE_MAX));
    if (s < VirtualKeyboard::MIN_SCALE)
        return {0, 0};
    const QSize kb = _kb->size_at(s);
    return {kb.width(), kb.height() + 2 * _pady};
}

QSize KeyboardRoom::minimumSizeHint() const
{
    // A short screen may take all of it: the keyboard then steps aside.
    return {0, 0};
}

void KeyboardRoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width())
        updateGeometry();  // the height asked for follows the width
    _place();
}

bool KeyboardRoom::eventFilter(QObject* watched, QEvent* event)
{
    // Shown or hidden by its check box: the room asks for its height again, or gives it back.
    if (watched == _kb && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        updateGeometry();
        _place();
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardRoom::_place()
{
    if (_kb->isHidden())
        return;
    // Fits the keyboard to the room less its padding, then sizes it to what that scale gives and
    // centres it across the width. A keyboard that stepped aside gets an empty rect.
    _kb->fit(QSize(width(), std::max(0, height() - 2 * _pady)));
    const QSize size = _kb->stepped_aside() ? QSize(0, 0) : _kb->size_at(_kb->scale());
    _kb->setGeometry((width() - size.width()) / 2, _pady, size.width(), size.height());
}

void VirtualKeyboard::_fit_container()
{
    int room = _container->contentsRect().width();
    // The width left to fit is the container's contents less its own layout's side margins.
    if (const QLayout* holder = _container->layout())
        room -= holder->contentsMargins().left() + holder->contentsMargins().right();
    fit_width(room);
}

bool VirtualKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    // Only a change of width can change the scale; fit_width makes anything else a no-op.
    if (watched == _container && event->type() == QEvent::Resize)
        _fit_container();
    return QFrame::eventFilter(watched, event);
}

void VirtualKeyboard::_plain_look(VirtualKey* key)
{
    // The ring goes back to 1 px because the next-key outline widens it to 2.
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
    // The lookup is in lower case, so "A" finds the key registered as "a".
    return key_labels.value(ch.toLower(), nullptr);
}

void VirtualKeyboard::_apply_state(VirtualKey* key, const QString& state)
{
    QColor bg;
    QColor fg;
    // Any state other than these three, including the empty one the flash timer passes, gives the
    // normal look.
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
    // The ring and the marker take the background colour too, so a key in a state shows as one
    // solid colour.
    key->set_look(bg, bg, fg, bg);
}

void VirtualKeyboard::highlight(const QString& ch, const QString& state)
{
    if (VirtualKey* key = key_for(ch))
        _apply_state(key, state);
}

void VirtualKeyboard::flash(const QString& ch, const QString& state)
{
    VirtualKey* key = key_for(ch);
    if (!key)
        return;
    _apply_state(key, state);
    // start on a running timer restarts it, so repeated flashes keep the colour on until the last
    // one ends.
    key->flash_timer->start(reduce_motion_on(app) ? STILL_FLASH_MS : FLASH_MS);
}

void VirtualKeyboard::highlight_next(const QString& ch)
{
    // The old outline is dropped first, so at most one key is outlined, even when the new
    // character has no key.
    if (_next_key) {
        if (VirtualKey* old = key_labels.value(*_next_key, nullptr)) {
            old->set_ring(1, RING_COLOR);
            old->set_next(false);
        }
    }
    _next_key = is_one_character(ch) ? std::optional<QString>(ch.toLower()) : std::nullopt;
    if (_next_key) {
        if (VirtualKey* key = key_labels.value(*_next_key, nullptr)) {
            key->set_ring(2, _color("accent"));
            key->set_next(true);
        }
    }
}

void VirtualKeyboard::reset_all()
{
    if (_next_key) {
        if (VirtualKey* old = key_labels.value(*_next_key, nullptr))
            old->set_next(false);
    }
    _next_key.reset();
    show_guidance({});
    // Only registered keys are reset. A Shift or Caps Lock key keeps its caps look because neither
    // is in key_labels.
    for (VirtualKey* key : std::as_const(key_labels)) {
        // A pending flash reset would only take the ring back to the key colour.
        key->flash_timer->stop();
        _plain_look(key);
    }
}

void VirtualKeyboard::_apply_caps()
{
    for (auto it = key_labels.cbegin(); it != key_labels.cend(); ++it) {
        // The space bar keeps its label in both caps states.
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
    // Only the first caps key in building order is restyled. A click restyles the key that was
    // clicked instead.
    _caps_lock = !_caps_lock;
    _apply_caps();
    for (VirtualKey* key : std::as_const(_all_keys)) {
        if (is_caps_key(key->layout_key().label)) {
            _show_caps_key(key);
            break;
        }
    }
}

void VirtualKeyboard::update_layout(const QString& name)
{
    // Caps is cleared before _build because _build does not apply caps, so the new keys start with
    // unshifted labels.
    _caps_lock = false;
    layout_name = name;
    _build();
}

} // namespace clavora
