/*
 * Holds the five-level table and the word colours, and builds a falling word. The constructor
 * measures the text once and derives the cloud size from it. type_char and next_char then move the
 * typed prefix forward one character at a time.
 */
#include "core/cascade/falling_word.h"
#include "core/translatable.h"

#include <cmath>
#include <exception>

namespace clavora {

const std::map<int, CascadeLevel> LEVELS = {
    {1, {QStringLiteral("🐢"), N_("Tortue"), 0.28, 2, 4000}},
    {2, {QStringLiteral("🚶"), N_("Marcheur"), 0.48, 3, 3200}},
    {3, {QStringLiteral("🚴"), N_("Cycliste"), 0.72, 4, 2600}},
    {4, {QStringLiteral("🚗"), N_("Voiture"), 1.05, 5, 2000}},
    {5, {QStringLiteral("✈️"), N_("Avion"), 1.5, 6, 1500}},
};

const std::vector<QString> WORD_COLORS = {
    QStringLiteral("#53d8fb"), QStringLiteral("#4ecca3"), QStringLiteral("#f5a623"),
    QStringLiteral("#c084fc"), QStringLiteral("#ff99cc"), QStringLiteral("#facc15"),
    QStringLiteral("#ff8c69"),
};

namespace {

int measured_width(const QString& text, const WordFont& font, const TextWidth& measure)
{
    // Fallback width. For example, "chat" in a size-14 font gives 4 × int(14 × 0.65) = 4 × 9 = 36
    // pixels.
    const int estimate = int(text.size()) * font.char_w();
    if (!measure)
        return estimate;
    try {
        const double w = measure(text, font.style());
        // A NaN, infinite or negative measurement falls through to the estimate, and so does a
        // thrown std::exception.
        if (std::isfinite(w) && w >= 0)
            return int(w);
    } catch (const std::exception&) {
    }
    return estimate;
}

} // namespace

FallingWord::FallingWord(QString text_, int x_, int canvas_h_, QString color_, WordFont font_,
                         const TextWidth& measure)
    : text(std::move(text_)), x(x_), color(std::move(color_)), font_info(std::move(font_)),
      canvas_h(canvas_h_)
{
    text_w = measured_width(text, font_info, measure);
    // For example, a text 36 wide gives a cloud 36 + 96 = 132 wide, and a size-14 font gives a
    // cloud 14 + 56 = 70 high.
    cloud_w = text_w + 2 * CLOUD_PAD_X;
    cloud_h = font_info.size + 2 * CLOUD_PAD_Y;
}

bool FallingWord::type_char(const QString& ch)
{
    // An empty string never matches. Once the word is complete, next_char is empty, so nothing
    // more is accepted.
    if (ch.isEmpty() || ch != next_char())
        return false;
    typed += ch;
    return true;
}

QString FallingWord::next_char() const
{
    // Pool words hold Latin-1 letters only, so one UTF-16 unit is one character.
    if (typed.size() >= text.size())
        return {};
    return text.mid(typed.size(), 1);
}

} // namespace clavora
