/*
 * Resamples a whole picture into an already sized picture of the same format, using
 * stb_image_resize's Catmull-Rom filter with clamped edges. Formats of 1, 3 or 4 bytes per pixel
 * are resized directly. BGR565 is widened to 24bppBGR, resized, and narrowed back, which costs two
 * temporary pictures.
 */
#include "wic/resample.h"

#include <algorithm>

#include "wic/convert_pixels.h"
#include "wic/pixel_format.h"

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace wic {
namespace {

struct region {
    // Passed as the right and bottom ends of the sampled source region, in the 0 to 1 range, so a
    // reduced picture whose last column and row are only partly filled is sampled only up to the
    // picture's edge.
    double right;  // fraction of the input width that belongs to the picture
    double bottom; // and of its height
};

bool resize(const BYTE* from, UINT from_width, UINT from_height, UINT from_stride, BYTE* to,
            UINT to_width, UINT to_height, UINT to_stride, int channels, int alpha_channel,
            region covered)
{
    // stb returns zero on failure; resample reports that as E_OUTOFMEMORY.
    return stbir_resize_region(
               from, int(from_width), int(from_height), int(from_stride), to, int(to_width),
               int(to_height), int(to_stride), STBIR_TYPE_UINT8, channels, alpha_channel, 0,
               STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM,
               STBIR_COLORSPACE_LINEAR, nullptr, 0.0, 0.0, covered.right, covered.bottom) != 0;
}

// 5-6-5 is resampled as 8-bit BGR.
void convert_picture(const pixel_buffer& from, pixel_buffer& to) noexcept
{
    // The pointers are dereferenced without a check; resample calls this only with bgr565 and
    // 24bppBGR, both in the format table.
    const format_desc& in = *find_format(from.format);
    const format_desc& out = *find_format(to.format);
    for (UINT y = 0; y < from.height; ++y)
        convert_row(in, from.row(y), out, to.row(y), from.width);
}

} // namespace

HRESULT resample(const pixel_buffer& from, pixel_buffer& to, double covered_width,
                 double covered_height)
{
    // A 1001-wide picture reduced by 4 is 251 pixels wide with covered_width 250.25, so right =
    // 250.25 / 251, about 0.997.
    const region covered{std::clamp(covered_width / from.width, 0.0, 1.0),
                         std::clamp(covered_height / from.height, 0.0, 1.0)};
    const format_desc* desc = find_format(from.format);
    if (!desc || !(from.format == to.format))
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (desc->kind == layout::bgr565) {
        pixel_buffer wide =
            allocate_pixels(from.width, from.height, GUID_WICPixelFormat24bppBGR, false);
        convert_picture(from, wide);
        pixel_buffer narrow =
            allocate_pixels(to.width, to.height, GUID_WICPixelFormat24bppBGR, false);
        if (!resize(wide.data.get(), wide.width, wide.height, wide.stride, narrow.data.get(),
                    narrow.width, narrow.height, narrow.stride, 3, STBIR_ALPHA_CHANNEL_NONE,
                    covered))
            return E_OUTOFMEMORY;
        convert_picture(narrow, to);
        return S_OK;
    }
    const int channels = int(desc->bits / 8);
    // Only BGRA names channel 3 as alpha to stb; the fourth byte of 32bppBGR is resampled as an
    // ordinary channel.
    const int alpha = desc->kind == layout::bgra32 ? 3 : STBIR_ALPHA_CHANNEL_NONE;
    if (!resize(from.data.get(), from.width, from.height, from.stride, to.data.get(), to.width,
                to.height, to.stride, channels, alpha, covered))
        return E_OUTOFMEMORY;
    return S_OK;
}

} // namespace wic
