#pragma once

#include "core/canvas/display_list.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace clavora {

QColor to_qcolor(const Color& c);
QFont to_qfont(const FontStyle& style);

// Measures texts with the toolkit's font metrics (the width function core code is handed).
TextWidth qt_text_width();

// The box a text item is painted in, lines and anchor included (an angle is not applied).
QRectF text_item_rect(const Item& item);

// Pictures an image item may name, by key.
using ImageTable = QHash<QString, QImage>;

// Paints every item of the list in order. Images missing from the table are left out.
void paint_display_list(QPainter& painter, const DisplayList& list, const ImageTable& images = {});

// The list painted on a fresh picture of the given size and background.
QImage render_display_list(const DisplayList& list, QSize size, const QColor& background,
                           const ImageTable& images = {});

// A canvas: shows a display list over a solid background. Owners replace the list and call update().
class DisplayListWidget : public QWidget {
public:
    explicit DisplayListWidget(QWidget* parent = nullptr);

    void set_background(const QColor& color);
    void set_list(DisplayList list);
    DisplayList& list() { return list_; }
    const DisplayList& list() const { return list_; }
    ImageTable& images() { return images_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisplayList list_;
    ImageTable images_;
    QColor background_;
};

} // namespace clavora
