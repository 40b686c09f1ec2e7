#include "core/random.h"

namespace clavora {

double SeededRandom::uniform(double a, double b)
{
    if (!(a < b))
        return a;
    // Draw in [0, 1) and scale ourselves: the result is the same on every standard library.
    const double unit = double(engine_() >> 11) * (1.0 / 9007199254740992.0);
    return a + (b - a) * unit;
}

int SeededRandom::randint(int a, int b)
{
    if (b <= a)
        return a;
    const std::uint64_t span = std::uint64_t(std::int64_t(b) - std::int64_t(a)) + 1;
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    do
        draw = engine_();
    while (draw >= limit);
    return int(std::int64_t(a) + std::int64_t(draw % span));
}

Random& system_random()
{
    static SeededRandom source{std::random_device{}()};
    return source;
}

} // namespace clavora
