/*
 * Draws the short animation played at a caught word's cloud, one of thirteen variants chosen by
 * the state's variant key. draw_explosion finds the key in EFFECTS and calls its drawer, using the
 * neige drawer for an unknown key; catch_effect_keys lists the same keys in table order. A drawer
 * reads state.t as the frame number and never changes it, and each call adds a fresh set of items
 * without removing any. Particle drawers fill state.particles only on a call with t 0, then move
 * and redraw those same particles on every later call. The other drawers derive everything from t
 * and the cloud centre.
 */
#include "core/cascade/catch_effect.h"

#include "core/cascade/cascade_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clavora {

namespace {

constexpr double PI = std::numbers::pi;

// Falls linearly from 1 at t 0 to 0 at t = frames and stays at 0 after that; t 7 of 28 gives 0.75.
double fade(int t, double frames)
{
    return std::max(0.0, 1.0 - t / frames);
}

// Truncates toward zero, so -2.7 becomes -2, not -3 as floor would give.
int trunc(double v)
{
    return static_cast<int>(v);
}

Color grey(int level)
{
    // Clamping before the narrowing cast makes out-of-range levels saturate instead of wrap.
    const auto v = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
    return {v, v, v};
}

Item& tagged(Item& item)
{
    // Adds PARTICLE_TAG and returns the same item, so a drawing call can be wrapped in place.
    item.tags.push_back(PARTICLE_TAG);
    return item;
}

void disc(DisplayList& out, double x, double y, double r, Color fill)
{
    tagged(out.oval({x - r, y - r}, {x + r, y + r}, fill));
}

void line(DisplayList& out, Point a, Point b, Color color, double width,
          CapStyle cap = CapStyle::Butt)
{
    tagged(out.line({a, b}, color, width, {}, cap));
}

Color pick(Random& rng, std::initializer_list<const char*> colours)
{
    // Draws one entry with rng.choice from a vector copy of the list.
    const std::vector<const char*> list(colours);
    return rgb(rng.choice(list));
}

// Velocity first, then gravity and drag, as every falling record does.
void move(EffectParticle& p, double gravity, double drag)
{
    p.x += p.vx;
    p.y += p.vy;
    p.vy += gravity;
    // Drag damps only the horizontal speed; the vertical speed gains gravity every frame with no
    // damping.
    p.vx *= drag;
}

void _explode_neige(DisplayList& out, CatchEffectState& s, Random& rng)
{
    if (s.t == 0) {
        for (int i = 0; i < 14; ++i) {
            EffectParticle p;
            p.x = s.cx();
            p.y = s.cy();
            const double dir = rng.uniform(0, 2 * PI);
            const double speed = rng.uniform(2.5, 7.0);
            p.vx = std::cos(dir) * speed;
            // The -1.5 gives every flake an upward kick at launch.
            p.vy = std::sin(dir) * speed - 1.5;
            p.size = rng.uniform(8, 18);
            p.rot = rng.uniform(0, PI / 6);
            p.rot_speed = rng.uniform(-0.04, 0.04);
            s.particles.push_back(p);
        }
    }
    const double alpha = fade(s.t, 28);
    for (EffectParticle& p : s.particles) {
        p.x += p.vx;
        p.y += p.vy;
        p.vy += 0.12;
        // Same step as move() but with a random sideways jitter before the drag, plus spin.
        p.vx += rng.uniform(-0.15, 0.15);
        p.vx *= 0.97;
        p.rot += p.rot_speed;
        // Flakes shrink to 60% of their size as alpha reaches 0 at frame 28 and are still drawn
        // after that; draw_snowflake skips any radius under 1.
        draw_snowflake(out, p.x, p.y, trunc(p.size * (0.6 + 0.4 * alpha)), alpha, p.rot);
    }
}

void _explode_pluie(DisplayList& out, CatchEffectState& s, Random& rng)
{
    if (s.t == 0) {
        for (int i = 0; i < 22; ++i) {
            EffectParticle p;
            // Drops start across the middle 80% of the cloud width, at its centre height, already
            // falling.
            p.x = s.cx() + rng.uniform(-0.4 * s.cloud_w, 0.4 * s.cloud_w);
            p.y = s.cy();
            p.vx = rng.uniform(-1.5, 1.5);
            p.vy = rng.uniform(1.0, 4.5);
            p.size = rng.randint(8, 18);
            s.particles.push_back(p);
        }
    }
    const double alpha = fade(s.t, 28);
    // The red and green level fades from 180 down to a floor of 100; alpha 0.25 gives max(100, 45)
    // = 100.
    const auto v = static_cast<std::uint8_t>(std::max(100, trunc(180 * alpha)));
    const Color colour{v, v, 255};
    for (EffectParticle& p : s.particles) {
        move(p, 0.35, 0.98);
        // Each drop is a streak leaning by half its horizontal speed, between 50% and 100% of its
        // size long depending on alpha.
        line(out, {p.x, p.y}, {p.x + 0.5 * p.vx, p.y + trunc(p.size * (0.5 + 0.5 * alpha))}, colour, 2);
    }
}

void _explode_eclair(DisplayList& out, CatchEffectState& s, Random& rng)
{
    if (s.t == 0) {
        // Four zig-zag bolts are fixed at t 0. Each starts in the middle 60% of the cloud, and its
        // n segments alternate right and left by 6 to 16 pixels while dropping total / n each, so
        // a bolt spans 50 to 90 pixels downward.
        for (int b = 0; b < 4; ++b) {
            EffectParticle p;
            double x = s.cx() + rng.uniform(-0.3 * s.cloud_w, 0.3 * s.cloud_w);
            double y = s.cy() + 0.1 * s.cloud_h;
            const double total = rng.uniform(50, 90);
            const int n = rng.randint(5, 8);
            p.points.push_back({x, y});
            for (int i = 0; i < n; ++i) {
                const double across = rng.uniform(6, 16);
                x += (i % 2 == 0) ? across : -across;
                y += total / n;
                p.points.push_back({x, y});
            }
            // life, 18 to 28 frames, is when this bolt stops being drawn, separate from the
            // overall fade.
            p.life = rng.randint(18, 28);
            s.particles.push_back(std::move(p));
        }
    }
    const double alpha = fade(s.t, 32);
    // Nothing is drawn from t 31, where fade(t, 32) drops below 0.05.
    if (alpha < 0.05)
        return;
    const bool flash = s.t < 6;
    for (const EffectParticle& p : s.particles) {
        if (s.t > p.life)
            continue;
        // The outer stroke's green channel falls from 180 to 0 over the bolt's life; t 9 of life
        // 18 gives 90.
        const double a = std::max(0.0, 1.0 - double(s.t) / p.life);
        const auto g = static_cast<std::uint8_t>(trunc(180 * a));
        // A 5-pixel outer stroke with a 1-pixel core drawn over it; the core uses a different
        // colour during the first 6 frames.
        tagged(out.line(p.points, {255, g, 0}, 5, {}, CapStyle::Round));
        tagged(out.line(p.points, rgb(flash ? "#ffffff" : "#ffee88"), 1, {}, CapStyle::Round));
    }
    if (flash)
        disc(out, s.cx(), s.cy(), trunc(30 * alpha), rgb("#ffffcc"));
}

void _explode_soleil(DisplayList& out, CatchEffectState& s, Random&)
{
    const double alpha = fade(s.t, 28);
    // The radius grows with t but is scaled by alpha, so it swells and then collapses: t 0 gives
    // 10, t 14 gives int(33.2 × 0.5) + 2 = 18, and t 28 gives 2.
    const int R = trunc((8 + 1.8 * s.t) * alpha) + 2;
    const double cx = s.cx(), cy = s.cy();
    tagged(out.oval({cx - R, cy - R}, {cx + R, cy + R}, rgb("#ffdd44"), rgb("#ff8800"), 2));
    const double inner = R + 3;
    // Twelve rays start 3 pixels outside the core, lengthen 3.5 pixels and turn 0.04 radians per
    // frame, and thin with alpha down to a width of 1.
    const double outer = inner + trunc(10 + 3.5 * s.t);
    const int width = std::max(1, trunc(3 * alpha));
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * PI * k / 12 + 0.04 * s.t;
        line(out, {cx + std::cos(a) * inner, cy + std::sin(a) * inner},
             {cx + std::cos(a) * outer, cy + std::sin(a) * outer}, rgb("#ffcc00"), width);
    }
}

void _explode_arc_en_ciel(DisplayList& out, CatchEffectState& s, Random&)
{
    static const char* const bands[] = {"#ff0000", "#ff7700", "#ffee00", "#00cc44", "#0099ff", "#7744ff"};
    const double alpha = fade(s.t, 28);
    // The outer radius grows 4.5 pixels per frame and each band sits 5 pixels inside the last.
    // Bands with a radius of 0 or less are skipped: t 0 (M 20) shows four bands, t 1 shows five,
    // and t 2 (M 29) shows all six.
    const int M = trunc(20 + 4.5 * s.t);
    const double cx = s.cx(), cy = s.cy();
    const int width = std::max(1, trunc(5 * alpha));
    for (int i = 0; i < 6; ++i) {
        const int r = M - 5 * i;
        if (r <= 0)
            continue;
        tagged(out.arc({cx - r, cy - r}, {cx + r, cy + r}, 0, 180, ArcStyle::Arc, {}, rgb(bands[i]), width));
    }
    // A disc of radius at least 2 marks each end of the bands, at ±M on the centre line.
    const int foot = std::max(2, trunc(7 * alpha));
    disc(out, cx - M, cy, foot, rgb("#ffffff"));
    disc(out, cx + M, cy, foot, rgb("#ffffff"));
}

void _explode_avion(DisplayList& out, CatchEffectState& s, Random& rng)
{
    if (s.t == 0) {
        for (int i = 0; i < 3; ++i) {
            EffectParticle p;
            p.x = s.cx();
            p.y = s.cy();
            const double heading = rng.uniform(-0.3, 0.3);
            const double speed = rng.uniform(6, 11);
            // Each plane heads left or right at random, within ±0.3 radians of level, with an
            // upward start.
            const int side = rng.randint(0, 1) == 0 ? -1 : 1;
            p.vx = std::cos(heading) * speed * side;
            p.vy = rng.uniform(-3, -1);
            s.particles.push_back(p);
        }
    }
    const double alpha = fade(s.t, 32);
    for (EffectParticle& p : s.particles) {
        // The trail records the position before moving and keeps only the newest 12 points.
        p.points.push_back({p.x, p.y});
        if (p.points.size() > 12)
            p.points.erase(p.points.begin(), p.points.end() - 12);
        p.x += p.vx;
        p.y += p.vy;
        p.vy += 0.08;
        const auto n = p.points.size();
        for (std::size_t i = 0; i + 1 < n; ++i)
            line(out, p.points[i], p.points[i + 1], grey(trunc(220 * alpha * double(i) / double(n))), 2);
        // d mirrors the body so that the nose points along the horizontal motion.
        const double d = p.vx > 0 ? 1 : -1;
        const Color body = grey(trunc(240 * alpha));
        // Body triangle with its nose 14 pixels ahead, then a wing triangle behind the centre.
        tagged(out.polygon({{p.x + 14 * d, p.y}, {p.x - 6 * d, p.y - 5}, {p.x - 6 * d, p.y + 5}}, body));
        tagged(out.polygon({{p.x, p.y - 2}, {p.x - 9 * d, p.y - 9}, {p.x - 9 * d, p.y}}, body));
    }
}

void _explode_oiseau(DisplayList& out, CatchEffectState& s, Random& rng)
{
    static const char* const colours[] = {"#4488ff", "#ff8844", "#44cc88", "#ffcc44", "#cc44ff"};
    if (s.t == 0) {
        for (int i = 0; i < 5; ++i) {
            EffectParticle p;
            p.x = s.cx();
            p.y = s.cy();
            // Headings centre on -π/2, straight up on screen, within ±0.5 radians, plus a random
            // sideways push.
            const double heading = rng.uniform(-0.5, 0.5) - PI / 2;
            const double speed = rng.uniform(3, 8);
            p.vx = std::cos(heading) * speed + rng.uniform(-2, 2);
            p.vy = std::sin(heading) * speed;
            p.phase = rng.uniform(0, PI);
            // Colours are taken in table order, one per bird, so the five birds always differ.
            p.color = rgb(colours[i]);
            s.particles.push_back(p);
        }
    }
    for (EffectParticle& p : s.particles) {
        move(p, 0.1, 0.98);
        p.phase += 0.35;
        // Wing height flaps between 3 and 13 pixels as the phase advances 0.35 per frame.
        const double h = std::abs(std::sin(p.phase)) * 10 + 3;
        const double d = p.vx >= 0 ? 1 : -1;
        const double x = p.x, y = p.y;
        tagged(out.oval({x - 5, y - 3}, {x + 5, y + 3}, p.color));
        line(out, {x - 2 * d, y}, {x - 12 * d, y - h}, p.color, 2);
        line(out, {x + 2 * d, y}, {x + 8 * d, y - 0.7 * h}, p.color, 2);
        line(out, {x - 5 * d, y + 1}, {x - 11 * d, y + 5}, p.color, 2);
    }
}

void _explode_pere_noel(DisplayList& out, CatchEffectState& s, Random&)
{
    // Frames 0 to 42 are drawn; at t 43, fade(43, 45) ≈ 0.044 is below 0.05.
    if (fade(s.t, 45) < 0.05)
        return;
    // p runs from 0 to 1 over 45 frames. The group crosses 240 pixels left to right around the
    // cloud centre and rises up to 30 pixels on a sine arch that peaks at p 0.5.
    const double p = s.t / 45.0;
    const double x = s.cx() - 120 + trunc(240 * p);
    const double y = s.cy() - 20 + trunc(std::sin(PI * p) * -30);
    // at() places every shape relative to the moving anchor (x, y).
    auto at = [&](double dx, double dy) { return Point{x + dx, y + dy}; };
    const Color white = rgb("#ffffff");
    const Color red = rgb("#cc2200");

    tagged(out.rectangle(at(10, 22), at(60, 36), rgb("#8B4513"), rgb("#5a2d0c"), 2));
    line(out, at(8, 36), at(65, 36), rgb("#888888"), 2);
    tagged(out.oval(at(20, 4), at(46, 24), red));
    tagged(out.oval(at(26, -6), at(40, 8), rgb("#ffccaa")));
    tagged(out.polygon({at(26, -6), at(40, -6), at(36, -22)}, red));
    tagged(out.rectangle(at(25, -8), at(41, -4), white));
    tagged(out.oval(at(34, -25), at(40, -19), white));
    tagged(out.arc(at(22, 4), at(44, 18), 200, 140, ArcStyle::Pieslice, white));

    const Color deer = rgb("#8B6914");
    // The deer figure sits 35 pixels left of the anchor; its last line links it to the brown
    // rectangle's left side at (10, 28).
    const double rx = -35, ry = 10;
    tagged(out.oval(at(rx - 4, ry - 4), at(rx + 4, ry + 4), deer));
    line(out, at(rx, ry - 4), at(rx - 6, ry - 14), deer, 2);
    line(out, at(rx, ry - 4), at(rx + 4, ry - 14), deer, 2);
    line(out, at(rx - 6, ry - 14), at(rx - 10, ry - 10), deer, 2);
    line(out, at(rx + 4, ry - 14), at(rx + 8, ry - 10), deer, 2);
    tagged(out.oval(at(rx - 3, ry), at(rx + 3, ry + 8), deer));
    line(out, at(rx - 3, ry + 8), at(rx - 5, ry + 16), deer, 2);
    line(out, at(rx + 3, ry + 8), at(rx + 5, ry + 16), deer, 2);
    line(out, at(rx + 4, ry), at(10, 28), deer, 1);

    for (int i = 0; i < 3; ++i) {
        // Three short streaks trail behind the group and shift 60 pixels right over the animation.
        const double sx = -80 + 30 * i + trunc(60 * p), sy = -10 + 8 * i;
        line(out, at(sx, sy), at(sx - 15, sy + 4), rgb("#ffee88"), 1);
    }
}

void _explode_lutin(DisplayList& out, CatchEffectState& s, Random& rng)
{
    if (s.t == 0) {
        for (int i = 0; i < 4; ++i) {
            EffectParticle p;
            // Four figures start within 30 pixels of the centre and are thrown upward with a
            // sideways speed of up to 5.
            p.x = s.cx() + rng.uniform(-30, 30);
            p.y = s.cy();
            p.vx = rng.uniform(-5, 5);
            p.vy = rng.uniform(-6, -2);
            p.color = pick(rng, {"#cc2200", "#228822", "#ffaa00", "#aa22cc"});
            p.phase = rng.uniform(0, PI);
            s.particles.push_back(p);
        }
    }
    for (EffectParticle& p : s.particles) {
        move(p, 0.25, 0.96);
        p.phase += 0.3;
        // Position is truncated once, so every part of a figure lines up on whole pixels.
        const int lx = trunc(p.x), ly = trunc(p.y);
        tagged(out.oval({lx - 6.0, ly + 4.0}, {lx + 6.0, ly + 18.0}, p.color));
        tagged(out.oval({lx - 7.0, ly - 8.0}, {lx + 7.0, ly + 6.0}, rgb("#ffccaa")));
        tagged(out.polygon({{lx - 7.0, ly - 6.0}, {lx + 7.0, ly - 6.0}, {lx + 2.0, ly - 22.0}}, p.color));
        tagged(out.rectangle({lx - 7.0, ly - 8.0}, {lx + 7.0, ly - 4.0}, rgb("#ffffff")));
        // Both arms end at the same height, which swings ±4 pixels around 8 pixels below the
        // anchor.
        const double ay = ly + 8 + trunc(std::sin(p.phase) * 4);
        line(out, {lx - 6.0, ly + 8.0}, {lx - 14.0, ay}, p.color, 2);
        line(out, {lx + 6.0, ly + 8.0}, {lx + 14.0, ay}, p.color, 2);
        line(out, {lx - 3.0, ly + 18.0}, {lx - 5.0, ly + 28.0}, p.color, 2);
        line(out, {lx + 3.0, ly + 18.0}, {lx + 5.0, ly + 28.0}, p.color, 2);
    }
}

void _explode_sapin(DisplayList& out, CatchEffectState& s, Random&)
{
    const double alpha = fade(s.t, 40);
    // The figure does not move; it is drawn only while fade(t, 40) is at least 0.05, roughly the
    // first 38 frames.
    if (alpha < 0.05)
        return;
    const double cx = s.cx(), cy = s.cy();
    auto at = [&](double dx, double dy) { return Point{cx + dx, cy + dy}; };

    tagged(out.rectangle(at(-4, 28), at(4, 42), rgb("#8B4513")));
    // Half-widths and base offsets of three triangles, each with its apex 12 pixels above its
    // base, drawn in table order so later ones cover earlier ones.
    static const int tiers[3][2] = {{14, 28}, {20, 18}, {26, 6}};
    for (const auto& [w, yoff] : tiers)
        tagged(out.polygon({at(0, yoff - 12), at(-w, yoff), at(w, yoff)}, rgb("#1a7a1a"), rgb("#0d4d0d"), 1));

    static const Point baubles[] = {{-10, 14}, {8, 14}, {-6, 24}, {10, 24}, {0, 32}, {-14, 24}, {14, 24}};
    static const char* const colours[] = {"#ff2222", "#ffaa00", "#2222ff", "#ff22aa", "#22ffaa"};
    for (int i = 0; i < 7; ++i) {
        // Each bauble is lit for 4 frames out of every 8, offset by 3 frames per bauble; bauble 1
        // is lit at t 0 and again at t 5 through 8.
        if ((s.t + 3 * i) % 8 >= 4)
            continue;
        const Point c = at(baubles[i].x, baubles[i].y);
        // colours[i % 5] cycles, so baubles 5 and 6 reuse the first two colours.
        tagged(out.oval({c.x - 4, c.y - 4}, {c.x + 4, c.y + 4}, rgb(colours[i % 5]), rgb("#ffffff"), 1));
    }

    const double b = 0.5 + 0.5 * std::sin(0.4 * s.t);
    // Star brightness pulses with sin(0.4t) and fades with alpha; only the red and green channels
    // carry it.
    const auto v = static_cast<std::uint8_t>(std::clamp(trunc(255 * b * alpha), 0, 255));
    const Point star = at(0, -4);
    for (int k = 0; k < 5; ++k) {
        // Five strokes run from a point 12 pixels out to one 5 pixels out, turned π/5 further. y
        // is subtracted, so angles turn counter-clockwise on screen starting at the top.
        const double a = PI / 2 + 2 * PI * k / 5;
        const double a2 = a + PI / 5;
        line(out, {star.x + std::cos(a) * 12, star.y - std::sin(a) * 12},
             {star.x + std::cos(a2) * 5, star.y - std::sin(a2) * 5}, {v, v, 0}, 2);
    }
}

void _explode_cadeau(DisplayList& out, CatchEffectState& s, Random& rng)
{
    static const char* const colours[] = {"#cc2200", "#228822", "#0044cc", "#cc8800", "#aa22cc"};
    if (s.t == 0) {
        for (int i = 0; i < 5; ++i) {
            EffectParticle p;
            p.x = s.cx() + rng.uniform(-20, 20);
            p.y = s.cy() + rng.uniform(-10, 10);
            p.vx = rng.uniform(-6, 6);
            p.vy = rng.uniform(-7, -2);
            p.color = rgb(colours[i]);
            p.w = rng.randint(14, 24);
            p.h = rng.randint(12, 20);
            // Size and a random second colour, for the cross lines and centre disc, are fixed at
            // spawn.
            p.color2 = pick(rng, {"#ffee00", "#ffffff", "#ffaacc"});
            s.particles.push_back(p);
        }
    }
    for (EffectParticle& p : s.particles) {
        move(p, 0.28, 0.97);
        const double gx = trunc(p.x), gy = trunc(p.y);
        // Integer halves drop a pixel on odd sizes; w 15 gives hw 7.
        const int hw = p.w / 2, hh = p.h / 2;
        tagged(out.rectangle({gx - hw, gy - hh}, {gx + hw, gy + hh}, p.color, rgb("#ffffff"), 1));
        line(out, {gx, gy - hh}, {gx, gy + hh}, p.color2, 2);
        line(out, {gx - hw, gy}, {gx + hw, gy}, p.color2, 2);
        disc(out, gx, gy, 4, p.color2);
    }
}

void _explode_feu_artifice(DisplayList& out, CatchEffectState& s, Random& rng)
{
    if (s.t == 0) {
        for (int i = 0; i < 30; ++i) {
            EffectParticle p;
            p.x = s.cx();
            p.y = s.cy();
            const double dir = rng.uniform(0, 2 * PI);
            // Thirty sparks fly in random directions at 3 to 9 pixels per frame, with no upward
            // bias.
            const double speed = rng.uniform(3, 9);
            p.vx = std::cos(dir) * speed;
            p.vy = std::sin(dir) * speed;
            p.color = pick(rng, {"#ff4444", "#ffaa00", "#44ff44", "#4488ff", "#ff44ff", "#44ffff", "#ffff44"});
            p.size = rng.randint(2, 5);
            s.particles.push_back(p);
        }
    }
    const double alpha = fade(s.t, 36);
    for (EffectParticle& p : s.particles) {
        move(p, 0.2, 0.96);
        // The radius shrinks with alpha but never below 1, so sparks stay visible and keep moving
        // after frame 36.
        disc(out, p.x, p.y, std::max(1, trunc(p.size * alpha)), p.color);
    }
}

void _explode_coeur(DisplayList& out, CatchEffectState& s, Random& rng)
{
    if (s.t == 0) {
        for (int i = 0; i < 12; ++i) {
            EffectParticle p;
            p.x = s.cx();
            p.y = s.cy();
            const double dir = rng.uniform(0, 2 * PI);
            const double speed = rng.uniform(2, 7);
            p.vx = std::cos(dir) * speed;
            // The -1 lifts the hearts slightly at launch.
            p.vy = std::sin(dir) * speed - 1;
            p.color = pick(rng, {"#ff2266", "#ff66aa", "#ff88cc", "#ffaadd", "#ee1144"});
            p.size = rng.uniform(0.7, 1.6);
            s.particles.push_back(p);
        }
    }
    const double alpha = fade(s.t, 38);
    for (EffectParticle& p : s.particles) {
        move(p, 0.14, 0.97);
        const double scale = p.size * alpha;
        // Skips a heart once its scale falls under 0.1: one of size 0.7 disappears from t 33, and
        // one of size 1.6 from t 36.
        if (scale < 0.1)
            continue;
        // A heart of radius r is two pie slices side by side, then a triangle down to 1.6 r below
        // the centre.
        const int r = std::max(1, trunc(10 * scale));
        const double x = p.x, y = p.y;
        tagged(out.arc({x - r, y - r}, {x, y + r / 2}, 0, 180, ArcStyle::Pieslice, p.color));
        tagged(out.arc({x, y - r}, {x + r, y + r / 2}, 0, 180, ArcStyle::Pieslice, p.color));
        tagged(out.polygon({{x - r, y + r / 4}, {x + r, y + r / 4}, {x, y + trunc(1.6 * r)}}, p.color));
    }
}

using EffectFn = void (*)(DisplayList&, CatchEffectState&, Random&);

// Pairs a variant key with its drawer; the order of EFFECTS is the order catch_effect_keys
// reports.
struct EffectEntry {
    const char* key;
    EffectFn draw;
};

const EffectEntry EFFECTS[] = {
    {"neige", _explode_neige},           {"pluie", _explode_pluie},
    {"eclair", _explode_eclair},         {"soleil", _explode_soleil},
    {"arc_en_ciel", _explode_arc_en_ciel}, {"avion", _explode_avion},
    {"oiseau", _explode_oiseau},         {"pere_noel", _explode_pere_noel},
    {"lutin", _explode_lutin},           {"sapin", _explode_sapin},
    {"cadeau", _explode_cadeau},         {"feu_artifice", _explode_feu_artifice},
    {"coeur", _explode_coeur},
};

} // namespace

const QStringList& catch_effect_keys()
{
    // Built once, on the first call, from EFFECTS.
    static const QStringList keys = [] {
        QStringList out;
        for (const EffectEntry& e : EFFECTS)
            out << QString::fromLatin1(e.key);
        return out;
    }();
    return keys;
}

void draw_explosion(DisplayList& out, CatchEffectState& state, Random& rng)
{
    // Compares the variant with each key in table order and runs the first drawer that matches.
    for (const EffectEntry& e : EFFECTS) {
        if (state.variant == QLatin1String(e.key)) {
            e.draw(out, state, rng);
            return;
        }
    }
    // A variant that matches no key gets the neige drawer.
    _explode_neige(out, state, rng);
}

} // namespace clavora
