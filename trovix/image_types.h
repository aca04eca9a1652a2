#pragma once
// The records of the picture layer and the pure rules behind its operations.

#include <cstdint>

#include "wic/wincodec.h"

namespace trovix::windows::image {

// A picture's size (x = y = 0), a box to fit into, or the area of a lock.
struct rect_t {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct pixel_format_info_t {
    GUID format{};
    std::uint32_t bits_per_pixel = 0;
};

// Values above INT_MAX become INT_MAX; the platform rectangle is signed.
WICRect to_wic_rect(const rect_t& rect) noexcept;

// Palette type a converter needs for a target of that many bits per pixel.
WICBitmapPaletteType palette_type_for_bpp(const pixel_format_info_t& info) noexcept;

// Fits `box` to the aspect ratio of a picture of source_width x source_height: the side
// that limits keeps its length, the other is cut down (or a small picture enlarged) by
// truncating integer division. x and y become 0, or centre the fitted side in the box.
void fit_to_aspect(rect_t& box, std::uint32_t source_width, std::uint32_t source_height,
                   bool centre) noexcept;

// Bytes of one row under the layer's stride rule (rows padded to 4 bytes) and of a whole
// picture; false when the result does not fit 32 bits.
bool stride_for(std::uint32_t width, std::uint32_t bits_per_pixel, std::uint32_t& stride) noexcept;
bool buffer_size_for(std::uint32_t width, std::uint32_t height, std::uint32_t bits_per_pixel,
                     std::uint32_t& size) noexcept;

} // namespace trovix::windows::image
