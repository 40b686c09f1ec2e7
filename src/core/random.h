#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace clavora {

// Where random draws come from. Game rules, effects and animations take one by reference so a
// test can replay a run with a fixed seed or script the draws.
class Random {
public:
    virtual ~Random() = default;
    // A real number drawn uniformly from [a, b].
    virtual double uniform(double a, double b) = 0;
    // An integer drawn uniformly from a to b, both included (a <= b).
    virtual int randint(int a, int b) = 0;

    // An index into a sequence of n > 0 elements.
    std::size_t index(std::size_t n) { return static_cast<std::size_t>(randint(0, int(n) - 1)); }
    template <class T>
    const T& choice(const std::vector<T>& items) { return items[index(items.size())]; }
    // Fisher–Yates, driven by this source so a seeded run shuffles the same way every time.
    template <class T>
    void shuffle(std::vector<T>& items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[index(i)]);
    }
};

// A Mersenne twister with a given seed.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    double uniform(double a, double b) override;
    int randint(int a, int b) override;

private:
    std::mt19937_64 engine_;
};

// The program's own source, seeded once from the system at first use.
Random& system_random();

} // namespace clavora
