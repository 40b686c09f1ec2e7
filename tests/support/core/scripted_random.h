#pragma once

#include "core/random.h"

#include <deque>

namespace clavora::test {

// A random source whose draws a test writes down in advance. Once the script runs out,
// randint gives its upper bound (so shuffles keep their order) and uniform its lower bound.
class ScriptedRandom final : public Random {
public:
    std::deque<int> ints;
    std::deque<double> reals;
    int randint_calls = 0;

    double uniform(double a, double b) override
    {
        if (reals.empty())
            return a;
        const double v = reals.front();
        reals.pop_front();
        return v < a ? a : v > b ? b : v;
    }
    int randint(int a, int b) override
    {
        ++randint_calls;
        if (ints.empty())
            return b;
        const int v = ints.front();
        ints.pop_front();
        return v < a ? a : v > b ? b : v;
    }
};

} // namespace clavora::test
