/*
 * Blends each pixel that is not fully opaque over a ground colour in place and marks it opaque.
 * LayOverGround reads the bitmap's format and locks its pixels. It then checks that the lock's
 * stride and buffer cover width by height pixels before handing the rows to LayRowsOverGround.
 * Other formats return true untouched.
 */
#include "app/picture_ground.h"

#include <cstddef>

namespace image = trovix::windows::image;

namespace {

// Straight-alpha blend of one channel: colour 255 over ground 0 at alpha 128 gives (32640 + 127) /
// 255 = 128. The largest sum, 255 * 255 + 127, fits easily in unsigned.
constexpr BYTE mix(unsigned colour, unsigned ground, unsigned alpha) noexcept
{
    // 255 is odd: no sum lies halfway between two multiples of it, so adding 127 rounds to
    // the nearest.
    return static_cast<BYTE>((colour * alpha + ground * (255 - alpha) + 127) / 255);
}

} // namespace

void LayRowsOverGround(BYTE* data, std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                       GroundColour ground) noexcept
{
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* pixel = data + std::size_t{stride} * y;
        for (std::uint32_t x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            if (alpha == 255)
                continue;
            pixel[0] = mix(pixel[0], ground.blue, alpha);
            pixel[1] = mix(pixel[1], ground.green, alpha);
            pixel[2] = mix(pixel[2], ground.red, alpha);
            pixel[3] = 255;
        }
    }
}

bool LayOverGround(image::bitmap& picture, GroundColour ground)
{
    const GUID format = picture.get_pixel_format();
    if (picture.last_error() != S_OK)
        return false;
    if (format != GUID_WICPixelFormat32bppBGRA)
        return true;
    const image::bitmap_lock lock(picture);
    // A stride below width * 4 would let one row's pixels run into the next.
    if (!lock.locked() || lock.bits_per_pixel() != 32 || lock.stride() / 4 < lock.width())
        return false;
    // The last row needs only width * 4 bytes, not a whole stride, and the sum is taken in 64 bits
    // so it cannot wrap; stride 8, width 2 and height 3 need 8 * 2 + 8 = 24 bytes.
    if (lock.height() > 0 &&
        std::uint64_t{lock.stride()} * (lock.height() - 1) + std::uint64_t{lock.width()} * 4 >
            lock.buffer_size())
        return false;
    LayRowsOverGround(lock.data(), lock.width(), lock.height(), lock.stride(), ground);
    return true;
}
