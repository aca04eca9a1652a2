#pragma once
// The pattern library's two match calls on std::u16string, and the dated names that the
// tests and the scan benchmark filter.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pattern/DIDIDIRUVIDOZEV.h"

inline std::int32_t regex(const std::u16string& name, const std::u16string& pattern)
{
    return DIDIDIRUVIDOZEV_RegexMatch(name.c_str(), static_cast<std::int32_t>(name.size()),
                                      pattern.c_str(), static_cast<std::int32_t>(pattern.size()));
}

inline std::int32_t plain(const std::u16string& name, const std::u16string& pattern)
{
    return DIDIDIRUVIDOZEV_PlainMatch(name.c_str(), static_cast<std::int32_t>(name.size()),
                                      pattern.c_str(), static_cast<std::int32_t>(pattern.size()));
}

// Names of 12 to 16 letters, a '-' and four digits, as a camera or a user names them.
inline std::vector<std::u16string> dated_names(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(12, 16);
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::u16string name;
        for (int n = length(random); n > 0; --n)
            name += static_cast<char16_t>(u'a' + letter(random));
        name += u'-';
        for (int n = 0; n < 4; ++n)
            name += static_cast<char16_t>(u'0' + digit(random));
        names.push_back(std::move(name));
    }
    return names;
}
