#pragma once

// The catch effects: what plays where a caught word's cloud was.
//
// The game loop calls draw_catch_effect() once per tick for every caught word whose effect is
// on, with the frame number t = 0, 1, ..., 46 (47 frames), then removes the word. Effects draw
// every frame complete: the loop deletes the whole `particle` layer at the start of each tick.
//
// Agreement between the game loop and the effects:
//  - `frame.key` is the word's effect key (one of the variant lists of the game); an empty or
//    unknown key plays "neige".
//  - The word no longer moves once caught, so the centre and cloud size are the same on every
//    frame.
//  - `state` starts empty at t = 0; the effect fills it with its own records on frame 0 and
//    updates them in place on later frames. Nothing else touches it.
//  - Every random draw goes through `random`, so a seeded game replays its effects exactly.
//  - Items go into `canvas` with no need for tags: the caller files every item it receives
//    under the `particle` layer.

#include "core/canvas/display_list.h"
#include "core/random.h"

#include <QString>

#include <vector>

namespace clavora {

// Frames an effect is given before its word is removed.
inline constexpr int CATCH_EFFECT_FRAMES = 47;

// What an effect knows of its word on one frame.
struct CatchEffectFrame {
    QString key;         // effect key; empty or unknown: "neige"
    int t = 0;           // frame number, 0 for the first frame
    double cx = 0;       // centre of the caught word's cloud: x + cloud_w div 2
    double cy = 0;       //                                    y + cloud_h div 2
    int cloud_w = 0;
    int cloud_h = 0;
};

// One moving part of an effect (a flake, drop, bolt, plane, bird, elf, gift, spark or heart).
// Each effect uses the fields it needs and may add its own.
struct EffectRecord {
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double size = 0;              // radius, length or scale
    double angle = 0, spin = 0;   // rotation and its speed, or a wing or arm phase
    int life = 0;                 // frames, or a length in pixels
    int w = 0, h = 0;
    Color color, color2;
    std::vector<Point> points;    // bolt segments, smoke trail
};

using EffectState = std::vector<EffectRecord>;

// Draws frame `frame.t` of the effect named by `frame.key` into `canvas`.
// Effects are not drawn yet: this dispatch point draws nothing and leaves `state` as it is.
void draw_catch_effect(DisplayList& canvas, const CatchEffectFrame& frame, EffectState& state,
                       Random& random);

} // namespace clavora
