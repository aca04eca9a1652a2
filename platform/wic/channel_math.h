#pragma once
// Conversions between 8-bit channels and the 5- and 6-bit channels of 16bppBGR565.

#include "win32/base.h"

namespace wic {

// Bit replication: 0 stays 0 and the top value becomes 255.
constexpr BYTE expand5(unsigned v) noexcept
{
    return BYTE((v << 3) | (v >> 2));
}
constexpr BYTE expand6(unsigned v) noexcept
{
    return BYTE((v << 2) | (v >> 4));
}

// Rounds an 8-bit value to the nearest of `top` + 1 levels.
constexpr unsigned narrow_channel(unsigned v, unsigned top) noexcept
{
    return (v * top + 127) / 255;
}

constexpr unsigned pack565(unsigned blue, unsigned green, unsigned red) noexcept
{
    return narrow_channel(blue, 31) | (narrow_channel(green, 63) << 5) |
           (narrow_channel(red, 31) << 11);
}

} // namespace wic
