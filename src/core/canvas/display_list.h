#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace clavora {

// A colour with an alpha channel, kept free of the GUI library so pictures can be built in core.
struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    // "#rrggbb" or "#rrggbbaa" (the "#" may be left out); nothing for anything else.
    static std::optional<Color> parse(std::string_view text);
    // "#rrggbb" in lower case (alpha left out).
    QString hex() const;
    Color with_alpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// Shorthand for colours written in source as "#rrggbb"; a malformed literal gives black.
Color rgb(std::string_view hex);

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

enum class ItemKind { Line, Rectangle, Oval, Arc, Polygon, Text, Image };
enum class ArcStyle { Pieslice, Chord, Arc };
// Which point of the text's (or image's) box sits on the item's point: compass directions.
enum class Anchor { Center, N, NE, E, SE, S, SW, W, NW };
enum class CapStyle { Butt, Round, Projecting };

struct Stroke {
    std::optional<Color> color;  // no stroke when absent
    double width = 1.0;
    std::vector<double> dash;  // lengths drawn, left out, drawn, ... in pixels; empty = solid
    CapStyle cap = CapStyle::Butt;
};

struct FontStyle {
    QString family;     // empty: the toolkit's default family
    double size = 10;   // points
    bool bold = false;
    bool italic = false;
};

// One drawing order. Which fields matter depends on `kind`:
//  Line, Polygon      points are the vertices
//  Rectangle, Oval    points[0], points[1] are two opposite corners of the box
//  Arc                the box as above, `start` and `extent` in degrees counter-clockwise from 3 o'clock
//  Text               points[0] and `anchor`; `fill` is the text colour; `angle` turns it (degrees, counter-clockwise)
//  Image              points[0] and `anchor`; `image` names a picture the painter is given
struct Item {
    ItemKind kind = ItemKind::Line;
    std::vector<Point> points;
    std::optional<Color> fill;
    Stroke outline;
    double start = 0, extent = 0;
    ArcStyle arc_style = ArcStyle::Pieslice;
    QString text;
    FontStyle font;
    Anchor anchor = Anchor::Center;
    double angle = 0;
    QString image;
    std::vector<QString> tags;

    bool has_tag(const QString& tag) const;
};

// Measures a text's advance width in pixels for a font; injected so that core needs no fonts.
using TextWidth = std::function<double(const QString& text, const FontStyle& font)>;

// An ordered list of drawing orders, painted first to last. Tags group items so that a part of
// the picture can be removed or brought to the front as a whole.
class DisplayList {
public:
    Item& add(Item item);

    Item& line(std::vector<Point> points, Color color, double width = 1.0,
               std::vector<double> dash = {}, CapStyle cap = CapStyle::Butt);
    Item& rectangle(Point a, Point b, std::optional<Color> fill, std::optional<Color> outline = {},
                    double width = 1.0);
    Item& oval(Point a, Point b, std::optional<Color> fill, std::optional<Color> outline = {},
               double width = 1.0);
    Item& arc(Point a, Point b, double start, double extent, ArcStyle style,
              std::optional<Color> fill, std::optional<Color> outline = {}, double width = 1.0);
    Item& polygon(std::vector<Point> points, std::optional<Color> fill,
                  std::optional<Color> outline = {}, double width = 1.0);
    Item& text(Point at, const QString& text, const FontStyle& font, Color color,
               Anchor anchor = Anchor::Center);
    Item& image(Point at, const QString& image, Anchor anchor = Anchor::Center);

    const std::vector<Item>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    // Every item that carries the tag, in drawing order.
    std::vector<const Item*> with_tag(const QString& tag) const;
    // Deletes every item that carries the tag; the others keep their order.
    void remove_tag(const QString& tag);
    // Moves every item that carries the tag to the end (drawn on top), keeping their own order.
    void raise_tag(const QString& tag);
    // Appends every item of another list, adding a tag to each when one is given.
    void append(const DisplayList& other, const QString& extra_tag = {});

private:
    std::vector<Item> items_;
};

} // namespace clavora
