// BMP through stb_image (only its BMP reader is compiled in), from the whole file read when
// the picture is decoded. Plain uncompressed files are also read row by row, so that a
// thumbnail of one never holds the whole file or the whole picture.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "wic/box_reduce.h"
#include "wic/byte_source.h"
#include "wic/codec.h"
#include "wic/com_support.h"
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

// The headers stb_image reads, with their sizes.
bool known_header(std::uint32_t size) noexcept
{
    return size == 12 || size == 40 || size == 56 || size == 108 || size == 124;
}

// Uncompressed rows, or bit fields: stb_image reads nothing else (its own check takes the
// compression for a signed number, so that codes from 0x80000000 up would pass it).
bool supported_compression(std::uint32_t compression) noexcept
{
    return compression == 0 || compression == 3;
}

// stb_image reads a file cut short as zeros, and the rows of a file whose rows would begin
// within its header from the end of the file: the file must hold all its rows, from after
// its header on. `head` starts the file of `file_size` bytes and holds at least its first
// 34 bytes.
bool holds_all_rows(const std::vector<BYTE>& head, std::uint64_t file_size, UINT width, UINT height)
{
    if (file_size < 30)
        return false;
    const std::uint32_t offset = read_le(head, 10, 4);
    const std::uint32_t header = read_le(head, 14, 4);
    const std::uint32_t bits = header == 12 ? read_le(head, 24, 2) : read_le(head, 28, 2);
    if (offset < 14 + std::uint64_t(header))
        return false;
    const std::uint64_t needed = std::uint64_t(offset) + stride_for(width, bits) * height;
    return needed <= file_size;
}

// The checks made when a BMP is opened, on the first bytes of a file of `file_size` bytes
// (all of them, or enough for the header: stb_image reads it from `head` alone).
HRESULT check_header(const std::vector<BYTE>& head, std::uint64_t file_size, UINT& width_out,
                     UINT& height_out, int& channels_out)
{
    if (file_size < 26 || file_size > std::uint64_t(INT32_MAX) || head.size() < 26)
        return WINCODEC_ERR_BADHEADER;
    // Check the header's own numbers before stb_image sees them.
    const std::uint32_t header = read_le(head, 14, 4);
    if (!known_header(header) || (header != 12 && head.size() < 34))
        return WINCODEC_ERR_BADHEADER;
    const std::uint32_t bits = header == 12 ? read_le(head, 24, 2) : read_le(head, 28, 2);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return WINCODEC_ERR_BADHEADER;
    if (header != 12 && !supported_compression(read_le(head, 30, 4)))
        return WINCODEC_ERR_BADHEADER;
    std::int64_t width = 0, height = 0;
    if (header == 12) {
        width = read_le(head, 18, 2);
        height = read_le(head, 20, 2);
    } else {
        width = std::int32_t(read_le(head, 18, 4));
        height = std::int32_t(read_le(head, 22, 4));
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
    if (!stbi_info_from_memory(head.data(), int(head.size()), &w, &h, &channels) || w != width ||
        std::abs(h) != height)
        return WINCODEC_ERR_BADHEADER;
    if (!holds_all_rows(head, file_size, UINT(width), UINT(height)))
        return WINCODEC_ERR_BADIMAGE;
    width_out = UINT(width);
    height_out = UINT(height);
    channels_out = channels == 4 ? 4 : 3;
    return S_OK;
}

// The whole picture by stb_image, from the whole file read again; a file that no longer
// opens as the picture it was when it was opened has changed since.
HRESULT decode_whole(const byte_source& source, UINT width, UINT height, int channels,
                     const GUID& format, pixel_buffer& out)
{
    std::vector<BYTE> bytes;
    HRESULT hr = source.read_all(bytes);
    if (FAILED(hr))
        return hr;
    UINT w = 0, h = 0;
    int found = 0;
    hr = check_header(bytes, bytes.size(), w, h, found);
    if (FAILED(hr) || w != width || h != height || found != channels)
        return WINCODEC_ERR_BADIMAGE;
    int decoded_w = 0, decoded_h = 0;
    pixel_memory decoded(stbi_load_from_memory(bytes.data(), int(bytes.size()), &decoded_w,
                                               &decoded_h, &found, channels));
    if (!decoded)
        return WINCODEC_ERR_BADIMAGE;
    if (UINT(decoded_w) != width || UINT(decoded_h) != height)
        return WINCODEC_ERR_BADIMAGE;
    const std::size_t row_bytes = std::size_t(width) * UINT(channels);
    pixel_buffer pixels;
    if (row_bytes % 4 == 0) {
        // Rows are already padded: adopt stb's memory.
        pixels.width = width;
        pixels.height = height;
        pixels.stride = UINT(row_bytes);
        pixels.format = format;
        pixels.data = std::move(decoded);
    } else {
        pixels = allocate_pixels(width, height, format, false);
        for (UINT y = 0; y < height; ++y)
            std::memcpy(pixels.row(y), decoded.get() + y * row_bytes, row_bytes);
    }
    if (channels == 4)
        swap_red_blue(pixels);
    out = std::move(pixels);
    return S_OK;
}

GUID format_for(int channels) noexcept
{
    return channels == 4 ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppRGB;
}

class bmp_codec final : public image_codec {
public:
    bmp_codec(source_ptr bytes, UINT width, UINT height, int channels)
        : image_codec(width, height, format_for(channels), GUID_ContainerFormatBmp),
          bytes_(std::move(bytes)), channels_(channels)
    {
    }

    HRESULT decode(pixel_buffer& out) const override
    {
        return decode_whole(*bytes_, width(), height(), channels_, format(), out);
    }

private:
    source_ptr bytes_;
    int channels_;
};

struct plain_layout {
    UINT bits = 24;     // 24: B, G, R; 32: B, G, R and alpha or a byte that is not used
    bool alpha = false; // 32 bits whose fourth byte is alpha
    // stb_image reads a plain 32-bit file whose alpha is 0 everywhere as opaque.
    bool clear_means_opaque = false;
    bool top_down = false;
    std::uint32_t offset = 0; // of the first row in the file
};

constexpr std::size_t head_size = 256; // the largest header with its masks, and some
constexpr std::uint32_t red_mask = 0x00FF0000, green_mask = 0x0000FF00, blue_mask = 0x000000FF;

// Uncompressed 24 and 32-bit files, and 32-bit bit fields with the usual 8-bit masks, with
// one of the three common headers and their rows right after it; nothing else is read row
// by row. Together with check_header this leaves exactly the files that stb_image decodes
// to the same pixels.
std::optional<plain_layout> plain_layout_of(const std::vector<BYTE>& head)
{
    if (head.size() < 54 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const std::uint32_t header = read_le(head, 14, 4);
    if (header != 40 && header != 108 && header != 124)
        return std::nullopt;
    const std::uint32_t bits = read_le(head, 28, 2);
    const std::uint32_t compression = read_le(head, 30, 4);
    const bool fields = compression == 3 && bits == 32;
    if (!fields && !(compression == 0 && (bits == 24 || bits == 32)))
        return std::nullopt;
    plain_layout layout;
    layout.bits = bits;
    layout.alpha = layout.clear_means_opaque = compression == 0 && bits == 32;
    layout.top_down = std::int32_t(read_le(head, 22, 4)) < 0;
    std::uint32_t rows_at = 14 + header;
    if (fields) {
        // The masks follow a 40-byte header and are part of the larger ones.
        constexpr std::size_t masks = 54;
        if (head.size() < masks + 16)
            return std::nullopt;
        if (header == 40)
            rows_at += 12;
        if (read_le(head, masks, 4) != red_mask || read_le(head, masks + 4, 4) != green_mask ||
            read_le(head, masks + 8, 4) != blue_mask)
            return std::nullopt;
        const std::uint32_t alpha = header == 40 ? 0 : read_le(head, masks + 12, 4);
        if (alpha != 0 && alpha != 0xFF000000u)
            return std::nullopt;
        layout.alpha = alpha != 0;
    }
    // stb_image takes the rows only from right after the header.
    if (read_le(head, 10, 4) != rows_at)
        return std::nullopt;
    layout.offset = rows_at;
    return layout;
}

class streamed_bmp_codec final : public image_codec {
public:
    streamed_bmp_codec(source_ptr bytes, UINT width, UINT height, const plain_layout& layout)
        : image_codec(width, height, format_for(layout.alpha ? 4 : 3), GUID_ContainerFormatBmp),
          bytes_(std::move(bytes)), layout_(layout)
    {
    }

    HRESULT decode(pixel_buffer& out) const override
    {
        return decode_whole(*bytes_, width(), height(), layout_.alpha ? 4 : 3, format(), out);
    }

    // Like PNG: whole blocks of pixels are averaged while the rows come from the stream.
    HRESULT decode_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& out) const override
    {
        const UINT factor = box_factor_for_fit(width(), height(), fit_width, fit_height);
        if (factor == 1)
            return decode(out);
        pixel_buffer reduced = allocate_pixels((width() + factor - 1) / factor,
                                               (height() + factor - 1) / factor, format(), false);
        bool even_alpha = true;
        const HRESULT hr = reduce_rows(factor, reduced, even_alpha);
        if (FAILED(hr))
            return hr;
        // The scaler weighs colours by their alpha, which a plain block average does not:
        // the same only while alpha is the same everywhere.
        if (!even_alpha)
            return decode(out);
        reduced.reduction = factor;
        out = std::move(reduced);
        return S_OK;
    }

    bool decodes_lazily() const noexcept override { return true; }

private:
    static constexpr std::size_t chunk_bytes = std::size_t(1) << 20;

    // Averages the rows into `reduced`; stops early, with `even_alpha` false, at the first
    // alpha that differs from the others.
    HRESULT reduce_rows(UINT factor, pixel_buffer& reduced, bool& even_alpha) const
    {
        const std::size_t stride = stride_for(width(), layout_.bits);
        const UINT channels = layout_.alpha ? 4 : 3;
        // Blocks are averaged in the file's order, B, G, R (and alpha), as the format
        // wants it, or turned into R, G, B at the end.
        box_reducer reducer(width(), height(), channels, factor, reduced);
        const UINT chunk_rows = UINT(std::clamp<std::size_t>(chunk_bytes / stride, 1, height()));
        std::vector<BYTE> chunk(chunk_rows * stride);
        std::vector<BYTE> bgr(layout_.bits == 32 && !layout_.alpha ? std::size_t(width()) * 3 : 0);
        int alpha = -1; // of the first pixel, which all others must share
        for (UINT top = 0; top < height();) {
            // A bottom-up file holds the rows from the last one up: a chunk is read as it
            // lies and taken backwards.
            const UINT rows = std::min(chunk_rows, height() - top);
            const UINT first = layout_.top_down ? top : height() - top - rows;
            const HRESULT hr = bytes_->read(layout_.offset + first * std::uint64_t(stride),
                                            chunk.data(), std::size_t(rows) * stride);
            if (FAILED(hr))
                return hr;
            for (UINT i = 0; i < rows; ++i) {
                const BYTE* row =
                    chunk.data() + std::size_t(layout_.top_down ? i : rows - 1 - i) * stride;
                if (layout_.alpha) {
                    if (alpha < 0)
                        alpha = row[3];
                    for (UINT x = 0; x < width(); ++x)
                        if (row[std::size_t(x) * 4 + 3] != alpha) {
                            even_alpha = false;
                            return S_OK;
                        }
                } else if (layout_.bits == 32) {
                    for (UINT x = 0; x < width(); ++x)
                        std::memcpy(&bgr[std::size_t(x) * 3], row + std::size_t(x) * 4, 3);
                    row = bgr.data();
                }
                reducer.add_row(row);
            }
            top += rows;
        }
        if (!layout_.alpha)
            swap_red_blue(reduced);
        else if (alpha == 0 && layout_.clear_means_opaque)
            for (UINT y = 0; y < reduced.height; ++y)
                for (UINT x = 0; x < reduced.width; ++x)
                    reduced.row(y)[std::size_t(x) * 4 + 3] = 0xFF;
        return S_OK;
    }

    const source_ptr bytes_;
    const plain_layout layout_;
};

} // namespace

HRESULT open_bmp(const source_ptr& bytes, codec_ptr& out)
{
    // The header, its masks, and some: all that the checks read.
    std::vector<BYTE> head(std::size_t(std::min<std::uint64_t>(bytes->size(), head_size)));
    HRESULT hr = bytes->read(0, head.data(), head.size());
    if (FAILED(hr))
        return hr;
    UINT width = 0, height = 0;
    int channels = 0;
    hr = check_header(head, bytes->size(), width, height, channels);
    if (FAILED(hr))
        return hr;
    const std::optional<plain_layout> layout = plain_layout_of(head);
    if (layout && channels == (layout->alpha ? 4 : 3))
        out = std::make_shared<streamed_bmp_codec>(bytes, width, height, *layout);
    else
        out = std::make_shared<bmp_codec>(bytes, width, height, channels);
    return S_OK;
}

} // namespace wic
