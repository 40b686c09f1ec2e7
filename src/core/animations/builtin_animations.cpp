/*
 * Draws the five built-in reward animations on a DisplayList, one frame per call to step.
 * make_builtin_animation maps a key from BUILTIN_ANIMATIONS to its class. Each step removes the
 * shapes carrying the animation's tag, has _draw add the next frame's shapes through _tagged,
 * advances counter_ and reports whether counter_ is still below _limit(). Each _draw reads
 * counter_ as its frame number. The fireworks and the shooting stars also carry particle lists
 * from one frame to the next.
 */
#include "core/animations/builtin_animations.h"
#include "core/translatable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clavora {

// The keys are the untranslated labels, wrapped in N_ so they are marked for translation while the
// stored key stays the same. is_builtin_animation and make_builtin_animation compare against these
// exact strings.
const std::array<const char*, 5> BUILTIN_ANIMATIONS = {
    N_("Feu d'artifice"), N_("Fleur qui s'ouvre"), N_("Chat amoureux"), N_("Tortue applaudit"), N_("Étoiles filantes"),
};

namespace {

constexpr double PI = std::numbers::pi;

// Truncates toward zero, so trunc(-2.7) is -2, not -3; the pixel sizes below are cut this way.
int trunc(double v)
{
    return static_cast<int>(v);
}

// Ovals and arcs drawn without an outline of their own get a thin black one.
const Color DEFAULT_OUTLINE{0, 0, 0};

// Picks one of the hex colour strings with rng.choice and converts it with rgb.
Color pick(Random& rng, std::initializer_list<const char*> colours)
{
    const std::vector<const char*> list(colours);
    return rgb(rng.choice(list));
}

} // namespace

// Removing the old tagged shapes first keeps a single frame on the canvas. counter_ is incremented
// after _draw, so the first frame draws with counter_ 0. A _limit() of N gives N frames, with true
// returned for the first N-1.
bool BuiltinAnimation::step(DisplayList& canvas)
{
    canvas.remove_tag(tag());
    _draw(canvas);
    ++counter_;
    return counter_ < _limit();
}

// Returns nullptr for any key other than the five, a translated label included.
std::unique_ptr<BuiltinAnimation> make_builtin_animation(const QString& key, int width, int height,
                                                         Random& rng)
{
    const QString keys[] = {QString::fromUtf8(BUILTIN_ANIMATIONS[0]), QString::fromUtf8(BUILTIN_ANIMATIONS[1]),
                            QString::fromUtf8(BUILTIN_ANIMATIONS[2]), QString::fromUtf8(BUILTIN_ANIMATIONS[3]),
                            QString::fromUtf8(BUILTIN_ANIMATIONS[4])};
    if (key == keys[0])
        return std::make_unique<FireworksAnimation>(width, height, rng);
    if (key == keys[1])
        return std::make_unique<FlowerAnimation>(width, height, rng);
    if (key == keys[2])
        return std::make_unique<CatAnimation>(width, height, rng);
    if (key == keys[3])
        return std::make_unique<TurtleAnimation>(width, height, rng);
    if (key == keys[4])
        return std::make_unique<StarsAnimation>(width, height, rng);
    return nullptr;
}

void FireworksAnimation::_draw(DisplayList& canvas)
{
    // A new burst starts every 30 frames, frame 0 included. It starts at a random point in the
    // middle half of the width, between a fifth and a half of the height down.
    if (counter_ % 30 == 0) {
        const double cx = rng_.randint(W / 4, 3 * W / 4);
        const double cy = rng_.randint(H / 5, H / 2);
        const Color colour = pick(rng_, {"#e94560", "#53d8fb", "#4ecca3", "#f5a623", "#ff99cc", "#c084fc", "#facc15"});
        // The particles are spread evenly round a circle, each with its own speed and a life drawn
        // from 30 to 55 frames.
        const int n = rng_.randint(28, 40);
        for (int k = 0; k < n; ++k) {
            const double angle = 2 * PI * k / n;
            const double speed = rng_.uniform(2.5, 6.0);
            _fw_particles.push_back({cx, cy, std::cos(angle) * speed, std::sin(angle) * speed, colour,
                                     rng_.randint(30, 55)});
        }
    }
    // Particles are moved and aged on copies, and only the ones still alive are kept, so the list
    // shrinks as bursts fade.
    std::vector<Particle> alive;
    alive.reserve(_fw_particles.size());
    for (Particle p : _fw_particles) {
        p.x += p.vx;
        p.y += p.vy;
        // vy grows by 0.18 each frame, which bends every path toward larger y, while vx loses 3%
        // per frame.
        p.vy += 0.18;
        p.vx *= 0.97;
        p.life -= 1;
        if (p.life <= 0)
            continue;
        // The radius shrinks with the remaining life. Life 55 gives alpha 1.1 and radius 3, while
        // life 20 gives alpha 0.4 and radius trunc(1.2), which is 1. The max with 1 keeps every
        // particle at least one pixel.
        const double alpha = std::max(0.2, p.life / 50.0);
        const int r = std::max(1, trunc(3 * alpha));
        _tagged(canvas.oval({p.x - r, p.y - r}, {p.x + r, p.y + r}, p.color));
        alive.push_back(p);
    }
    _fw_particles = std::move(alive);
}

void FlowerAnimation::_draw(DisplayList& canvas)
{
    static const char* const petals[] = {"#ff6b9d", "#ffb347", "#ff6b6b", "#ffd700",
                                         "#c084fc", "#53d8fb", "#4ecca3", "#ff99cc"};
    // t reaches 1 at frame 100, and every stage holds full size after that. The stem grows over t
    // 0 to 0.5, the petals over 0.4 to 1, the centre over 0.7 to 1 and the leaves over 0.25 to
    // 0.65. They are drawn in that order, so the leaves lie on top.
    const double t = counter_ / 100.0;
    const double cx = W / 2, cy = H / 2 + 20;
    _tagged(canvas.line({{cx, cy + trunc(120 * std::min(2 * t, 1.0))}, {cx, cy}}, rgb("#4ecca3"), 4));
    if (t > 0.4) {
        const double p = std::min((t - 0.4) / 0.6, 1.0);
        const int length = trunc(70 * p);
        const int w = trunc(28 * p);
        for (int k = 0; k < 8; ++k) {
            const double a = 2 * PI * k / 8;
            const double ex = cx + std::cos(a) * length, ey = cy + std::sin(a) * length;
            // Each petal is an oval over the box spanning the centre and the petal tip, widened by
            // w/2 on every side. w/2 is integer division, so w 27 gives 13.
            _tagged(canvas.oval({std::min(cx, ex) - w / 2, std::min(cy, ey) - w / 2},
                                {std::max(cx, ex) + w / 2, std::max(cy, ey) + w / 2}, rgb(petals[k])));
        }
    }
    if (t > 0.7) {
        const int r = trunc(22 * std::min((t - 0.7) / 0.3, 1.0));
        _tagged(canvas.oval({cx - r, cy - r}, {cx + r, cy + r}, rgb("#ffee55")));
    }
    if (t > 0.25) {
        const double q = std::min((t - 0.25) / 0.4, 1.0);
        for (int side : {-1, 1})
            _tagged(canvas.oval({cx, cy + trunc(40 * q)},
                                {cx + side * trunc(35 * q) + trunc(15 * q), cy + trunc(50 * q)}, rgb("#2ecc71")));
    }
}

void CatAnimation::_draw(DisplayList& canvas)
{
    const int t = counter_;
    const double cx = W / 2, cy = H / 2;
    auto at = [&](double dx, double dy) { return Point{cx + dx, cy + dy}; };
    const Color fur = rgb("#f5c842"), fur_line = rgb("#e0a800");

    _tagged(canvas.oval(at(-55, -30), at(55, 60), fur, fur_line, 2));
    _tagged(canvas.oval(at(-45, -100), at(45, -20), fur, fur_line, 2));
    _tagged(canvas.polygon({at(-45, -80), at(-60, -120), at(-25, -90)}, fur, fur_line));
    _tagged(canvas.polygon({at(45, -80), at(60, -120), at(25, -90)}, fur, fur_line));
    _tagged(canvas.polygon({at(-43, -82), at(-56, -114), at(-28, -89)}, rgb("#ffaacc")));
    _tagged(canvas.polygon({at(43, -82), at(56, -114), at(28, -89)}, rgb("#ffaacc")));
    // The eyes are shut for 3 frames out of every 20, at t % 20 of 0, 1 and 2. Otherwise each eye
    // is a heart built from a half-disc and a triangle.
    if (t % 20 < 3) {
        _tagged(canvas.line({at(-22, -65), at(-8, -58)}, rgb("#333333"), 3));
        _tagged(canvas.line({at(8, -65), at(22, -58)}, rgb("#333333"), 3));
    } else {
        for (const Point e : {Point{-18, -65}, Point{8, -65}}) {
            _tagged(canvas.arc(at(e.x, e.y), at(e.x + 22, e.y + 16), 0, 180, ArcStyle::Pieslice, rgb("#e94560")));
            _tagged(canvas.polygon({at(e.x, e.y + 8), at(e.x + 11, e.y + 22), at(e.x + 22, e.y + 8)}, rgb("#e94560")));
        }
    }
    _tagged(canvas.oval(at(-6, -55), at(6, -47), rgb("#ff9999")));
    for (int d : {-8, -1, 6}) {
        _tagged(canvas.line({at(-45, -52 + d), at(-10, -52 + d)}, rgb("#888888"), 1));
        _tagged(canvas.line({at(10, -52 + d), at(45, -52 + d)}, rgb("#888888"), 1));
    }
    // The mouth is an outline-only arc: {} leaves the fill empty.
    _tagged(canvas.arc(at(-12, -48), at(12, -36), 200, 140, ArcStyle::Arc, {}, rgb("#cc5555"), 2));

    struct Origin {
        double ox, oy;
        int phase;
    };
    // Four hearts rise on an 80-frame cycle, each shifted by its phase so they do not rise
    // together.
    static const Origin hearts[] = {{-80, -120, 0}, {80, -130, 40}, {-40, -155, 20}, {40, -145, 60}};
    for (int i = 0; i < 4; ++i) {
        // h is the heart's age in its cycle, and the heart climbs 0.8 pixels a frame. With phase
        // 40 at t 45, h is 5 and the heart is 4 pixels above its origin.
        const int h = (t + hearts[i].phase) % 80;
        const double scale = 1 + 0.3 * std::sin(0.2 * t + i);
        const double hx = cx + hearts[i].ox + std::sin(0.05 * t + i) * 10;
        const double hy = cy + hearts[i].oy - 0.8 * h;
        // A heart is hidden at h 0 and from 75 to 79, so it vanishes before the cycle wraps.
        if (!(0 < h && h < 75))
            continue;
        const int r = trunc(14 * scale);
        // While h is below 5 the colour is drawn afresh each frame, so a heart flickers as it
        // appears.
        const Color colour = h < 5 ? pick(rng_, {"#e94560", "#ff99cc", "#ff6b9d"}) : rgb("#e94560");
        _tagged(canvas.arc({hx - r, hy - r / 2}, {hx, hy + r / 2}, 0, 180, ArcStyle::Pieslice, colour));
        _tagged(canvas.arc({hx, hy - r / 2}, {hx + r, hy + r / 2}, 0, 180, ArcStyle::Pieslice, colour));
        _tagged(canvas.polygon({{hx - r, hy}, {hx + r, hy}, {hx + r / 2, hy + r}, {hx, hy + trunc(1.3 * r)},
                                {hx - r / 2, hy + r}},
                               colour));
    }
    // The tail's tip swings up to 20 pixels either side of x 55, following sin(0.12 t).
    _tagged(canvas.line({at(55, 40), at(55 + trunc(20 * std::sin(0.12 * t)), -10)}, fur, 8));
}

void TurtleAnimation::_draw(DisplayList& canvas)
{
    const int t = counter_;
    // The body bounces up to 8 pixels with |sin(0.18 t)|. Every part is placed by at() relative to
    // the bounced centre, so the whole turtle moves together.
    const int bounce = trunc(8 * std::abs(std::sin(0.18 * t)));
    const double cx = W / 2, cy = H / 2 + 30 - bounce;
    auto at = [&](double dx, double dy) { return Point{cx + dx, cy + dy}; };
    const Color shell = rgb("#5d8a3c"), shell_line = rgb("#3d5e28");
    const Color skin = rgb("#7ab84a");

    _tagged(canvas.oval(at(-60, -35), at(60, 35), shell, shell_line, 3));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            // The plates form a 3 by 2 grid of diamonds, 30 pixels apart across and 22 apart down.
            const double px = -30 + 30 * i, py = -12 + 22 * j;
            _tagged(canvas.polygon({at(px, py - 10), at(px + 12, py), at(px, py + 10), at(px - 12, py)},
                                   rgb("#4a7030"), shell_line, 1));
        }
    _tagged(canvas.oval(at(-22, -58), at(22, -28), skin, shell, 2));
    _tagged(canvas.oval(at(-14, -52), at(-5, -43), rgb("#ffffff"), DEFAULT_OUTLINE));
    _tagged(canvas.oval(at(5, -52), at(14, -43), rgb("#ffffff"), DEFAULT_OUTLINE));
    _tagged(canvas.oval(at(-11, -50), at(-7, -46), rgb("#1a1a2e"), DEFAULT_OUTLINE));
    _tagged(canvas.oval(at(7, -50), at(11, -46), rgb("#1a1a2e"), DEFAULT_OUTLINE));
    _tagged(canvas.arc(at(-10, -40), at(10, -30), 200, 140, ArcStyle::Arc, {}, shell_line, 2));
    // While sin(0.25 t) is positive the front flippers spread wide. Otherwise they sit nearer the
    // body, and four random orange strokes are drawn near the centre, new each frame.
    if (std::sin(0.25 * t) > 0) {
        _tagged(canvas.oval(at(-90, 0), at(-55, 28), skin, shell, 2));
        _tagged(canvas.oval(at(55, 0), at(90, 28), skin, shell, 2));
    } else {
        _tagged(canvas.oval(at(-70, 0), at(-35, 28), skin, shell, 2));
        _tagged(canvas.oval(at(35, 0), at(70, 28), skin, shell, 2));
        for (int k = 0; k < 4; ++k) {
            const double ex = rng_.randint(-5, 5), ey = rng_.randint(10, 20);
            const double dx = rng_.randint(-8, 8), dy = rng_.randint(-12, -4);
            _tagged(canvas.line({at(ex, ey), at(ex + dx, ey + dy)}, rgb("#f5a623"), 2));
        }
    }
    _tagged(canvas.oval(at(-15, 30), at(15, 50), skin, shell, 2));
    _tagged(canvas.oval(at(-75, 10), at(-45, 38), skin, shell, 2));
    _tagged(canvas.oval(at(45, 10), at(75, 38), skin, shell, 2));
    static const char* const notes[] = {"♩", "♪", "♫"};
    // The three notes bob on sine waves, each one radian out of step with the next.
    for (int i = 0; i < 3; ++i)
        _tagged(canvas.text(at(-100 + 100 * i, -80 + trunc(20 * std::sin(0.1 * t + i))),
                            QString::fromUtf8(notes[i]), FontStyle{QString(), 20}, rgb("#53d8fb")));
}

void StarsAnimation::_draw(DisplayList& canvas)
{
    // A new shooting star appears every 8 frames and lives 60 frames. It starts anywhere from 50
    // pixels left of the canvas to its right edge.
    if (counter_ % 8 == 0) {
        Star s;
        s.x = rng_.randint(-50, W);
        s.y = rng_.randint(50, H - 80);
        s.vx = rng_.uniform(5, 12);
        s.vy = rng_.uniform(-2, 2);
        s.color = pick(rng_, {"#facc15", "#53d8fb", "#ff99cc", "#4ecca3", "#e94560"});
        s.len = rng_.randint(30, 80);
        s.life = 60;
        _stars_list.push_back(s);
    }
    std::vector<Star> visible;
    for (Star s : _stars_list) {
        s.x += s.vx;
        s.y += s.vy;
        s.life -= 1;
        // A star is dropped once its life runs out or once its head is 100 pixels past the right
        // edge.
        if (!(s.life > 0 && s.x < W + 100))
            continue;
        // The trail runs back len pixels in x along the star's own slope vy/vx. vx is drawn from 5
        // to 12, so the division never uses zero.
        _tagged(canvas.line({{s.x - s.len, s.y - s.vy * s.len / s.vx}, {s.x, s.y}}, s.color, 2));
        _tagged(canvas.oval({s.x - 4, s.y - 4}, {s.x + 4, s.y + 4}, rgb("#ffffff"), s.color));
        visible.push_back(s);
    }
    _stars_list = std::move(visible);
    // Five twinkles are drawn at random places each frame and are kept nowhere, so they vanish at
    // the next step.
    for (int i = 0; i < 5; ++i) {
        const double x = rng_.randint(0, W), y = rng_.randint(50, H);
        const int r = rng_.randint(1, 3);
        const Color colour = pick(rng_, {"#ffffff", "#facc15", "#53d8fb"});
        _tagged(canvas.oval({x - r, y - r}, {x + r, y + r}, colour));
    }
}

} // namespace clavora
