// JPEG through TurboJPEG: the header is read when the file is opened, the pixels when
// first needed, and for thumbnails at a reduced DCT scale.
#include <algorithm>
#include <cstdint>
#include <memory>

#include <turbojpeg.h>

#include "wic/codec.h"
#include "wic/pixel_format.h"

namespace wic {
namespace {

struct tj_closer {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
using tj_handle = std::unique_ptr<void, tj_closer>;

// A file cut short lacks the end-of-image marker behind its first scan. Entropy-coded data
// stuffs every 0xFF, so a 0xFF 0xD9 pair there can only be that marker.
bool has_end_marker(const std::vector<BYTE>& bytes)
{
    std::size_t pos = 2;
    const std::size_t size = bytes.size();
    bool scan = false;
    while (!scan && pos + 4 <= size) {
        if (bytes[pos] != 0xFF)
            return false;
        const BYTE marker = bytes[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9)
            return false;
        const std::size_t length = (std::size_t(bytes[pos + 2]) << 8) | bytes[pos + 3];
        if (length < 2)
            return false;
        pos += 2 + length;
        scan = marker == 0xDA;
    }
    if (!scan)
        return false;
    for (std::size_t i = size; i >= pos + 2 && i >= 2; --i)
        if (bytes[i - 2] == 0xFF && bytes[i - 1] == 0xD9)
            return true;
    return false;
}

class jpeg_codec final : public image_codec {
public:
    jpeg_codec(file_bytes bytes, UINT width, UINT height, int colorspace)
        : image_codec(width, height,
                      colorspace == TJCS_GRAY ? GUID_WICPixelFormat8bppGray
                                              : GUID_WICPixelFormat24bppBGR,
                      GUID_ContainerFormatJpeg),
          bytes_(std::move(bytes)), colorspace_(colorspace)
    {
    }

    HRESULT decode(pixel_buffer& out) const override { return decode_scaled(1, out); }

    HRESULT decode_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& out) const override
    {
        for (const UINT denominator : {8u, 4u, 2u}) {
            if (std::uint64_t(scaled(width(), denominator)) >= 2 * std::uint64_t(fit_width) &&
                std::uint64_t(scaled(height(), denominator)) >= 2 * std::uint64_t(fit_height))
                return decode_scaled(denominator, out);
        }
        return decode_scaled(1, out);
    }

    bool decodes_lazily() const noexcept override { return true; }

private:
    static UINT scaled(UINT side, UINT denominator) noexcept
    {
        return (side + denominator - 1) / denominator;
    }

    HRESULT decode_scaled(UINT denominator, pixel_buffer& out) const
    {
        const tj_handle handle(tjInitDecompress());
        if (!handle)
            return E_OUTOFMEMORY;
        const UINT w = scaled(width(), denominator);
        const UINT h = scaled(height(), denominator);
        pixel_buffer pixels = allocate_pixels(w, h, format(), false);
        const bool cmyk = colorspace_ == TJCS_CMYK || colorspace_ == TJCS_YCCK;
        pixel_buffer ink;
        if (cmyk)
            ink = allocate_pixels(w, h, GUID_WICPixelFormat32bppBGRA, false);
        pixel_buffer& target = cmyk ? ink : pixels;
        const int pixel_format =
            cmyk ? TJPF_CMYK : (colorspace_ == TJCS_GRAY ? TJPF_GRAY : TJPF_BGR);
        const int result =
            tjDecompress2(handle.get(), bytes_->data(), bytes_->size(), target.data.get(), int(w),
                          int(target.stride), int(h), pixel_format, 0);
        // Warnings (corrupt but decodable data) still give a complete picture.
        if (result != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING)
            return WINCODEC_ERR_BADIMAGE;
        if (cmyk)
            cmyk_to_bgr(ink, pixels);
        pixels.reduction = denominator;
        out = std::move(pixels);
        return S_OK;
    }

    // CMYK files store inverted inks (as written by the usual tools).
    static void cmyk_to_bgr(const pixel_buffer& ink, pixel_buffer& bgr) noexcept
    {
        for (UINT y = 0; y < ink.height; ++y) {
            const BYTE* from = ink.row(y);
            BYTE* to = bgr.row(y);
            for (UINT x = 0; x < ink.width; ++x, from += 4, to += 3) {
                const unsigned k = from[3];
                to[0] = BYTE((from[2] * k + 127) / 255);
                to[1] = BYTE((from[1] * k + 127) / 255);
                to[2] = BYTE((from[0] * k + 127) / 255);
            }
        }
    }

    file_bytes bytes_;
    int colorspace_;
};

} // namespace

HRESULT open_jpeg(const file_bytes& bytes, codec_ptr& out)
{
    const tj_handle handle(tjInitDecompress());
    if (!handle)
        return E_OUTOFMEMORY;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes->data(), bytes->size(), &width, &height,
                            &subsampling, &colorspace) != 0 ||
        width <= 0 || height <= 0)
        return WINCODEC_ERR_BADHEADER;
    const HRESULT hr = check_limits(UINT(width), UINT(height));
    if (FAILED(hr))
        return hr;
    if (!has_end_marker(*bytes))
        return WINCODEC_ERR_BADIMAGE;
    // Every 8 x 8 block costs at least a bit, so a short file claiming a huge picture is
    // refused before the decoder sets up buffers for it.
    if (bytes->size() < std::uint64_t(width) * std::uint64_t(height) / 1024)
        return WINCODEC_ERR_BADIMAGE;
    out = std::make_shared<jpeg_codec>(bytes, UINT(width), UINT(height), colorspace);
    return S_OK;
}

} // namespace wic
