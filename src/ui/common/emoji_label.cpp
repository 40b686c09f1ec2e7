/*
 * Keeps a split of the label's text into runs of plain text and runs of emoji. The split is remade
 * whenever the text, font, format or wrapping changes, and the size hints and painting both use
 * it. When the text is not a single unwrapped plain line holding emoji, each of these calls falls
 * through to QLabel. Emoji runs are drawn from kept pictures and plain runs in the label's font,
 * all on one shared baseline.
 */
#include "ui/common/emoji_label.h"

#include "ui/common/text_pictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace clavora {

EmojiLabel::EmojiLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

const EmojiLabel::Pieces* EmojiLabel::_pieces_now() const
{
    const QString current = text();
    // Any change to the text, font, format or wrapping voids the split. A const method rebuilds
    // it, which is why the cache fields are mutable.
    if (!_split || current != _text || font() != _font || textFormat() != _format || wordWrap() != _wrap) {
        _split = true;
        _text = current;
        _font = font();
        _format = textFormat();
        _wrap = wordWrap();
        _pieces = {};
        // AutoText counts as plain unless Qt's rich-text guess says the text may be rich.
        const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(current));
        _by_pieces = plain && !wordWrap() && has_emoji(current) && !current.contains(QLatin1Char('\n'));
        if (_by_pieces) {
            // Whole characters as the reader sees them: an emoji with its selector or skin tone
            // stays one picture.
            QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, current);
            qsizetype start = 0;
            for (qsizetype end = clusters.toNextBoundary(); end != -1; end = clusters.toNextBoundary()) {
                const QString cluster = current.mid(start, end - start);
                start = end;
                const bool emoji = has_emoji(cluster);
                // Neighbouring clusters of the same kind join one piece, so "ab😀😀c" gives three
                // pieces: "ab", the two emoji together, and "c".
                if (!_pieces.list.empty() && _pieces.list.back().emoji == emoji)
                    _pieces.list.back().text += cluster;
                else
                    _pieces.list.push_back({cluster, emoji, 0});
            }
            const QFontMetrics lines(_font);  // rounded as a label rounds them
            const QFontMetricsF fm(_font);
            // The line's ascent and descent start from the font and grow to fit any emoji picture
            // that reaches higher above its baseline or lower below it.
            _pieces.ascent = lines.ascent();
            _pieces.descent = lines.descent();
            qreal width = 0;
            for (Piece& piece : _pieces.list) {
                if (piece.emoji) {
                    const int height = text_extent(piece.text, _font).height();
                    piece.baseline = text_baseline(piece.text, _font);
                    piece.advance = text_advance(piece.text, _font);
                    _pieces.ascent = std::max(_pieces.ascent, piece.baseline);
                    _pieces.descent = std::max(_pieces.descent, height - piece.baseline);
                } else {
                    piece.advance = fm.horizontalAdvance(piece.text);
                }
                width += piece.advance;
            }
            // Advances are summed with fractions and rounded up once, so 10.3 plus 12.4 gives 23.
            _pieces.width = int(std::ceil(width));
        }
    }
    return _by_pieces ? &_pieces : nullptr;
}

QSize EmojiLabel::sizeHint() const
{
    const Pieces* pieces = _pieces_now();
    if (!pieces)
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    // margin() is added on each side on top of the contents margins, matching the inset paintEvent
    // applies to its area.
    const int around = 2 * margin();
    return QSize(pieces->width + m.left() + m.right() + around,
                 pieces->ascent + pieces->descent + m.top() + m.bottom() + around);
}

QSize EmojiLabel::minimumSizeHint() const
{
    // A line that does not wrap needs all of its width, as QLabel's own minimum says.
    return _pieces_now() ? sizeHint() : QLabel::minimumSizeHint();
}

void EmojiLabel::paintEvent(QPaintEvent* event)
{
    const Pieces* pieces = _pieces_now();
    if (!pieces) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);  // the frame, if the label has one
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int x = area.left();
    if (align & Qt::AlignRight)
        x = area.right() + 1 - pieces->width;
    else if (align & Qt::AlignHCenter)
        x = area.left() + (area.width() - pieces->width) / 2;
    const int line_height = pieces->ascent + pieces->descent;
    int top = area.top();
    if (align & Qt::AlignBottom)
        top = area.bottom() + 1 - line_height;
    else if (!(align & Qt::AlignTop))
        top = area.top() + (area.height() - line_height) / 2;
    const int baseline = top + pieces->ascent;

    QPainter painter(this);
    painter.setFont(_font);
    const QColor pen = palette().color(foregroundRole());
    painter.setPen(pen);
    const qreal dpr = devicePixelRatioF();
    qreal at = x;
    for (const Piece& piece : pieces->list) {
        // A picture's top goes its own baseline above the line's baseline, so picture and text
        // stand on the same baseline.
        if (piece.emoji)
            painter.drawPixmap(int(std::lround(at)), baseline - piece.baseline,
                               text_picture(piece.text, _font, pen, dpr));
        else
            painter.drawText(QPointF(at, baseline), piece.text);
        at += piece.advance;
    }
}

} // namespace clavora
