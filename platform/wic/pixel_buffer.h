#pragma once
// Pixel memory of a whole picture, rows padded to 4 bytes.

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "wic/wincodec.h"

namespace wic {

// Pixel memory is malloc'd so that a codec's own buffer can be adopted without a copy.
struct free_deleter {
    void operator()(void* memory) const noexcept { std::free(memory); }
};
using pixel_memory = std::unique_ptr<BYTE, free_deleter>;

struct pixel_buffer {
    UINT width = 0;
    UINT height = 0;
    UINT stride = 0;
    GUID format = GUID_WICPixelFormatDontCare;
    pixel_memory data;
    // A decode at reduced size: each pixel stands for reduction x reduction pixels of the
    // picture (fewer in the last column and row).
    UINT reduction = 1;

    std::size_t size() const noexcept { return std::size_t(stride) * height; }
    BYTE* row(UINT y) const noexcept { return data.get() + std::size_t(y) * stride; }
};

// Exchanges the first and third byte of every pixel of a 24 or 32-bit format (RGB and BGR,
// RGBA and BGRA).
void swap_red_blue(pixel_buffer& pixels) noexcept;

// Memory for a picture of a known format within the limits; throws std::bad_alloc.
pixel_buffer allocate_pixels(UINT width, UINT height, REFGUID format, bool zeroed);

// The area a CopyPixels or Lock call names (null: the whole picture); E_INVALIDARG when it
// does not lie inside the picture.
HRESULT resolve_area(UINT width, UINT height, const WICRect* rect, WICRect& area) noexcept;

// Checks a CopyPixels target for `area` in a format of `bits` per pixel.
HRESULT check_target(const WICRect& area, UINT bits, UINT stride, UINT buffer_size,
                     const BYTE* buffer) noexcept;

// CopyPixels from a whole picture in memory.
HRESULT copy_area(const pixel_buffer& from, const WICRect* rect, UINT stride, UINT buffer_size,
                  BYTE* buffer) noexcept;

} // namespace wic
