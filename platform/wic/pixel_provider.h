#pragma once
// Sources of the layer that hold their whole picture in memory lend it to the scaler and
// the converter instead of copying it.

#include "wic/pixel_buffer.h"

namespace wic {

class pixel_provider {
public:
    // The whole picture, valid while the object lives; decodes it first when needed.
    virtual HRESULT whole_picture(const pixel_buffer*& out) = 0;

    // The picture for a scaler that fits it into fit_width x fit_height; may be a smaller
    // decode held in `scratch` (see image_codec::decode_for_fit).
    virtual HRESULT picture_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& scratch,
                                    const pixel_buffer*& out)
    {
        (void)fit_width;
        (void)fit_height;
        (void)scratch;
        return whole_picture(out);
    }

protected:
    ~pixel_provider() = default;
};

// A copy of the whole picture of any source, in its own format.
HRESULT copy_source(IWICBitmapSource* source, pixel_buffer& out);

// The whole picture of any source: providers lend theirs, others are copied into `scratch`.
HRESULT source_pixels(IWICBitmapSource* source, pixel_buffer& scratch, const pixel_buffer*& out);

} // namespace wic
