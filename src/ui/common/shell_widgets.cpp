/*
 * Builds the plain widgets the shell pages are assembled from: fonts, solid-colour backgrounds,
 * labels, padding holders and separator lines. make_label and make_separator colour their widget
 * through paint_background, and each builder returns a new widget under the given parent.
 */
#include "ui/common/shell_widgets.h"

#include "ui/common/emoji_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace clavora {

QFont shell_font(const QString& family, int size, bool bold)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(size);
    font.setBold(bold);
    return font;
}

void paint_background(QWidget* widget, const QColor& color)
{
    // Without auto-fill the palette's Window colour is never painted, so the colour set below
    // would not show.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
}

QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QColor& fg,
                   const QColor& bg)
{
    auto* label = new EmojiLabel(text, parent);
    label->setFont(font);
    paint_background(label, bg);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, fg);
    label->setPalette(pal);
    return label;
}

QWidget* padded(QWidget* parent, QWidget* inner, int left, int top, int right, int bottom)
{
    auto* holder = new QWidget(parent);
    auto* box = new QHBoxLayout(holder);
    box->setContentsMargins(left, top, right, bottom);
    box->setSpacing(0);
    inner->setParent(holder);
    box->addWidget(inner);
    return holder;
}

QWidget* make_separator(QWidget* parent, const QColor& color, int padx, int pady)
{
    auto* holder = new QWidget(parent);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(padx, pady, padx, pady);
    auto* line = new QFrame(holder);
    // With a fixed height of one pixel, the frame's painted background is the line itself.
    line->setFixedHeight(1);
    paint_background(line, color);
    box->addWidget(line);
    return holder;
}

} // namespace clavora
