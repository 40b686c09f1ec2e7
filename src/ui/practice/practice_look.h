#pragma once

#include "ui/common/app_context.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <optional>

// Small helpers that give the practice screen's widgets their palette colours and fonts.
namespace clavora::look {

// The interface family at a size fixed by each widget.
inline QFont ui_font(const AppContext* app, int size, bool bold = false)
{
    QFont f(app->current_font);
    f.setPointSize(size);
    f.setBold(bold);
    return f;
}

// Text colour, and the background filled in when one is given.
inline void paint_widget(QWidget* w, const QColor& fg, const std::optional<QColor>& bg = std::nullopt)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Text, fg);
    if (bg) {
        pal.setColor(QPalette::Window, *bg);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

inline QFrame* filled_frame(QWidget* parent, const QColor& bg)
{
    auto* f = new QFrame(parent);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, bg);
    f->setPalette(pal);
    f->setAutoFillBackground(true);
    return f;
}

inline QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QColor& fg,
                          const std::optional<QColor>& bg = std::nullopt)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    paint_widget(l, fg, bg);
    return l;
}

} // namespace clavora::look
