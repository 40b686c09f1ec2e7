/*
 * Builds an ordered list of drawing items, painted first to last. Colours parse from and print to
 * hex text, and each shape helper fills the Item fields for its kind and appends the item through
 * add. The tag operations select, delete, reorder or merge items by their tags, and keep the
 * relative order of the rest.
 */
#include "core/canvas/display_list.h"

#include <algorithm>
#include <charconv>

namespace clavora {

namespace {

// Reads exactly two hexadecimal digits, in either case, from the start of s, so s must hold at
// least two characters. A pair that stops early or is not hex fails. Example: "8f" gives 143.
bool read_channel(std::string_view s, std::uint8_t& out)
{
    unsigned value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + 2, value, 16);
    if (ec != std::errc() || end != s.data() + 2)
        return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

} // namespace

// The "#" is optional, so "ff8000" and "#ff8000" both give r 255, g 128, b 0. Without an alpha
// pair, alpha stays at 255.
std::optional<Color> Color::parse(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    Color c;
    if (!read_channel(text.substr(0, 2), c.r) || !read_channel(text.substr(2, 2), c.g)
        || !read_channel(text.substr(4, 2), c.b))
        return std::nullopt;
    if (text.size() == 8 && !read_channel(text.substr(6, 2), c.a))
        return std::nullopt;
    return c;
}

// Each channel gives two digits, high nibble first: r = 171 gives 171 >> 4 = 10 ("a") and 171 & 15
// = 11 ("b"). The string starts as seven "#" characters, so only places 1 to 6 are written.
QString Color::hex() const
{
    static const char digits[] = "0123456789abcdef";
    QString out(7, QLatin1Char('#'));
    const std::uint8_t channels[] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        out[1 + 2 * i] = QLatin1Char(digits[channels[i] >> 4]);
        out[2 + 2 * i] = QLatin1Char(digits[channels[i] & 15]);
    }
    return out;
}

// A failed parse falls back to Color{}, which is opaque black.
Color rgb(std::string_view hex)
{
    return Color::parse(hex).value_or(Color{});
}

bool Item::has_tag(const QString& tag) const
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The caller can use the returned reference to set more fields, such as tags. It stays valid only
// until the vector next grows.
Item& DisplayList::add(Item item)
{
    items_.push_back(std::move(item));
    return items_.back();
}

Item& DisplayList::line(std::vector<Point> points, Color color, double width,
                        std::vector<double> dash, CapStyle cap)
{
    Item item;
    item.kind = ItemKind::Line;
    item.points = std::move(points);
    item.outline = Stroke{color, width, std::move(dash), cap};
    return add(std::move(item));
}

// Shared by rectangle, oval and arc. Dash and cap keep their defaults: solid and butt.
static Item box_item(ItemKind kind, Point a, Point b, std::optional<Color> fill,
                     std::optional<Color> outline, double width)
{
    Item item;
    item.kind = kind;
    item.points = {a, b};
    item.fill = fill;
    item.outline.color = outline;
    item.outline.width = width;
    return item;
}

Item& DisplayList::rectangle(Point a, Point b, std::optional<Color> fill,
                             std::optional<Color> outline, double width)
{
    return add(box_item(ItemKind::Rectangle, a, b, fill, outline, width));
}

Item& DisplayList::oval(Point a, Point b, std::optional<Color> fill, std::optional<Color> outline,
                        double width)
{
    return add(box_item(ItemKind::Oval, a, b, fill, outline, width));
}

Item& DisplayList::arc(Point a, Point b, double start, double extent, ArcStyle style,
                       std::optional<Color> fill, std::optional<Color> outline, double width)
{
    Item item = box_item(ItemKind::Arc, a, b, fill, outline, width);
    item.start = start;
    item.extent = extent;
    item.arc_style = style;
    return add(std::move(item));
}

Item& DisplayList::polygon(std::vector<Point> points, std::optional<Color> fill,
                           std::optional<Color> outline, double width)
{
    Item item;
    item.kind = ItemKind::Polygon;
    item.points = std::move(points);
    item.fill = fill;
    item.outline.color = outline;
    item.outline.width = width;
    return add(std::move(item));
}

Item& DisplayList::text(Point at, const QString& text, const FontStyle& font, Color color,
                        Anchor anchor)
{
    Item item;
    item.kind = ItemKind::Text;
    item.points = {at};
    item.text = text;
    item.font = font;
    item.fill = color;
    item.anchor = anchor;
    return add(std::move(item));
}

Item& DisplayList::image(Point at, const QString& image, Anchor anchor)
{
    Item item;
    item.kind = ItemKind::Image;
    item.points = {at};
    item.image = image;
    item.anchor = anchor;
    return add(std::move(item));
}

std::vector<const Item*> DisplayList::with_tag(const QString& tag) const
{
    std::vector<const Item*> out;
    for (const Item& item : items_)
        if (item.has_tag(tag))
            out.push_back(&item);
    return out;
}

void DisplayList::remove_tag(const QString& tag)
{
    std::erase_if(items_, [&](const Item& item) { return item.has_tag(tag); });
}

// Untagged items go first and tagged ones after, each group in its old order: [a(t), b, c(t), d]
// becomes [b, d, a, c].
void DisplayList::raise_tag(const QString& tag)
{
    std::stable_partition(items_.begin(), items_.end(),
                          [&](const Item& item) { return !item.has_tag(tag); });
}

// Items are copied, so `other` is left as it was. An empty extra_tag adds no tag.
void DisplayList::append(const DisplayList& other, const QString& extra_tag)
{
    items_.reserve(items_.size() + other.items_.size());
    for (const Item& item : other.items_) {
        items_.push_back(item);
        if (!extra_tag.isEmpty())
            items_.back().tags.push_back(extra_tag);
    }
}

} // namespace clavora
