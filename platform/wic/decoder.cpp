/*
 * Opens a stream into a codec and wraps the codec as a decoder with exactly one frame.
 * frame_decode supplies pixels in two ways. whole_picture decodes the full picture once and keeps
 * it for later calls. picture_for_fit reuses that kept picture if there is one, and otherwise
 * decodes a fresh, possibly reduced picture into the caller's scratch buffer without keeping it. A
 * test hook can make create_decoder fail before the stream is read.
 */
#include "wic/decoder.h"

#include <atomic>

#include "wic/byte_source.h"
#include "wic/com_support.h"
#include "wic/imaging.h"

namespace wic {
namespace {

// The value is atomic so that a test on any thread can set it while decoders are being created.
std::atomic<HRESULT> injected_failure{S_OK};

class bitmap_decoder final : public com::object<IWICBitmapDecoder> {
public:
    explicit bitmap_decoder(codec_ptr codec) : codec_(std::move(codec)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return answer_query(iid, object, {{&IID_IUnknown, this}, {&IID_IWICBitmapDecoder, this}});
    }
    HRESULT GetContainerFormat(GUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        *format = codec_->container();
        return S_OK;
    }
    HRESULT GetFrameCount(UINT* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = 1;
        return S_OK;
    }
    HRESULT GetFrame(UINT index, IWICBitmapFrameDecode** frame) override
    {
        return guarded([&]() -> HRESULT {
            if (!frame)
                return E_INVALIDARG;
            *frame = nullptr;
            if (index != 0)
                return WINCODEC_ERR_FRAMEMISSING;
            *frame = new frame_decode(codec_);
            return S_OK;
        });
    }

private:
    ~bitmap_decoder() override = default;

    const codec_ptr codec_;
};

} // namespace

HRESULT frame_decode::QueryInterface(REFIID iid, void** object)
{
    return answer_query(
        iid, object,
        {{&IID_IUnknown, this}, {&IID_IWICBitmapSource, this}, {&IID_IWICBitmapFrameDecode, this}});
}

HRESULT frame_decode::GetSize(UINT* width, UINT* height)
{
    if (!width || !height)
        return E_INVALIDARG;
    *width = codec_->width();
    *height = codec_->height();
    return S_OK;
}

HRESULT frame_decode::GetPixelFormat(WICPixelFormatGUID* format)
{
    if (!format)
        return E_INVALIDARG;
    *format = codec_->format();
    return S_OK;
}

HRESULT frame_decode::whole_picture(const pixel_buffer*& out)
{
    const std::lock_guard guard(mutex_);
    // The decode runs under the lock, so concurrent callers wait for one decode instead of
    // decoding twice. A failed decode leaves pixels_ empty, so the next call tries again.
    if (!pixels_.data) {
        pixel_buffer decoded;
        const HRESULT hr = codec_->decode(decoded);
        if (FAILED(hr))
            return hr;
        pixels_ = std::move(decoded);
    }
    out = &pixels_;
    return S_OK;
}

HRESULT frame_decode::picture_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& scratch,
                                      const pixel_buffer*& out)
{
    {
        const std::lock_guard guard(mutex_);
        if (pixels_.data) {
            out = &pixels_;
            return S_OK;
        }
    }
    const HRESULT hr = codec_->decode_for_fit(fit_width, fit_height, scratch);
    if (SUCCEEDED(hr))
        out = &scratch;
    return hr;
}

HRESULT create_decoder(IStream* stream, IWICBitmapDecoder** decoder)
{
    const HRESULT failure = injected_failure.load();
    if (FAILED(failure))
        return failure;
    source_ptr bytes;
    HRESULT hr = byte_source::open(stream, bytes);
    if (FAILED(hr))
        return hr;
    codec_ptr codec;
    hr = open_codec(bytes, codec);
    if (FAILED(hr))
        return hr;
    *decoder = new bitmap_decoder(std::move(codec));
    return S_OK;
}

namespace testing {
void set_decoder_failure(HRESULT failure)
{
    injected_failure.store(failure);
}
} // namespace testing

} // namespace wic
