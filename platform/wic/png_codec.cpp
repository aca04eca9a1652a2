// PNG through libspng, with limits on the ancillary chunks it keeps.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include <spng.h>

#include "wic/box_reduce.h"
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

spng_handle open_context(const std::vector<BYTE>& bytes)
{
    spng_handle ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    if (!ctx)
        return ctx;
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 ||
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
bool chunks_complete(const std::vector<BYTE>& bytes, const spng_ihdr& ihdr)
{
    std::uint64_t image_data = 0;
    std::size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t(bytes[pos]) << 24) |
                                     (std::uint32_t(bytes[pos + 1]) << 16) |
                                     (std::uint32_t(bytes[pos + 2]) << 8) | bytes[pos + 3];
        if (length > 0x7FFFFFFFu || bytes.size() - pos - 12 < length)
            return false;
        const char* type = reinterpret_cast<const char*>(bytes.data() + pos + 4);
        if (std::memcmp(type, "IDAT", 4) == 0)
            image_data += length;
        if (std::memcmp(type, "IEND", 4) == 0) {
            static constexpr unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
            const unsigned bits =
                (ihdr.color_type < 7 ? channels[ihdr.color_type] : 4) * ihdr.bit_depth;
            const std::uint64_t raw =
                std::uint64_t(ihdr.height) * (1 + (std::uint64_t(ihdr.width) * bits + 7) / 8);
            return image_data * 1032 + 1024 >= raw;
        }
        pos += 12 + std::size_t(length);
    }
    return false;
}

class png_codec final : public image_codec {
public:
    png_codec(file_bytes bytes, UINT width, UINT height, png_target target, bool interlaced)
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
        const spng_handle ctx = open_context(*bytes_);
        if (!ctx)
            return E_OUTOFMEMORY;
        const std::size_t row_bytes = std::size_t(width()) * target_.bytes_per_pixel;
        const int flags = SPNG_DECODE_PROGRESSIVE |
                          (target_.spng_format == SPNG_FMT_RGBA8 ? SPNG_DECODE_TRNS : 0);
        int error = spng_decode_image(ctx.get(), nullptr, 0, target_.spng_format, flags);
        if (error != 0)
            return from_spng(error);
        // Rows of an interlaced picture come once per pass; each lands on its own row.
        spng_row_info info{};
        do {
            error = spng_get_row_info(ctx.get(), &info);
            if (error != 0)
                break;
            BYTE* target = info.row_num < height() ? row_at(info.row_num) : nullptr;
            if (!target)
                return WINCODEC_ERR_BADIMAGE;
            error = spng_decode_row(ctx.get(), target, row_bytes);
        } while (error == 0);
        return error == SPNG_EOI ? S_OK : from_spng(error);
    }

    file_bytes bytes_;
    png_target target_;
    bool interlaced_;
};

} // namespace

HRESULT open_png(const file_bytes& bytes, codec_ptr& out)
{
    const spng_handle ctx = open_context(*bytes);
    if (!ctx)
        return E_OUTOFMEMORY;
    spng_ihdr ihdr{};
    int error = spng_get_ihdr(ctx.get(), &ihdr);
    if (error == SPNG_EMEM)
        return E_OUTOFMEMORY;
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
        return from_spng(error);
    if (!chunks_complete(*bytes, ihdr))
        return WINCODEC_ERR_BADIMAGE;
    out =
        std::make_shared<png_codec>(bytes, ihdr.width, ihdr.height, choose_target(ihdr, error == 0),
                                    ihdr.interlace_method != SPNG_INTERLACE_NONE);
    return S_OK;
}

} // namespace wic
