#pragma once
// A picture file held in memory together with the decoder for its format.

#include <memory>
#include <vector>

#include "com/objidl.h"
#include "wic/pixel_buffer.h"

namespace wic {

using file_bytes = std::shared_ptr<const std::vector<BYTE>>;

class image_codec {
public:
    virtual ~image_codec() = default;
    image_codec(const image_codec&) = delete;
    image_codec& operator=(const image_codec&) = delete;

    UINT width() const noexcept { return width_; }
    UINT height() const noexcept { return height_; }
    const GUID& format() const noexcept { return format_; }
    const GUID& container() const noexcept { return container_; }

    // The whole picture at full size, in format().
    virtual HRESULT decode(pixel_buffer& out) const = 0;
    // The picture for a scaler that fits it into fit_width x fit_height: at least twice
    // that size in both directions where the codec can decode smaller, else at full size.
    virtual HRESULT decode_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& out) const
    {
        (void)fit_width;
        (void)fit_height;
        return decode(out);
    }
    // True when a bitmap made from this picture should keep the compressed data and
    // decode on first access.
    virtual bool decodes_lazily() const noexcept { return false; }

protected:
    image_codec(UINT width, UINT height, const GUID& format, const GUID& container) noexcept
        : width_(width), height_(height), format_(format), container_(container)
    {
    }

private:
    UINT width_;
    UINT height_;
    GUID format_;
    GUID container_;
};

using codec_ptr = std::shared_ptr<const image_codec>;

// Reads the header of the picture in `bytes` by its first bytes and checks the limits;
// WINCODEC_ERR_COMPONENTNOTFOUND when no decoder knows the format.
HRESULT open_codec(const file_bytes& bytes, codec_ptr& out);

HRESULT open_jpeg(const file_bytes& bytes, codec_ptr& out);
HRESULT open_png(const file_bytes& bytes, codec_ptr& out);
HRESULT open_bmp(const file_bytes& bytes, codec_ptr& out);

// An uncompressed BMP that a thumbnail can read row by row from the stream, which the codec
// keeps; S_FALSE, with the stream's position unchanged, for any other file.
HRESULT open_streamed_bmp(IStream* stream, codec_ptr& out);

} // namespace wic
