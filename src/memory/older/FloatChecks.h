#pragma once
// Floating-point faults of the older algorithm's arithmetic raised as errors
// (floating-point traps stay off): each step's handler reports them and gives
// the step's neutral result.
#include "platform/Exceptions.h"

#include <cmath>

// x itself; ERangeError when it is not a finite number.
inline double CheckedFinite(double x)
{
    if (!std::isfinite(x))
        throw ERangeError(QStringLiteral("Invalid floating point operation"));
    return x;
}

// a / b; ERangeError when b is 0 or the quotient is not finite.
inline double CheckedDivide(double a, double b)
{
    if (b == 0)
        throw ERangeError(QStringLiteral("Floating point division by zero"));
    return CheckedFinite(a / b);
}

// ln x; ERangeError when x is not a positive finite number.
inline double CheckedLn(double x)
{
    if (!(x > 0))
        throw ERangeError(QStringLiteral("Invalid floating point operation"));
    return std::log(CheckedFinite(x));
}
