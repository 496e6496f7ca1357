// printf-style fixed-point numbers in the C locale, whatever the user's locale.
#pragma once

#include <charconv>
#include <string>

// Like "%<width>.<precision>f".
inline std::string FixedText(double value, int precision, int width = 0)
{
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("?");
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}
