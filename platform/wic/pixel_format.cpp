/*
 * Looks up a pixel format by GUID in a fixed table; the result points into static storage or is
 * null.
 */
#include "wic/pixel_format.h"

namespace wic {
namespace {

// bits is the whole pixel size and channels the colour channels, so 32bppBGR has 32 bits but 3
// channels.
constexpr format_desc formats[] = {
    {GUID_WICPixelFormat8bppGray, layout::gray8, 8, 1},
    {GUID_WICPixelFormat16bppBGR565, layout::bgr565, 16, 3},
    {GUID_WICPixelFormat24bppBGR, layout::bgr24, 24, 3},
    {GUID_WICPixelFormat24bppRGB, layout::rgb24, 24, 3},
    {GUID_WICPixelFormat32bppBGR, layout::bgrx32, 32, 3},
    {GUID_WICPixelFormat32bppBGRA, layout::bgra32, 32, 4},
};

} // namespace

const format_desc* find_format(REFGUID format) noexcept
{
    for (const auto& desc : formats)
        if (desc.guid == format)
            return &desc;
    return nullptr;
}

} // namespace wic
