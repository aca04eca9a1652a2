// The imaging factory and its registration with the COM layer.
#include "com/object.h"
#include "com/registry.h"
#include "wic/bitmap.h"
#include "wic/com_support.h"
#include "wic/component_info.h"
#include "wic/converter.h"
#include "wic/decoder.h"
#include "wic/imaging.h"
#include "wic/pixel_format.h"
#include "wic/pixel_provider.h"
#include "wic/scaler.h"

// Defined here, beside the registration, so that naming the class id links it in.
const CLSID CLSID_WICImagingFactory{
    0xCACAF262, 0x9370, 0x4615, {0xA1, 0x3B, 0x9F, 0x55, 0x39, 0xDA, 0x4C, 0x0A}};

namespace wic {
namespace {

// Each Create method checks its out pointer before doing anything else. The methods that clear
// that pointer do so before their other checks, so a later failure leaves it null.
class imaging_factory final : public com::object<IWICImagingFactory> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return answer_query(iid, object, {{&IID_IUnknown, this}, {&IID_IWICImagingFactory, this}});
    }

    // The vendor hint and the decode options are ignored. The decoder is chosen from the stream's
    // contents.
    HRESULT CreateDecoderFromStream(IStream* stream, const GUID*, WICDecodeOptions,
                                    IWICBitmapDecoder** decoder) override
    {
        return guarded([&]() -> HRESULT {
            if (!decoder)
                return E_INVALIDARG;
            *decoder = nullptr;
            if (!stream)
                return E_INVALIDARG;
            return create_decoder(stream, decoder);
        });
    }

    HRESULT CreateComponentInfo(REFCLSID component, IWICComponentInfo** info) override
    {
        return create_component_info(component, info);
    }

    HRESULT CreateFormatConverter(IWICFormatConverter** converter) override
    {
        return guarded([&]() -> HRESULT {
            if (!converter)
                return E_INVALIDARG;
            *converter = create_converter();
            return S_OK;
        });
    }

    HRESULT CreateBitmapScaler(IWICBitmapScaler** scaler) override
    {
        return guarded([&]() -> HRESULT {
            if (!scaler)
                return E_INVALIDARG;
            *scaler = create_scaler();
            return S_OK;
        });
    }

    // The cache option is ignored. The checks run in order: out pointer, zero size, unknown
    // format, then size limits, all before any pixels are allocated.
    HRESULT CreateBitmap(UINT width, UINT height, REFWICPixelFormatGUID format,
                         WICBitmapCreateCacheOption, IWICBitmap** bitmap) override
    {
        return guarded([&]() -> HRESULT {
            if (!bitmap)
                return E_INVALIDARG;
            *bitmap = nullptr;
            if (width == 0 || height == 0)
                return E_INVALIDARG;
            if (!find_format(format))
                return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
            const HRESULT hr = check_limits(width, height);
            if (FAILED(hr))
                return hr;
            *bitmap = memory_bitmap::create(allocate_pixels(width, height, format, true));
            return S_OK;
        });
    }

    HRESULT CreateBitmapFromSource(IWICBitmapSource* source, WICBitmapCreateCacheOption,
                                   IWICBitmap** bitmap) override
    {
        return guarded([&]() -> HRESULT {
            if (!bitmap)
                return E_INVALIDARG;
            *bitmap = nullptr;
            if (!source)
                return E_INVALIDARG;
            return bitmap_from_source(source, bitmap);
        });
    }

private:
    ~imaging_factory() override = default;

    // Three cases are handled. A decoder frame gives its codec, either deferred or fully decoded.
    // A still-deferred bitmap passes its codec on, so copying it does not force a decode. Anything
    // else is copied through copy_source.
    static HRESULT bitmap_from_source(IWICBitmapSource* source, IWICBitmap** bitmap)
    {
        // JPEG, PNG and plain BMP stay in their file until their pixels are
        // needed, so that a thumbnail can be decoded at a reduced size.
        if (auto* frame = dynamic_cast<frame_decode*>(source)) {
            if (frame->codec()->decodes_lazily()) {
                *bitmap = memory_bitmap::create_deferred(frame->codec());
                return S_OK;
            }
            pixel_buffer pixels;
            // The codec is called directly instead of the frame's whole_picture. The new bitmap
            // therefore gets its own pixels, even if the frame already holds a decoded copy.
            const HRESULT hr = frame->codec()->decode(pixels);
            if (SUCCEEDED(hr))
                *bitmap = memory_bitmap::create(std::move(pixels));
            return hr;
        }
        if (auto* deferred = dynamic_cast<memory_bitmap*>(source)) {
            if (codec_ptr codec = deferred->deferred_codec()) {
                *bitmap = memory_bitmap::create_deferred(std::move(codec));
                return S_OK;
            }
        }
        // Converters, scalers and bitmaps that already hold pixels end up here. The copied pixels
        // are moved into the new bitmap.
        pixel_buffer pixels;
        const HRESULT hr = copy_source(source, pixels);
        if (SUCCEEDED(hr))
            *bitmap = memory_bitmap::create(std::move(pixels));
        return hr;
    }
};

// Registers the factory during static initialisation of this file.
[[maybe_unused]] const bool registered = (register_imaging_factory(), true);

} // namespace

// A null out pointer gets E_POINTER here, where the factory's own methods answer E_INVALIDARG. The
// local ref keeps the new object alive across QueryInterface, which alone decides which interface
// the caller receives.
HRESULT create_imaging_factory(REFIID iid, void** object)
{
    return guarded([&]() -> HRESULT {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        ref<imaging_factory> factory(new imaging_factory());
        return factory->QueryInterface(iid, object);
    });
}

// This also runs from the static `registered` initialiser in this file.
void register_imaging_factory()
{
    com::register_class(CLSID_WICImagingFactory, create_imaging_factory);
}

} // namespace wic
