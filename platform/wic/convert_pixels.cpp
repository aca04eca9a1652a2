/*
 * Converts one row of pixels between the layer's pixel layouts by passing each pixel through an
 * 8-bit BGRA value. read_pixel widens a source pixel to that value and write_pixel narrows it into
 * the target layout. convert_row steps through both rows by each format's bytes per pixel, and it
 * copies the bytes unchanged when both layouts are the same. No state is kept between calls.
 */
#include "wic/convert_pixels.h"

#include <cstring>

namespace wic {
namespace {

// The 5- and 6-bit channels of 16bppBGR565 widen by bit replication: 0 stays 0 and the
// top value becomes 255.
constexpr BYTE expand5(unsigned v) noexcept
{
    // Worked example: the top 5-bit value 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    return BYTE((v << 3) | (v >> 2));
}
constexpr BYTE expand6(unsigned v) noexcept
{
    return BYTE((v << 2) | (v >> 4));
}

// Rounds an 8-bit value to the nearest of `top` + 1 levels.
constexpr unsigned narrow_channel(unsigned v, unsigned top) noexcept
{
    // The + 127 makes this round to nearest instead of truncating. For top 31: 255 gives 8032 /
    // 255 = 31, and 128 gives 4095 / 255 = 16. The largest product, 255 * 63, fits easily in
    // unsigned.
    return (v * top + 127) / 255;
}

constexpr unsigned pack565(unsigned blue, unsigned green, unsigned red) noexcept
{
    // Blue goes in bits 0-4, green in 5-10 and red in 11-15. This is the same order that
    // read_pixel unpacks.
    return narrow_channel(blue, 31) | (narrow_channel(green, 63) << 5) |
           (narrow_channel(red, 31) << 11);
}

struct bgra {
    BYTE b, g, r, a;
};

bgra read_pixel(layout kind, const BYTE* p) noexcept
{
    switch (kind) {
    case layout::gray8:
        return {p[0], p[0], p[0], 0xFF};
    case layout::bgr565: {
        // The two bytes are read as a little-endian 16-bit value.
        const unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
        return {expand5(v & 0x1F), expand6((v >> 5) & 0x3F), expand5(v >> 11), 0xFF};
    }
    case layout::bgr24:
        return {p[0], p[1], p[2], 0xFF};
    case layout::rgb24:
        return {p[2], p[1], p[0], 0xFF};
    case layout::bgrx32:
        // The fourth byte is padding, so it is ignored and the pixel is reported opaque.
        return {p[0], p[1], p[2], 0xFF};
    case layout::bgra32:
        return {p[0], p[1], p[2], p[3]};
    }
    return {0, 0, 0, 0xFF};
}

void write_pixel(layout kind, const bgra& c, BYTE* p) noexcept
{
    switch (kind) {
    case layout::gray8:
        // The weights sum to 1000, and the + 500 rounds to nearest. White gives (255 * 1000 + 500)
        // / 1000 = 255.
        p[0] = BYTE((c.r * 299u + c.g * 587u + c.b * 114u + 500u) / 1000u);
        return;
    case layout::bgr565: {
        const unsigned v = pack565(c.b, c.g, c.r);
        p[0] = BYTE(v);
        p[1] = BYTE(v >> 8);
        return;
    }
    case layout::bgr24:
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        return;
    case layout::rgb24:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        return;
    case layout::bgrx32:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0xFF;
        return;
    case layout::bgra32:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        return;
    }
}

} // namespace

void convert_row(const format_desc& from, const BYTE* in, const format_desc& to, BYTE* out,
                 UINT width) noexcept
{
    // This assumes every format's bits are a whole number of bytes.
    if (from.kind == to.kind) {
        std::memcpy(out, in, std::size_t(width) * (from.bits / 8));
        return;
    }
    const std::size_t in_step = from.bits / 8;
    const std::size_t out_step = to.bits / 8;
    for (UINT x = 0; x < width; ++x, in += in_step, out += out_step)
        write_pixel(to.kind, read_pixel(from.kind, in), out);
}

} // namespace wic
