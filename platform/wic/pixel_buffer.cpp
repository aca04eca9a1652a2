/*
 * Allocates whole pictures in pixel_buffer memory, swaps channel order in place, and serves
 * CopyPixels requests from a picture in memory. allocate_pixels takes its row stride from
 * stride_for and the format table. copy_area checks the request with resolve_area and then
 * check_target, so nothing is written to the caller's buffer until both checks pass. It then
 * copies row by row.
 */
#include "wic/pixel_buffer.h"

#include <cstring>
#include <new>
#include <utility>

#include "wic/pixel_format.h"

namespace wic {

pixel_buffer allocate_pixels(UINT width, UINT height, REFGUID format, bool zeroed)
{
    // An unknown format or a picture beyond check_limits throws std::bad_alloc, the same exception
    // as a failed allocation.
    const format_desc* desc = find_format(format);
    if (!desc || FAILED(check_limits(width, height)))
        throw std::bad_alloc();
    pixel_buffer buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.stride = static_cast<UINT>(stride_for(width, desc->bits));
    buffer.format = format;
    // A picture with a zero side still gets one byte, so data is non-null and copy_area does not
    // take it for a missing picture; calloc or malloc of zero bytes could return null.
    const std::size_t size = buffer.size() ? buffer.size() : 1;
    void* memory = zeroed ? std::calloc(size, 1) : std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    buffer.data.reset(static_cast<BYTE*>(memory));
    return buffer;
}

void swap_red_blue(pixel_buffer& pixels) noexcept
{
    const format_desc* desc = find_format(pixels.format);
    // Only pixels of 3 or more whole bytes are touched; gray8 (1 byte), bgr565 (2 bytes) and an
    // unknown format return unchanged.
    const UINT step = desc ? desc->bits / 8 : 0;
    if (step < 3)
        return;
    for (UINT y = 0; y < pixels.height; ++y) {
        BYTE* p = pixels.row(y);
        for (UINT x = 0; x < pixels.width; ++x, p += step)
            std::swap(p[0], p[2]);
    }
}

HRESULT resolve_area(UINT width, UINT height, const WICRect* rect, WICRect& area) noexcept
{
    if (!rect) {
        area = {0, 0, INT(width), INT(height)};
        return S_OK;
    }
    if (rect->X < 0 || rect->Y < 0 || rect->Width < 0 || rect->Height < 0)
        return E_INVALIDARG;
    // The sums are taken in 64 bits so that X + Width cannot overflow INT; X = 10 and Width = 100
    // in a 100-wide picture give 110 > 100, which is E_INVALIDARG.
    if (std::int64_t(rect->X) + rect->Width > std::int64_t(width) ||
        std::int64_t(rect->Y) + rect->Height > std::int64_t(height))
        return E_INVALIDARG;
    area = *rect;
    return S_OK;
}

HRESULT check_target(const WICRect& area, UINT bits, UINT stride, UINT buffer_size,
                     const BYTE* buffer) noexcept
{
    // An empty area needs no memory, so it passes even with a null buffer.
    if (area.Width == 0 || area.Height == 0)
        return S_OK;
    if (!buffer)
        return E_INVALIDARG;
    const std::uint64_t row_bytes = (std::uint64_t(area.Width) * bits + 7) / 8;
    if (stride < row_bytes)
        return E_INVALIDARG;
    // The last row needs only row_bytes, not a whole stride: 10 rows of 3 bytes at stride 4 need 4
    // * 9 + 3 = 39 bytes. Height is at least 1 here, so Height - 1 cannot wrap.
    if (std::uint64_t(stride) * (area.Height - 1) + row_bytes > buffer_size)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    return S_OK;
}

HRESULT copy_area(const pixel_buffer& from, const WICRect* rect, UINT stride, UINT buffer_size,
                  BYTE* buffer) noexcept
{
    const format_desc* desc = find_format(from.format);
    if (!desc || !from.data)
        return WINCODEC_ERR_WRONGSTATE;
    WICRect area;
    HRESULT hr = resolve_area(from.width, from.height, rect, area);
    if (SUCCEEDED(hr))
        hr = check_target(area, desc->bits, stride, buffer_size, buffer);
    if (FAILED(hr) || area.Width == 0 || area.Height == 0)
        return hr;
    const std::size_t pixel_bytes = desc->bits / 8;
    // Only the area's bytes of each row are copied; the source offset skips area.X pixels, and
    // target rows lie stride bytes apart.
    const std::size_t row_bytes = std::size_t(area.Width) * pixel_bytes;
    for (INT y = 0; y < area.Height; ++y)
        std::memcpy(buffer + std::size_t(y) * stride,
                    from.row(UINT(area.Y + y)) + std::size_t(area.X) * pixel_bytes, row_bytes);
    return S_OK;
}

} // namespace wic
