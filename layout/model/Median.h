#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The middle value of a sample; with an even count there are two middles, and a measure says
// which it takes, since thresholds tuned on one are not the other's. An empty sample gives T{}.
template <typename T>
T UpperMedian(std::vector<T> values)
{
    if (values.empty()) return T{};
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

template <typename T>
T LowerMedian(std::vector<T> values)
{
    if (values.empty()) return T{};
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
