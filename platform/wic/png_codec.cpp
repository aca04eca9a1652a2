// PNG through libspng, read from the file's stream as the rows are decoded, with limits on
// the ancillary chunks it keeps.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include <spng.h>

#include "wic/box_reduce.h"
#include "wic/byte_source.h"
#include "wic/codec.h"
#include "wic/pixel_format.h"

namespace wic {
namespace {

struct spng_closer {
    void operator()(spng_ctx* ctx) const noexcept { spng_ctx_free(ctx); }
};
using spng_handle = std::unique_ptr<spng_ctx, spng_closer>;

constexpr std::size_t chunk_limit = std::size_t(1) << 24;
constexpr std::size_t chunk_cache_limit = std::size_t(1) << 26;

HRESULT from_spng(int error) noexcept
{
    if (error == SPNG_EMEM)
        return E_OUTOFMEMORY;
    return WINCODEC_ERR_BADIMAGE;
}

// Feeds libspng from the file; remembers why a read failed.
struct png_reader {
    explicit png_reader(const byte_source& bytes) : bytes(bytes), buffered(bytes) {}

    const byte_source& bytes;
    buffered_reader buffered;
    std::uint64_t position = 0;
    HRESULT failure = S_OK;
};

int read_png(spng_ctx*, void* user, void* target, std::size_t length) noexcept
{
    auto& reader = *static_cast<png_reader*>(user);
    if (length > reader.bytes.size() - reader.position)
        return SPNG_IO_EOF;
    const HRESULT hr = reader.buffered.read(reader.position, static_cast<BYTE*>(target), length);
    if (FAILED(hr)) {
        reader.failure = hr;
        return SPNG_IO_ERROR;
    }
    reader.position += length;
    return 0;
}

spng_handle open_context(png_reader& reader)
{
    spng_handle ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    if (!ctx)
        return ctx;
    if (spng_set_png_stream(ctx.get(), read_png, &reader) != 0 ||
        spng_set_chunk_limits(ctx.get(), chunk_limit, chunk_cache_limit) != 0)
        ctx.reset();
    return ctx;
}

// What the picture decodes to: spng's output format and ours.
struct png_target {
    int spng_format;
    GUID format;
    UINT bytes_per_pixel;
    bool swap_red_blue;
};

png_target choose_target(const spng_ihdr& ihdr, bool has_trns)
{
    const bool alpha = has_trns || ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (alpha)
        return {SPNG_FMT_RGBA8, GUID_WICPixelFormat32bppBGRA, 4, true};
    // 8-bit grey and RGB rows are taken as the file holds them, without a conversion pass.
    if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth == 8)
        return {SPNG_FMT_PNG, GUID_WICPixelFormat8bppGray, 1, false};
    if (ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && ihdr.bit_depth == 8)
        return {SPNG_FMT_PNG, GUID_WICPixelFormat24bppRGB, 3, false};
    if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth < 8)
        return {SPNG_FMT_G8, GUID_WICPixelFormat8bppGray, 1, false};
    if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED)
        return {SPNG_FMT_RGB8, GUID_WICPixelFormat24bppRGB, 3, false};
    return {SPNG_FMT_RGBA8, GUID_WICPixelFormat32bppBGR, 4, true};
}

// The chunks must lie whole within the file up to IEND: a file cut short is refused when
// it is opened, although its pixels are decoded later. Deflate packs at most 1032 bytes
// into one, so image data too small for the picture it claims is refused before the
// picture's memory is taken.
HRESULT chunks_complete(const byte_source& bytes, const spng_ihdr& ihdr, bool& complete)
{
    complete = false;
    std::uint64_t image_data = 0;
    std::uint64_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        BYTE head[8];
        const HRESULT hr = bytes.read(pos, head, sizeof head);
        if (FAILED(hr))
            return hr;
        const std::uint32_t length = (std::uint32_t(head[0]) << 24) |
                                     (std::uint32_t(head[1]) << 16) |
                                     (std::uint32_t(head[2]) << 8) | head[3];
        if (length > 0x7FFFFFFFu || bytes.size() - pos - 12 < length)
            return S_OK;
        const char* type = reinterpret_cast<const char*>(head + 4);
        if (std::memcmp(type, "IDAT", 4) == 0)
            image_data += length;
        if (std::memcmp(type, "IEND", 4) == 0) {
            static constexpr unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
            const unsigned bits =
                (ihdr.color_type < 7 ? channels[ihdr.color_type] : 4) * ihdr.bit_depth;
            const std::uint64_t raw =
                std::uint64_t(ihdr.height) * (1 + (std::uint64_t(ihdr.width) * bits + 7) / 8);
            complete = image_data * 1032 + 1024 >= raw;
            return S_OK;
        }
        pos += 12 + std::uint64_t(length);
    }
    return S_OK;
}

class png_codec final : public image_codec {
public:
    png_codec(source_ptr bytes, UINT width, UINT height, png_target target, bool interlaced)
        : image_codec(width, height, target.format, GUID_ContainerFormatPng),
          bytes_(std::move(bytes)), target_(target), interlaced_(interlaced)
    {
    }

    HRESULT decode(pixel_buffer& out) const override
    {
        pixel_buffer pixels = allocate_pixels(width(), height(), format(), false);
        const HRESULT hr = decode_rows([&](UINT y) { return pixels.row(y); });
        if (FAILED(hr))
            return hr;
        if (target_.swap_red_blue)
            swap_red_blue(pixels);
        out = std::move(pixels);
        return S_OK;
    }

    // Like a JPEG's reduced DCT scale: whole blocks of pixels are averaged while the rows
    // come from the decoder, so the full picture is never held.
    HRESULT decode_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& out) const override
    {
        const UINT factor = box_factor_for_fit(width(), height(), fit_width, fit_height);
        if (factor == 1 || target_.swap_red_blue)
            return decode(out);
        pixel_buffer reduced = allocate_pixels((width() + factor - 1) / factor,
                                               (height() + factor - 1) / factor, format(), false);
        box_reducer reducer(width(), height(), target_.bytes_per_pixel, factor, reduced);
        if (interlaced_) {
            pixel_buffer full;
            const HRESULT hr = decode(full);
            if (FAILED(hr))
                return hr;
            for (UINT y = 0; y < height(); ++y)
                reducer.add_row(full.row(y));
        } else {
            std::vector<BYTE> row(std::size_t(width()) * target_.bytes_per_pixel);
            UINT next = 0;
            const HRESULT hr = decode_rows([&](UINT y) -> BYTE* {
                // Rows of a picture without interlacing come in order; each one is added
                // when the decoder asks for the place of the next.
                if (y != next)
                    return nullptr;
                if (y > 0)
                    reducer.add_row(row.data());
                ++next;
                return row.data();
            });
            if (FAILED(hr))
                return hr;
            reducer.add_row(row.data());
        }
        reduced.reduction = factor;
        out = std::move(reduced);
        return S_OK;
    }

    bool decodes_lazily() const noexcept override { return true; }

private:
    // Decodes every row into the place that `row_at(y)` gives (null: refuse the file).
    template <typename RowAt> HRESULT decode_rows(RowAt&& row_at) const
    {
        png_reader reader(*bytes_);
        const spng_handle ctx = open_context(reader);
        if (!ctx)
            return E_OUTOFMEMORY;
        const HRESULT hr = rows_from(ctx.get(), row_at);
        // A file that changed since it was opened fails as its reads did.
        return FAILED(hr) && FAILED(reader.failure) ? reader.failure : hr;
    }

    template <typename RowAt> HRESULT rows_from(spng_ctx* ctx, RowAt& row_at) const
    {
        spng_ihdr ihdr{};
        int error = spng_get_ihdr(ctx, &ihdr);
        if (error != 0)
            return from_spng(error);
        if (ihdr.width != width() || ihdr.height != height())
            return WINCODEC_ERR_BADIMAGE;
        const std::size_t row_bytes = std::size_t(width()) * target_.bytes_per_pixel;
        const int flags = SPNG_DECODE_PROGRESSIVE |
                          (target_.spng_format == SPNG_FMT_RGBA8 ? SPNG_DECODE_TRNS : 0);
        error = spng_decode_image(ctx, nullptr, 0, target_.spng_format, flags);
        if (error != 0)
            return from_spng(error);
        // Rows of an interlaced picture come once per pass; each lands on its own row.
        spng_row_info info{};
        do {
            error = spng_get_row_info(ctx, &info);
            if (error != 0)
                break;
            BYTE* target = info.row_num < height() ? row_at(info.row_num) : nullptr;
            if (!target)
                return WINCODEC_ERR_BADIMAGE;
            error = spng_decode_row(ctx, target, row_bytes);
        } while (error == 0);
        return error == SPNG_EOI ? S_OK : from_spng(error);
    }

    source_ptr bytes_;
    png_target target_;
    bool interlaced_;
};

} // namespace

HRESULT open_png(const source_ptr& bytes, codec_ptr& out)
{
    png_reader reader(*bytes);
    const spng_handle ctx = open_context(reader);
    if (!ctx)
        return E_OUTOFMEMORY;
    spng_ihdr ihdr{};
    int error = spng_get_ihdr(ctx.get(), &ihdr);
    if (error == SPNG_EMEM)
        return E_OUTOFMEMORY;
    if (FAILED(reader.failure))
        return reader.failure;
    if (error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    if (error != 0 || ihdr.width == 0 || ihdr.height == 0)
        return WINCODEC_ERR_BADHEADER;
    const HRESULT hr = check_limits(ihdr.width, ihdr.height);
    if (FAILED(hr))
        return hr;
    spng_trns trns{};
    error = spng_get_trns(ctx.get(), &trns);
    if (error != 0 && error != SPNG_ECHUNKAVAIL)
        return FAILED(reader.failure) ? reader.failure : from_spng(error);
    bool complete = false;
    const HRESULT read = chunks_complete(*bytes, ihdr, complete);
    if (FAILED(read))
        return read;
    if (!complete)
        return WINCODEC_ERR_BADIMAGE;
    out =
        std::make_shared<png_codec>(bytes, ihdr.width, ihdr.height, choose_target(ihdr, error == 0),
                                    ihdr.interlace_method != SPNG_INTERLACE_NONE);
    return S_OK;
}

} // namespace wic
