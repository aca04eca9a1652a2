#include "wic/resample.h"

#include <algorithm>

#include "wic/channel_math.h"
#include "wic/pixel_format.h"

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace wic {
namespace {

struct region {
    double right;  // fraction of the input width that belongs to the picture
    double bottom; // and of its height
};

bool resize(const BYTE* from, UINT from_width, UINT from_height, UINT from_stride, BYTE* to,
            UINT to_width, UINT to_height, UINT to_stride, int channels, int alpha_channel,
            region covered)
{
    return stbir_resize_region(
               from, int(from_width), int(from_height), int(from_stride), to, int(to_width),
               int(to_height), int(to_stride), STBIR_TYPE_UINT8, channels, alpha_channel, 0,
               STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM,
               STBIR_COLORSPACE_LINEAR, nullptr, 0.0, 0.0, covered.right, covered.bottom) != 0;
}

// 5-6-5 is resampled as 8-bit BGR.
pixel_buffer unpack565(const pixel_buffer& from)
{
    pixel_buffer wide =
        allocate_pixels(from.width, from.height, GUID_WICPixelFormat24bppBGR, false);
    for (UINT y = 0; y < from.height; ++y) {
        const BYTE* in = from.row(y);
        BYTE* out = wide.row(y);
        for (UINT x = 0; x < from.width; ++x, in += 2, out += 3) {
            const unsigned v = unsigned(in[0]) | (unsigned(in[1]) << 8);
            out[0] = expand5(v & 0x1F);
            out[1] = expand6((v >> 5) & 0x3F);
            out[2] = expand5(v >> 11);
        }
    }
    return wide;
}

void repack565(const pixel_buffer& from, pixel_buffer& to)
{
    for (UINT y = 0; y < from.height; ++y) {
        const BYTE* in = from.row(y);
        BYTE* out = to.row(y);
        for (UINT x = 0; x < from.width; ++x, in += 3, out += 2) {
            const unsigned v = pack565(in[0], in[1], in[2]);
            out[0] = BYTE(v);
            out[1] = BYTE(v >> 8);
        }
    }
}

} // namespace

HRESULT resample(const pixel_buffer& from, pixel_buffer& to, double covered_width,
                 double covered_height)
{
    const region covered{std::clamp(covered_width / from.width, 0.0, 1.0),
                         std::clamp(covered_height / from.height, 0.0, 1.0)};
    const format_desc* desc = find_format(from.format);
    if (!desc || !(from.format == to.format))
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (desc->kind == layout::bgr565) {
        const pixel_buffer wide = unpack565(from);
        pixel_buffer narrow =
            allocate_pixels(to.width, to.height, GUID_WICPixelFormat24bppBGR, false);
        if (!resize(wide.data.get(), wide.width, wide.height, wide.stride, narrow.data.get(),
                    narrow.width, narrow.height, narrow.stride, 3, STBIR_ALPHA_CHANNEL_NONE,
                    covered))
            return E_OUTOFMEMORY;
        repack565(narrow, to);
        return S_OK;
    }
    const int channels = int(desc->bits / 8);
    const int alpha = desc->kind == layout::bgra32 ? 3 : STBIR_ALPHA_CHANNEL_NONE;
    if (!resize(from.data.get(), from.width, from.height, from.stride, to.data.get(), to.width,
                to.height, to.stride, channels, alpha, covered))
        return E_OUTOFMEMORY;
    return S_OK;
}

} // namespace wic
