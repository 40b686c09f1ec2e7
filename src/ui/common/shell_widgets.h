#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace clavora {

// Small building blocks shared by the sidebar, the home page and the logo block.

// A font of the given family (the toolkit's default family when empty) and size in points.
QFont shell_font(const QString& family, int size, bool bold = false);

// Gives the widget a solid background of that colour.
void paint_background(QWidget* widget, const QColor& color);

// A label in `fg` on `bg`.
QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QColor& fg,
                   const QColor& bg);

// A widget whose only job is space around `inner`, which it takes as its child. (A label's own
// contents margins do not survive its first polish when they exceed its size at that moment.)
QWidget* padded(QWidget* parent, QWidget* inner, int left, int top, int right, int bottom);

// A one-pixel horizontal line with `padx` / `pady` pixels of space around it.
QWidget* make_separator(QWidget* parent, const QColor& color, int padx, int pady);

} // namespace clavora
