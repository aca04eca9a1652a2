// BMP through stb_image (only its BMP reader is compiled in).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "wic/codec.h"
#include "wic/pixel_format.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#include <stb/stb_image.h>

namespace wic {
namespace {

std::uint32_t read_le(const std::vector<BYTE>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + std::size_t(i)];
    return value;
}

// stb_image reads a file cut short as zeros; an uncompressed file must hold all its rows.
bool holds_all_rows(const std::vector<BYTE>& bytes, UINT width, UINT height)
{
    if (bytes.size() < 30)
        return false;
    const std::uint32_t offset = read_le(bytes, 10, 4);
    const std::uint32_t header = read_le(bytes, 14, 4);
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (header == 12) {
        bits = read_le(bytes, 24, 2);
    } else {
        if (bytes.size() < 34)
            return false;
        bits = read_le(bytes, 28, 2);
        compression = read_le(bytes, 30, 4);
    }
    if (compression != 0 && compression != 3 && compression != 6)
        return true; // run-length data has no fixed size; the reader checks it
    const std::uint64_t needed = std::uint64_t(offset) + stride_for(width, bits) * height;
    return needed <= bytes.size();
}

class bmp_codec final : public image_codec {
public:
    bmp_codec(file_bytes bytes, UINT width, UINT height, int channels)
        : image_codec(width, height,
                      channels == 4 ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppRGB,
                      GUID_ContainerFormatBmp),
          bytes_(std::move(bytes)), channels_(channels)
    {
    }

    HRESULT decode(pixel_buffer& out) const override
    {
        int w = 0, h = 0, found = 0;
        pixel_memory decoded(
            stbi_load_from_memory(bytes_->data(), int(bytes_->size()), &w, &h, &found, channels_));
        if (!decoded)
            return WINCODEC_ERR_BADIMAGE;
        if (UINT(w) != width() || UINT(h) != height())
            return WINCODEC_ERR_BADIMAGE;
        const std::size_t row_bytes = std::size_t(width()) * UINT(channels_);
        pixel_buffer pixels;
        if (row_bytes % 4 == 0) {
            // Rows are already padded: adopt stb's memory.
            pixels.width = width();
            pixels.height = height();
            pixels.stride = UINT(row_bytes);
            pixels.format = format();
            pixels.data = std::move(decoded);
        } else {
            pixels = allocate_pixels(width(), height(), format(), false);
            for (UINT y = 0; y < height(); ++y)
                std::memcpy(pixels.row(y), decoded.get() + y * row_bytes, row_bytes);
        }
        if (channels_ == 4)
            swap_red_blue(pixels);
        out = std::move(pixels);
        return S_OK;
    }

private:
    file_bytes bytes_;
    int channels_;
};

} // namespace

HRESULT open_bmp(const file_bytes& bytes, codec_ptr& out)
{
    if (bytes->size() < 26 || bytes->size() > std::size_t(INT32_MAX))
        return WINCODEC_ERR_BADHEADER;
    // Check the limits on the header's own numbers before stb_image sees them.
    const std::uint32_t header = read_le(*bytes, 14, 4);
    std::int64_t width = 0, height = 0;
    if (header == 12) {
        width = read_le(*bytes, 18, 2);
        height = read_le(*bytes, 20, 2);
    } else {
        width = std::int32_t(read_le(*bytes, 18, 4));
        height = std::int32_t(read_le(*bytes, 22, 4));
    }
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0)
        return WINCODEC_ERR_BADHEADER;
    if (width > max_side || height > max_side)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    HRESULT hr = check_limits(UINT(width), UINT(height));
    if (FAILED(hr))
        return hr;
    int w = 0, h = 0, channels = 0;
    // stb_image reports a top-down picture's height as negative here.
    if (!stbi_info_from_memory(bytes->data(), int(bytes->size()), &w, &h, &channels) ||
        w != width || std::abs(h) != height)
        return WINCODEC_ERR_BADHEADER;
    if (!holds_all_rows(*bytes, UINT(width), UINT(height)))
        return WINCODEC_ERR_BADIMAGE;
    out = std::make_shared<bmp_codec>(bytes, UINT(width), UINT(height), channels == 4 ? 4 : 3);
    return S_OK;
}

} // namespace wic
