#pragma once
// The pixel formats the layer knows, the stride rule and the size limits.

#include <cstdint>

#include "wic/wincodec.h"

namespace wic {

enum class layout { gray8, bgr565, bgr24, rgb24, bgrx32, bgra32 };

struct format_desc {
    GUID guid;
    layout kind;
    UINT bits;
    UINT channels;
};

// Null for a format the layer does not know.
const format_desc* find_format(REFGUID format) noexcept;

// Bytes from one row to the next: rows are padded to 4 bytes.
constexpr std::uint64_t stride_for(UINT width, UINT bits) noexcept
{
    return (std::uint64_t(width) * bits + 31) / 32 * 4;
}

constexpr UINT max_side = 65535;
constexpr std::uint64_t max_pixels = std::uint64_t(1) << 28;

// WINCODEC_ERR_IMAGESIZEOUTOFRANGE for a picture larger than the limits, else S_OK.
constexpr HRESULT check_limits(UINT width, UINT height) noexcept
{
    if (width > max_side || height > max_side || std::uint64_t(width) * height > max_pixels)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    return S_OK;
}

} // namespace wic
