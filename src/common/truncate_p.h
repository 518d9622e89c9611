#ifndef EASEL_COMMON_TRUNCATE_P_H
#define EASEL_COMMON_TRUNCATE_P_H

#include <limits>

namespace Easel {

/*
 * Truncates toward zero like static_cast<int>, but defined for every double: NaN gives 0 and
 * values beyond int's range give the nearest limit. A plain cast is undefined behaviour there,
 * and sizes computed from an absurd zoom, a NaN or an infinity do reach it.
 */
constexpr int truncateToInt(double value)
{
    constexpr double firstAbove = 2147483648.0; // INT_MAX + 1
    constexpr double firstBelow = -2147483649.0; // INT_MIN - 1
    if (value != value) // NaN
        return 0;
    if (value >= firstAbove)
        return std::numeric_limits<int>::max();
    if (value <= firstBelow)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace Easel

#endif // EASEL_COMMON_TRUNCATE_P_H
