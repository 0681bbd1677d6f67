/*
 * Keeps one generator and one optional test source as function-local statics, created on first use
 * and shared by the functions below.
 */
#include "core/numeric/RandomNumbers.h"

#include <random>

namespace {

std::mt19937 &generator()
{
    static std::mt19937 g{std::random_device{}()};
    return g;
}

std::function<double()> &testSource()
{
    static std::function<double()> source;
    return source;
}

} // namespace

void RandSeed(uint32_t seed)
{
    generator().seed(seed);
}

double Random()
{
    // Only Random consults the test source; RandomInt keeps drawing from the generator, so a test
    // fixes its results through RandSeed.
    if (const auto &source = testSource())
        return source();
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator());
}

int RandomInt(int n)
{
    if (n < 1)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}

void SetRandomForTesting(std::function<double()> source)
{
    testSource() = std::move(source);
}
