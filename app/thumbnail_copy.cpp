/*
 * Checks that a locked 16-bit 5-6-5 thumbnail's format, size, stride and buffer agree, then copies
 * it row by row into a pf16bit bitmap; CopyThumbnail relies on the limits that ThumbnailFits sets
 * for its int casts and buffer reads.
 */
#include "app/thumbnail_copy.h"

#include <climits>
#include <cstring>

#include "vcl/graphics.h"
#include "wic/wincodec.h"

bool ThumbnailFits(const ThumbnailPixels& pixels)
{
    if (pixels.data == nullptr || pixels.bits_per_pixel != 16 ||
        pixels.format != GUID_WICPixelFormat16bppBGR565)
        return false;
    // A width of at most INT_MAX / 2 keeps the width times two bytes and the int cast in range,
    // and a height of at most INT_MAX fits an int.
    if (pixels.width == 0 || pixels.height == 0 || pixels.width > INT_MAX / 2 ||
        pixels.height > INT_MAX)
        return false;
    const std::uint64_t row_bytes = std::uint64_t{pixels.width} * 2;
    if (pixels.stride < row_bytes)
        return false;
    // The last row needs only its pixel bytes, not a whole stride: width 10, stride 24, height 3
    // gives 24 * 2 + 20 = 68 bytes, all in 64 bits so nothing overflows.
    const std::uint64_t needed = std::uint64_t{pixels.stride} * (pixels.height - 1) + row_bytes;
    return needed <= pixels.buffer_size;
}

bool CopyThumbnail(const ThumbnailPixels& pixels, TBitmap& target)
{
    if (!ThumbnailFits(pixels) || target.PixelFormat != pf16bit)
        return false;
    const int width = static_cast<int>(pixels.width);
    const int height = static_cast<int>(pixels.height);
    if (target.Width != width || target.Height != height)
        target.SetSize(width, height);
    // Only the pixel bytes of each row are copied, so neither the source stride's padding nor the
    // target's scan-line padding is touched.
    const std::size_t row_bytes = std::size_t{pixels.width} * 2;
    for (int y = 0; y < height; ++y)
        std::memcpy(target.ScanLine[y], pixels.data + std::size_t{pixels.stride} * std::size_t(y),
                    row_bytes);
    return true;
}
