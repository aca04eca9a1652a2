#pragma once
// Copying a decoded thumbnail into a row's 16-bit picture, after checking that the pixels
// are laid out the way they claim.

#include <cstdint>

#include "win32/base.h"

class TBitmap;

// What a lock on the decoded thumbnail reports.
struct ThumbnailPixels {
    const BYTE* data = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    std::uint32_t buffer_size = 0;
    std::uint32_t bits_per_pixel = 0;
    GUID format{};
};

// True when the pixels are 5-6-5 at 16 bits each and every row of `width` pixels lies, one
// stride after the other, inside the buffer.
bool ThumbnailFits(const ThumbnailPixels& pixels);

// Sizes `target` (pf16bit) to the thumbnail when its size differs and copies the rows into
// its padded scan lines. False, with `target` untouched, for pixels that do not fit.
bool CopyThumbnail(const ThumbnailPixels& pixels, TBitmap& target);
