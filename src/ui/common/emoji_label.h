#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include <vector>

namespace clavora {

// A label whose emoji are drawn from kept pictures (see text_pictures.h). Qt decodes a colour
// emoji's image again for every measure and every paint of a label that holds it; the sidebar
// and the home page measure theirs a few hundred times while the window first lays out.
// A single line of plain text with emoji is measured and drawn piece by piece: the text in the
// label's font, each emoji from its picture, on one baseline. Anything else (rich text, word
// wrap, several lines, a picture) is left to QLabel as it is.
class EmojiLabel : public QLabel {
public:
    explicit EmojiLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether the current text is drawn piece by piece (for the tests).
    bool draws_pieces() const { return _pieces_now() != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Piece {
        QString text;
        bool emoji = false;
        qreal advance = 0;
        int baseline = 0;  // of an emoji's picture, from its top
    };
    struct Pieces {
        std::vector<Piece> list;
        int width = 0;    // the whole line's, rounded up
        int ascent = 0;   // the line's, over the text and every emoji picture
        int descent = 0;
    };

    // The pieces of the current text in the current font; null when QLabel draws it.
    const Pieces* _pieces_now() const;

    mutable QString _text;
    mutable QFont _font;
    mutable Qt::TextFormat _format = Qt::AutoText;
    mutable bool _wrap = false;
    mutable bool _split = false;  // whether _pieces hold what the four above say
    mutable bool _by_pieces = false;
    mutable Pieces _pieces;
};

} // namespace clavora
