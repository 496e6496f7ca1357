// printf-style fixed-point numbers in the C locale, whatever the user's locale.
#pragma once

#include <charconv>
#include <string>

// Appends "%.<precision>f" of the value.
inline void AppendFixedText(std::string& text, double value, int precision)
{
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (ec == std::errc())
        text.append(buf, end);
    else
        text += '?';
}

// Like "%<width>.<precision>f".
inline std::string FixedText(double value, int precision, int width = 0)
{
    std::string text;
    AppendFixedText(text, value, precision);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}
