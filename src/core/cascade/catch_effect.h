#pragma once

#include "core/canvas/display_list.h"
#include "core/random.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace clavora {

// One record of a catch effect: a flake, a drop, a bolt, a plane... Each effect uses the fields
// it needs and leaves the others alone.
struct EffectParticle {
    double x = 0, y = 0, vx = 0, vy = 0;
    double size = 0;        // flake radius, drop length, spark radius, heart scale
    double rot = 0, rot_speed = 0;
    double phase = 0;       // wing or arm phase
    int life = 0;           // a bolt's own life in frames
    int w = 0, h = 0;       // a gift's box
    Color color, color2;    // main colour; a gift's ribbon
    std::vector<Point> points;  // a bolt's path, a plane's trail
};

// What an effect needs of the caught word: its cloud box, the frame to draw and its records.
struct CatchEffectState {
    QString variant;  // effect key; empty or unknown plays the snow
    int t = 0;        // frame number, 0 for the first frame
    double x = 0, y = 0;
    int cloud_w = 0, cloud_h = 0;
    std::vector<EffectParticle> particles;

    double cx() const { return x + cloud_w / 2; }
    double cy() const { return y + cloud_h / 2; }
};

// Every item an effect draws carries this tag.
inline const QString PARTICLE_TAG = QStringLiteral("particle");

// The thirteen effect keys.
const QStringList& catch_effect_keys();

// Draws frame `state.t` of the word's effect into `out` (tag "particle"), creating its records on
// frame 0 and moving them on every frame. The caller advances `state.t` afterwards.
void draw_explosion(DisplayList& out, CatchEffectState& state, Random& rng);

// Frames an effect is given before its word is removed.
inline constexpr int CATCH_EFFECT_FRAMES = 47;

} // namespace clavora
