#pragma once
// Picture files generated in memory: JPEG (TurboJPEG), PNG (libspng) and BMP (a small
// writer of our own), with corrupted variants made from them by the tests.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <spng.h>
#include <turbojpeg.h>

#include "win32/base.h"

namespace wic_test {

struct rgba {
    BYTE r, g, b, a;
};

// A picture as rows of RGBA pixels.
struct picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<rgba> pixels;

    rgba at(UINT x, UINT y) const { return pixels[std::size_t(y) * width + x]; }
};

inline picture make_picture(UINT width, UINT height, const std::function<rgba(UINT, UINT)>& fill)
{
    picture p{width, height, {}};
    p.pixels.reserve(std::size_t(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            p.pixels.push_back(fill(x, y));
    return p;
}

// A smooth picture with detail in every channel, like a photograph.
inline picture gradient(UINT width, UINT height)
{
    return make_picture(width, height, [=](UINT x, UINT y) {
        return rgba{BYTE(x * 255 / (width > 1 ? width - 1 : 1)),
                    BYTE(y * 255 / (height > 1 ? height - 1 : 1)),
                    BYTE(((x + y) * 255) / (width + height)), 255};
    });
}

inline picture solid(UINT width, UINT height, rgba colour)
{
    return make_picture(width, height, [=](UINT, UINT) { return colour; });
}

inline std::vector<BYTE> channels_of(const picture& p, int channels)
{
    std::vector<BYTE> out;
    out.reserve(p.pixels.size() * std::size_t(channels));
    for (const rgba& c : p.pixels) {
        if (channels <= 2) {
            out.push_back(c.r);
            if (channels == 2)
                out.push_back(c.a);
            continue;
        }
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
        if (channels == 4)
            out.push_back(c.a);
    }
    return out;
}

// Baseline JPEG; `gray` writes one channel (the red one).
inline std::vector<BYTE> encode_jpeg(const picture& p, int quality = 90, bool gray = false,
                                     bool progressive = false)
{
    const std::vector<BYTE> src = channels_of(p, gray ? 1 : 3);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(
        handle, src.data(), int(p.width), 0, int(p.height), gray ? TJPF_GRAY : TJPF_RGB, &jpeg,
        &size, gray ? TJSAMP_GRAY : TJSAMP_420, quality, progressive ? TJFLAG_PROGRESSIVE : 0);
    std::vector<BYTE> out;
    if (rc == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    if (rc != 0)
        throw std::runtime_error("jpeg encoding failed");
    return out;
}

// Encodes `src` (rows as the file holds them) under `ihdr`; `chunks` adds what belongs
// before the image data (a palette, a tRNS chunk).
inline std::vector<BYTE> encode_png_rows(const spng_ihdr& ihdr, std::vector<BYTE> src,
                                         const std::function<void(spng_ctx*)>& chunks = {})
{
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header = ihdr;
    spng_set_ihdr(ctx.get(), &header);
    if (chunks)
        chunks(ctx.get());
    if (spng_encode_image(ctx.get(), src.data(), src.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) !=
        0)
        throw std::runtime_error("png encoding failed");
    std::size_t size = 0;
    int error = 0;
    void* png = spng_get_png_buffer(ctx.get(), &size, &error);
    if (!png)
        throw std::runtime_error("png encoding failed");
    std::vector<BYTE> out(static_cast<BYTE*>(png), static_cast<BYTE*>(png) + size);
    std::free(png);
    return out;
}

// PNG with 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 (RGBA) channels of 8 or 16 bits;
// grey is the red channel.
inline std::vector<BYTE> encode_png(const picture& p, int channels = 3, bool interlaced = false,
                                    int bit_depth = 8)
{
    std::vector<BYTE> src = channels_of(p, channels);
    if (bit_depth == 16) {
        std::vector<BYTE> wide; // big-endian, v * 257
        wide.reserve(src.size() * 2);
        for (const BYTE v : src) {
            wide.push_back(v);
            wide.push_back(v);
        }
        src = std::move(wide);
    }
    spng_ihdr ihdr{};
    ihdr.width = p.width;
    ihdr.height = p.height;
    ihdr.bit_depth = BYTE(bit_depth);
    ihdr.color_type = BYTE(channels == 1   ? SPNG_COLOR_TYPE_GRAYSCALE
                           : channels == 2 ? SPNG_COLOR_TYPE_GRAYSCALE_ALPHA
                           : channels == 3 ? SPNG_COLOR_TYPE_TRUECOLOR
                                           : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    ihdr.interlace_method = interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    return encode_png_rows(ihdr, std::move(src));
}

// An 8-bit palette PNG of the picture's colours (at most 256), with a tRNS chunk that
// gives every entry its alpha.
inline std::vector<BYTE> encode_png_palette(const picture& p)
{
    std::vector<rgba> entries;
    std::vector<BYTE> src;
    src.reserve(p.pixels.size());
    for (const rgba& c : p.pixels) {
        const auto same = [&](const rgba& e) {
            return e.r == c.r && e.g == c.g && e.b == c.b && e.a == c.a;
        };
        auto at = std::find_if(entries.begin(), entries.end(), same);
        if (at == entries.end()) {
            if (entries.size() == 256)
                throw std::runtime_error("more than 256 colours");
            entries.push_back(c);
            at = entries.end() - 1;
        }
        src.push_back(BYTE(at - entries.begin()));
    }
    spng_ihdr ihdr{};
    ihdr.width = p.width;
    ihdr.height = p.height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    return encode_png_rows(ihdr, std::move(src), [&](spng_ctx* ctx) {
        spng_plte plte{};
        spng_trns trns{};
        plte.n_entries = std::uint32_t(entries.size());
        trns.n_type3_entries = std::uint32_t(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            plte.entries[i] = {entries[i].r, entries[i].g, entries[i].b, 0};
            trns.type3_alpha[i] = entries[i].a;
        }
        spng_set_plte(ctx, &plte);
        spng_set_trns(ctx, &trns);
    });
}

// An 8-bit grey (1 channel, the red one) or RGB (3) PNG whose pixels of colour `key` are
// transparent by its tRNS chunk; the picture's alpha is not written.
inline std::vector<BYTE> encode_png_keyed(const picture& p, int channels, rgba key)
{
    spng_ihdr ihdr{};
    ihdr.width = p.width;
    ihdr.height = p.height;
    ihdr.bit_depth = 8;
    ihdr.color_type = BYTE(channels == 1 ? SPNG_COLOR_TYPE_GRAYSCALE : SPNG_COLOR_TYPE_TRUECOLOR);
    return encode_png_rows(ihdr, channels_of(p, channels), [&](spng_ctx* ctx) {
        spng_trns trns{};
        trns.gray = key.r;
        trns.red = key.r;
        trns.green = key.g;
        trns.blue = key.b;
        spng_set_trns(ctx, &trns);
    });
}

inline void put_le(std::vector<BYTE>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(BYTE(value >> (8 * i)));
}

// How a BMP lays out its pixels. Bit fields (compression 3) place each channel's top bits
// under its mask; 8 bits are a palette of greys, 16 bits without bit fields are 5-5-5.
struct bmp_layout {
    int bits = 24; // 8, 16, 24 or 32
    bool top_down = false;
    std::uint32_t header = 40; // 40, 108 or 124 bytes
    std::uint32_t compression = 0;
    std::uint32_t masks[4] = {}; // red, green, blue, alpha
};

inline std::uint32_t under_mask(BYTE value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int low = 0, count = 0;
    while (!(mask >> low & 1u))
        ++low;
    while (low + count < 32 && (mask >> (low + count) & 1u))
        ++count;
    return std::uint32_t(value >> (8 - std::min(count, 8))) << low;
}

inline std::vector<BYTE> encode_bmp(const picture& p, const bmp_layout& layout)
{
    const std::uint32_t stride = (p.width * std::uint32_t(layout.bits) + 31) / 32 * 4;
    const std::uint32_t data_size = stride * p.height;
    const bool fields = layout.compression == 3;
    const std::uint32_t palette = layout.bits == 8 ? 256 * 4 : 0;
    const std::uint32_t offset =
        14 + layout.header + (fields && layout.header == 40 ? 12 : 0) + palette;
    std::vector<BYTE> out;
    out.push_back('B');
    out.push_back('M');
    put_le(out, offset + data_size, 4);
    put_le(out, 0, 4);
    put_le(out, offset, 4);
    put_le(out, layout.header, 4);
    put_le(out, p.width, 4);
    put_le(out, layout.top_down ? std::uint32_t(-std::int32_t(p.height)) : p.height, 4);
    put_le(out, 1, 2);
    put_le(out, std::uint32_t(layout.bits), 2);
    put_le(out, layout.compression, 4);
    put_le(out, data_size, 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, layout.bits == 8 ? 256 : 0, 4);
    put_le(out, 0, 4);
    if (layout.header > 40) {
        for (const std::uint32_t mask : layout.masks)
            put_le(out, mask, 4);
        out.resize(14 + layout.header, 0); // colour space, and the rest of a larger header
    } else if (fields) {
        for (int i = 0; i < 3; ++i)
            put_le(out, layout.masks[i], 4);
    }
    for (std::uint32_t i = 0; i < palette / 4; ++i)
        put_le(out, i * 0x010101u, 4);
    for (UINT row = 0; row < p.height; ++row) {
        const UINT y = layout.top_down ? row : p.height - 1 - row;
        const std::size_t start = out.size();
        for (UINT x = 0; x < p.width; ++x) {
            const rgba c = p.at(x, y);
            if (layout.bits == 8) {
                out.push_back(BYTE((c.r + c.g + c.b) / 3));
            } else if (fields) {
                const std::uint32_t v =
                    under_mask(c.r, layout.masks[0]) | under_mask(c.g, layout.masks[1]) |
                    under_mask(c.b, layout.masks[2]) | under_mask(c.a, layout.masks[3]);
                put_le(out, v, layout.bits / 8);
            } else if (layout.bits == 16) {
                put_le(out, (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3, 2);
            } else {
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
                if (layout.bits == 32)
                    out.push_back(c.a);
            }
        }
        out.resize(start + stride, 0);
    }
    return out;
}

// Uncompressed BMP of 24 or 32 bits, bottom-up unless `top_down`.
inline std::vector<BYTE> encode_bmp(const picture& p, int bits = 24, bool top_down = false)
{
    bmp_layout layout;
    layout.bits = bits;
    layout.top_down = top_down;
    return encode_bmp(p, layout);
}

inline std::uint32_t crc32_of(const BYTE* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG signature and a valid IHDR chunk claiming the given size, then nothing.
inline std::vector<BYTE> png_header_only(std::uint32_t width, std::uint32_t height)
{
    std::vector<BYTE> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                          0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(BYTE(v >> shift));
    for (const BYTE b : {8, 2, 0, 0, 0})
        out.push_back(b);
    const std::uint32_t crc = crc32_of(out.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(BYTE(crc >> shift));
    return out;
}

} // namespace wic_test
