#include "memory/Priority.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

double PositionPriority(int position, int size)
{
    if (size < 2)
        return 0;
    return double(position - 1) / (size - 1) * 100;
}

int PriorityToPositionIn(double percent, int size)
{
    if (size < 2)
        return 1;
    const double p = std::clamp(percent, 0.0, 100.0);
    return static_cast<int>(std::clamp<int64_t>(Round(p / 100 * (size - 1)) + 1, 1, size));
}

int PriorityInsertPosition(double percent, int sizeWithout)
{
    const double p = std::clamp(percent, 0.0, 100.0);
    return static_cast<int>(Round(p / 100 * std::max(sizeWithout, 0)) + 1);
}

int PriorityToCategory(double priority)
{
    if (priority < 0.0001)
        return 1;
    return static_cast<int>(std::clamp<int64_t>(Round(std::pow(priority / 100, 0.25) * 20), 1, 20));
}

double GradePriorityChange(int grade)
{
    switch (grade) {
    case 3:
        return 0.05;
    case 4:
        return 0.15;
    case 5:
        return 0.30;
    default:
        return 0;
    }
}

double ModifiedPriority(double priority, int position, int size, int oldInterval, int newInterval, bool automatic)
{
    double p = priority;
    const int oldI = oldInterval == 0 ? 1 : oldInterval;
    if (oldI == newInterval || size < 2)
        return std::clamp(p, 0.0, 100.0);
    const bool shorter = newInterval < oldI;
    const double ratio = double(std::min(oldI, newInterval)) / std::max(oldI, newInterval);
    double h = (1 - ratio) * 80;
    if (automatic)
        h /= 3;
    const double factor = (100 - h) / 100;
    p = shorter ? p * factor : p / factor;
    p = std::clamp(p, 0.0, 100.0);
    if (PriorityToPositionIn(p, size) == position) {
        const int moved = shorter ? std::max(1, position - 1) : std::min(size, position + 1);
        p = PositionPriority(moved, size);
    }
    return p;
}
