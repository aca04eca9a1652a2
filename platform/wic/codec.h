#pragma once
// A picture file together with the decoder for its format. The codec reads the file's bytes
// from their source when it needs them and keeps none between decodes.

#include <memory>
#include <vector>

#include "wic/byte_source.h"
#include "wic/pixel_buffer.h"

namespace wic {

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
    // True when a bitmap made from this picture should keep the codec and decode on first
    // access.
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
HRESULT open_codec(const source_ptr& bytes, codec_ptr& out);

HRESULT open_jpeg(const source_ptr& bytes, codec_ptr& out);
HRESULT open_png(const source_ptr& bytes, codec_ptr& out);
HRESULT open_bmp(const source_ptr& bytes, codec_ptr& out);

} // namespace wic
