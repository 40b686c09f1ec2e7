#pragma once

#include "core/canvas/display_list.h"
#include "core/random.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace clavora {

// The five built-in reward animations, by key; each key is also the French text of its label.
extern const std::array<const char*, 5> BUILTIN_ANIMATIONS;
// The default everywhere: what is stored when nothing is, and what anything unknown plays.
inline constexpr const char* DEFAULT_ANIMATION = "Feu d'artifice";

// One built-in animation as a sequence of steps on the overlay's canvas. Each step replaces the
// items of the animation's own tag (never anything else on the canvas) with its next frame.
class BuiltinAnimation {
public:
    virtual ~BuiltinAnimation() = default;

    // The canvas tag the animation owns.
    virtual QString tag() const = 0;
    // Time between two steps.
    virtual int period_ms() const = 0;
    // Draws the next frame; true while another step follows.
    bool step(DisplayList& canvas);
    // Steps taken so far.
    int counter() const { return counter_; }

protected:
    BuiltinAnimation(int width, int height, Random& rng) : W(width), H(height), rng_(rng) {}
    virtual void _draw(DisplayList& canvas) = 0;
    virtual int _limit() const = 0;

    Item& _tagged(Item& item)
    {
        item.tags.push_back(tag());
        return item;
    }

    const int W, H;
    Random& rng_;
    int counter_ = 0;
};

// The animation for a built-in key; nothing for any other key.
std::unique_ptr<BuiltinAnimation> make_builtin_animation(const QString& key, int width, int height,
                                                         Random& rng);

// The fireworks: bursts of particles at random points, every 30 steps.
class FireworksAnimation final : public BuiltinAnimation {
public:
    struct Particle {
        double x, y, vx, vy;
        Color color;
        int life;
    };
    FireworksAnimation(int w, int h, Random& rng) : BuiltinAnimation(w, h, rng) {}
    QString tag() const override { return QStringLiteral("particle"); }
    int period_ms() const override { return 33; }
    const std::vector<Particle>& particles() const { return _fw_particles; }

private:
    void _draw(DisplayList& canvas) override;
    int _limit() const override { return 300; }
    std::vector<Particle> _fw_particles;
};

class FlowerAnimation final : public BuiltinAnimation {
public:
    FlowerAnimation(int w, int h, Random& rng) : BuiltinAnimation(w, h, rng) {}
    QString tag() const override { return QStringLiteral("flower"); }
    int period_ms() const override { return 25; }

private:
    void _draw(DisplayList& canvas) override;
    int _limit() const override { return 101; }
};

class CatAnimation final : public BuiltinAnimation {
public:
    CatAnimation(int w, int h, Random& rng) : BuiltinAnimation(w, h, rng) {}
    QString tag() const override { return QStringLiteral("cat"); }
    int period_ms() const override { return 40; }

private:
    void _draw(DisplayList& canvas) override;
    int _limit() const override { return 250; }
};

class TurtleAnimation final : public BuiltinAnimation {
public:
    TurtleAnimation(int w, int h, Random& rng) : BuiltinAnimation(w, h, rng) {}
    QString tag() const override { return QStringLiteral("turtle"); }
    int period_ms() const override { return 40; }

private:
    void _draw(DisplayList& canvas) override;
    int _limit() const override { return 200; }
};

class StarsAnimation final : public BuiltinAnimation {
public:
    struct Star {
        double x, y, vx, vy;
        Color color;
        int len;
        int life;
    };
    StarsAnimation(int w, int h, Random& rng) : BuiltinAnimation(w, h, rng) {}
    QString tag() const override { return QStringLiteral("star"); }
    int period_ms() const override { return 33; }
    const std::vector<Star>& stars() const { return _stars_list; }

private:
    void _draw(DisplayList& canvas) override;
    int _limit() const override { return 200; }
    std::vector<Star> _stars_list;
};

} // namespace clavora
