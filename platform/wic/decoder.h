#pragma once
// Decoders and their frames.

#include <mutex>

#include "com/object.h"
#include "wic/codec.h"
#include "wic/picture_source.h"
#include "wic/wincodec.h"

namespace wic {

// Every supported format holds one frame.
class frame_decode final : public picture_source<IWICBitmapFrameDecode> {
public:
    explicit frame_decode(codec_ptr codec) : codec_(std::move(codec)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetSize(UINT* width, UINT* height) override;
    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override;

    HRESULT whole_picture(const pixel_buffer*& out) override;
    HRESULT picture_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& scratch,
                            const pixel_buffer*& out) override;

    const codec_ptr& codec() const noexcept { return codec_; }

private:
    ~frame_decode() override = default;

    const codec_ptr codec_;
    std::mutex mutex_;
    pixel_buffer pixels_; // decoded on first CopyPixels
};

// Reads the stream and picks the decoder; gives the decoder with its one reference.
HRESULT create_decoder(IStream* stream, IWICBitmapDecoder** decoder);

} // namespace wic
