/*
 * Geometry and size helpers for WIC pictures. They turn rect_t into WICRect, pick a fixed palette
 * from a bit depth, fit a box to a picture's aspect ratio, and work out row strides and buffer
 * sizes. Products are computed in 64 bits and then clamped, or refused, when they leave the 32-bit
 * or INT range. This lets read_bitmap check a record's sizes before it allocates.
 */
#include "trovix/image_types.h"

#include <limits>

namespace trovix::windows::image {

namespace {
constexpr std::uint32_t int_max = 2147483647u;

constexpr std::uint32_t clamp_to_int(std::uint32_t value) noexcept
{
    // WICRect holds INT, so anything larger stops at 2^31 - 1.
    return value > int_max ? int_max : value;
}

constexpr std::uint32_t narrow(std::uint64_t value) noexcept
{
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value > limit ? limit : value);
}
} // namespace

WICRect to_wic_rect(const rect_t& rect) noexcept
{
    return WICRect{static_cast<INT>(clamp_to_int(rect.x)), static_cast<INT>(clamp_to_int(rect.y)),
                   static_cast<INT>(clamp_to_int(rect.width)),
                   static_cast<INT>(clamp_to_int(rect.height))};
}

WICBitmapPaletteType palette_type_for_bpp(const pixel_format_info_t& info) noexcept
{
    switch (info.bits_per_pixel) {
    case 1:
        return WICBitmapPaletteTypeFixedBW;
    case 2:
        return WICBitmapPaletteTypeFixedGray4;
    case 4:
        return WICBitmapPaletteTypeFixedGray16;
    case 8:
        return WICBitmapPaletteTypeFixedHalftone256;
    default:
        return WICBitmapPaletteTypeCustom;
    }
}

void fit_to_aspect(rect_t& box, std::uint32_t source_width, std::uint32_t source_height,
                   bool centre) noexcept
{
    // 64-bit products: no side of up to 2^31 - 1 can overflow them.
    const auto w = std::uint64_t{box.width};
    const auto h = std::uint64_t{box.height};
    const auto sw = std::uint64_t{source_width};
    const auto sh = std::uint64_t{source_height};
    // Comparing box.width * source_height with box.height * source_width compares the two aspect
    // ratios without dividing. For a 200 by 100 box and a 400 by 400 picture, 80000 > 40000, so
    // the width becomes 100 * 400 / 400 = 100 and, when centred, x becomes 50.
    const auto cross_w = std::int64_t(clamp_to_int(box.width)) * clamp_to_int(source_height);
    const auto cross_h = std::int64_t(clamp_to_int(box.height)) * clamp_to_int(source_width);

    // The offset is reset every time, so equal ratios or no centring leave the box at 0, 0.
    box.x = 0;
    box.y = 0;
    if (cross_w > cross_h) {
        // The box is wider than the picture; sh > 0 follows from the comparison.
        const std::uint32_t fitted = narrow(h * sw / sh);
        if (centre && fitted <= box.width)
            box.x = (box.width - fitted) / 2;
        box.width = fitted;
    } else if (cross_w < cross_h) {
        const std::uint32_t fitted = narrow(w * sh / sw);
        if (centre && fitted <= box.height)
            box.y = (box.height - fitted) / 2;
        box.height = fitted;
    }
}

bool stride_for(std::uint32_t width, std::uint32_t bits_per_pixel, std::uint32_t& stride) noexcept
{
    const std::uint64_t bits = std::uint64_t{width} * bits_per_pixel;
    // Rows are padded to whole 32-bit words: 5 pixels at 1 bit is 5 bits, rounded up to 32, which
    // gives 4 bytes.
    const std::uint64_t bytes = (bits + 31) / 32 * 4;
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        return false;
    stride = static_cast<std::uint32_t>(bytes);
    return true;
}

bool buffer_size_for(std::uint32_t width, std::uint32_t height, std::uint32_t bits_per_pixel,
                     std::uint32_t& size) noexcept
{
    std::uint32_t stride = 0;
    if (!stride_for(width, bits_per_pixel, stride))
        return false;
    const std::uint64_t total = std::uint64_t{stride} * height;
    if (total > std::numeric_limits<std::uint32_t>::max())
        return false;
    size = static_cast<std::uint32_t>(total);
    return true;
}

} // namespace trovix::windows::image
