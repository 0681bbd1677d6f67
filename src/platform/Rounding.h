#pragma once
// The one rounding helper of the program: to the nearest integer, halves to the
// even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
#include <cmath>
#include <cstdint>

inline int64_t Round(double x)
{
    return static_cast<int64_t>(std::nearbyint(x));
}

// Truncation toward zero, for the few places that ask for it explicitly.
inline int64_t Trunc(double x)
{
    return static_cast<int64_t>(std::trunc(x));
}
