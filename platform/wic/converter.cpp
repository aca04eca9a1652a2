/*
 * Implements the format converter. Initialize binds it once to a source and a target format, and
 * each CopyPixels call then converts the requested area from the source's pixels straight into the
 * caller's buffer. The converter keeps no pixels of its own. One mutex guards source_, from_ and
 * to_, which Initialize sets together and the other methods read. GetSize, GetPixelFormat and
 * CopyPixels answer WINCODEC_ERR_NOTINITIALIZED until Initialize has succeeded.
 */
#include "wic/converter.h"

#include <mutex>

#include "com/object.h"
#include "wic/com_support.h"
#include "wic/convert_pixels.h"
#include "wic/picture_source.h"

namespace wic {
namespace {

// Converts on demand, row by row, from the source's pixels.
class format_converter final : public com::object<IWICFormatConverter> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return answer_query(iid, object,
                            {{&IID_IUnknown, this},
                             {&IID_IWICBitmapSource, this},
                             {&IID_IWICFormatConverter, this}});
    }

    // Dithering, palette and alpha threshold are ignored. A failed call leaves source_ empty, so
    // Initialize can be tried again. A second call after a successful one fails with WRONGSTATE.
    HRESULT Initialize(IWICBitmapSource* source, REFWICPixelFormatGUID format, WICBitmapDitherType,
                       IWICPalette*, double, WICBitmapPaletteType) override
    {
        return guarded([&]() -> HRESULT {
            const std::lock_guard guard(mutex_);
            if (source_)
                return WINCODEC_ERR_WRONGSTATE;
            // A converter given itself as source would lock its own non-recursive mutex again when
            // it forwards GetSize or CopyPixels.
            if (!source || source == this)
                return E_INVALIDARG;
            GUID from{};
            const HRESULT hr = source->GetPixelFormat(&from);
            if (FAILED(hr))
                return hr;
            from_ = find_format(from);
            to_ = find_format(format);
            if (!from_ || !to_)
                return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
            source_ = ref<IWICBitmapSource>::share(source);
            return S_OK;
        });
    }

    HRESULT CanConvert(REFWICPixelFormatGUID from, REFWICPixelFormatGUID to,
                       BOOL* can_convert) override
    {
        if (!can_convert)
            return E_INVALIDARG;
        *can_convert = find_format(from) && find_format(to) ? TRUE : FALSE;
        return S_OK;
    }

    HRESULT GetSize(UINT* width, UINT* height) override
    {
        if (!width || !height)
            return E_INVALIDARG;
        const std::lock_guard guard(mutex_);
        if (!source_)
            return WINCODEC_ERR_NOTINITIALIZED;
        return source_->GetSize(width, height);
    }

    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        const std::lock_guard guard(mutex_);
        if (!source_)
            return WINCODEC_ERR_NOTINITIALIZED;
        *format = to_->guid;
        return S_OK;
    }

    HRESULT GetResolution(double* dpi_x, double* dpi_y) override
    {
        return default_resolution(dpi_x, dpi_y);
    }

    HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT buffer_size, BYTE* buffer) override
    {
        return guarded([&]() -> HRESULT {
            const std::lock_guard guard(mutex_);
            if (!source_)
                return WINCODEC_ERR_NOTINITIALIZED;
            UINT width = 0, height = 0;
            HRESULT hr = source_->GetSize(&width, &height);
            if (FAILED(hr))
                return hr;
            WICRect area;
            hr = resolve_area(width, height, rect, area);
            if (SUCCEEDED(hr))
                hr = check_target(area, to_->bits, stride, buffer_size, buffer);
            // An empty area passes the checks and returns success without touching the buffer.
            if (FAILED(hr) || area.Width == 0 || area.Height == 0)
                return hr;
            // Large pictures in memory are read in place; other sources copy the area.
            pixel_buffer scratch;
            const pixel_buffer* pixels = nullptr;
            UINT x0 = UINT(area.X), y0 = UINT(area.Y);
            // A provider hands out its whole picture, so rows are indexed from the area's own X
            // and Y. The scratch copy holds only the area, so its origin is 0, 0.
            if (auto* provider = dynamic_cast<pixel_provider*>(source_.get())) {
                hr = provider->whole_picture(pixels);
            } else {
                scratch = allocate_pixels(UINT(area.Width), UINT(area.Height), from_->guid, false);
                hr = source_->CopyPixels(&area, scratch.stride, UINT(scratch.size()),
                                         scratch.data.get());
                pixels = &scratch;
                x0 = y0 = 0;
            }
            if (FAILED(hr))
                return hr;
            // The pixels must be in the format the source reported at Initialize. If they are not,
            // the call fails with WRONGSTATE instead of misreading the bytes.
            if (!(pixels->format == from_->guid))
                return WINCODEC_ERR_WRONGSTATE;
            const std::size_t in_step = from_->bits / 8;
            // Worked example: with a 24bpp source and area X = 10, each input row starts 30 bytes
            // in. Output row y starts at buffer + y * stride.
            for (INT y = 0; y < area.Height; ++y)
                convert_row(*from_, pixels->row(y0 + UINT(y)) + x0 * in_step, *to_,
                            buffer + std::size_t(y) * stride, UINT(area.Width));
            return S_OK;
        });
    }

private:
    ~format_converter() override = default;

    std::mutex mutex_;
    ref<IWICBitmapSource> source_;
    // from_ and to_ point at the entries that find_format returned for the source's format and the
    // target format.
    const format_desc* from_ = nullptr;
    const format_desc* to_ = nullptr;
};

} // namespace

IWICFormatConverter* create_converter()
{
    return new format_converter();
}

} // namespace wic
