/*
 * Implements the bitmap scaler. Initialize records a source, the target size and the source's
 * format. whole_picture builds the scaled picture once, under mutex_: it takes a provider's
 * picture_for_fit or else source_pixels, resamples into a new buffer and keeps that buffer in
 * result_. Later calls lend the same result_. GetSize, GetPixelFormat and whole_picture give
 * WINCODEC_ERR_NOTINITIALIZED until Initialize has succeeded.
 */
#include "wic/scaler.h"

#include <mutex>

#include "com/object.h"
#include "wic/com_support.h"
#include "wic/picture_source.h"
#include "wic/pixel_format.h"
#include "wic/resample.h"

namespace wic {
namespace {

// Computes the whole scaled picture on the first CopyPixels and keeps it.
class bitmap_scaler final : public picture_source<IWICBitmapScaler> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return answer_query(
            iid, object,
            {{&IID_IUnknown, this}, {&IID_IWICBitmapSource, this}, {&IID_IWICBitmapScaler, this}});
    }

    HRESULT Initialize(IWICBitmapSource* source, UINT width, UINT height,
                       WICBitmapInterpolationMode mode) override
    {
        return guarded([&]() -> HRESULT {
            const std::lock_guard guard(mutex_);
            // A scaler is initialised once; a second Initialize gives WINCODEC_ERR_WRONGSTATE even
            // with the same arguments.
            if (source_)
                return WINCODEC_ERR_WRONGSTATE;
            // Any interpolation mode up to HighQualityCubic is accepted, but the mode is not
            // stored: every mode goes through resample's cubic filter.
            if (!source || source == this || width == 0 || height == 0 ||
                mode > WICBitmapInterpolationModeHighQualityCubic)
                return E_INVALIDARG;
            HRESULT hr = check_limits(width, height);
            if (FAILED(hr))
                return hr;
            hr = source->GetPixelFormat(&format_);
            if (FAILED(hr))
                return hr;
            if (!find_format(format_))
                return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
            // The source is set last, so a failed check leaves the scaler uninitialised and
            // Initialize may be called again.
            source_ = ref<IWICBitmapSource>::share(source);
            width_ = width;
            height_ = height;
            return S_OK;
        });
    }

    HRESULT GetSize(UINT* width, UINT* height) override
    {
        if (!width || !height)
            return E_INVALIDARG;
        const std::lock_guard guard(mutex_);
        if (!source_)
            return WINCODEC_ERR_NOTINITIALIZED;
        *width = width_;
        *height = height_;
        return S_OK;
    }

    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        const std::lock_guard guard(mutex_);
        if (!source_)
            return WINCODEC_ERR_NOTINITIALIZED;
        *format = format_;
        return S_OK;
    }

    HRESULT whole_picture(const pixel_buffer*& out) override
    {
        const std::lock_guard guard(mutex_);
        if (!source_)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (!result_.data) {
            pixel_buffer scratch;
            const pixel_buffer* from = nullptr;
            HRESULT hr = S_OK;
            if (auto* provider = dynamic_cast<pixel_provider*>(source_.get()))
                hr = provider->picture_for_fit(width_, height_, scratch, from);
            else
                hr = source_pixels(source_.get(), scratch, from);
            if (FAILED(hr))
                return hr;
            // The lent or copied picture must still be in the format recorded at Initialize, since
            // result_ is allocated in format_.
            if (!(from->format == format_))
                return WINCODEC_ERR_WRONGSTATE;
            UINT source_width = 0, source_height = 0;
            hr = source_->GetSize(&source_width, &source_height);
            if (FAILED(hr))
                return hr;
            pixel_buffer scaled = allocate_pixels(width_, height_, format_, false);
            // The coverage is measured in the lent picture's own pixels. A 1001 x 600 source at
            // reduction 4 covers 250.25 x 150 of a 251 x 150 picture; at reduction 1 it covers the
            // whole picture.
            hr = resample(*from, scaled, double(source_width) / from->reduction,
                          double(source_height) / from->reduction);
            if (FAILED(hr))
                return hr;
            result_ = std::move(scaled);
        }
        // result_ is filled only while it has no data and is never replaced afterwards, so the
        // lent pointer stays valid while the scaler lives.
        out = &result_;
        return S_OK;
    }

private:
    ~bitmap_scaler() override = default;

    std::mutex mutex_;
    ref<IWICBitmapSource> source_;
    UINT width_ = 0;
    UINT height_ = 0;
    GUID format_{};
    pixel_buffer result_;
};

} // namespace

IWICBitmapScaler* create_scaler()
{
    return new bitmap_scaler();
}

} // namespace wic
