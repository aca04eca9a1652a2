// The picture operations of the factory: decode, measure, copy, scale, convert, lock.
#include <cstring>

#include "trovix/image.h"

namespace trovix::windows::image {

namespace {
// Runs a platform call that creates an object and hands it to `holder` only on success.
template <typename Interface, typename Call>
HRESULT create_into(_intern::com_ptr<Interface>& holder, Call&& call)
{
    Interface* raw = nullptr;
    const HRESULT result = call(&raw);
    // A failing call that still produced an object has it released here, so holder never takes a
    // half-made object.
    if (FAILED(result)) {
        if (raw != nullptr)
            raw->Release();
        return result;
    }
    // A success code with no object counts as E_POINTER, so callers can use holder.get() whenever
    // a success code comes back.
    if (raw == nullptr)
        return E_POINTER;
    holder.reset(raw);
    return result;
}

constexpr DWORD lock_read_write = WICBitmapLockRead | WICBitmapLockWrite;
constexpr std::uint16_t stream_read_deny_none = 0x301;
} // namespace

HRESULT factory::get_pixel_format(IWICBitmapSource* source, GUID& format) const
{
    if (source == nullptr || ptr_.get() == nullptr)
        return E_POINTER;
    return source->GetPixelFormat(&format);
}

HRESULT factory::get_size(IWICBitmapSource* source, rect_t& size) const
{
    if (source == nullptr || ptr_.get() == nullptr)
        return E_POINTER;
    UINT width = 0;
    UINT height = 0;
    const HRESULT result = source->GetSize(&width, &height);
    if (FAILED(result))
        return result;
    size = rect_t{0, 0, width, height};
    return result;
}

HRESULT factory::get_bits_per_pixel(REFGUID format, pixel_format_info_t& info) const
{
    if (ptr_.get() == nullptr)
        return E_POINTER;
    // The format GUID is looked up as a component; any kind of component other than a pixel format
    // gives E_FAIL below.
    _intern::com_ptr<IWICComponentInfo> component;
    HRESULT result = create_into(component, [&](IWICComponentInfo** out) {
        return ptr_.get()->CreateComponentInfo(format, out);
    });
    if (FAILED(result))
        return result;
    WICComponentType type{};
    result = component.get()->GetComponentType(&type);
    if (FAILED(result))
        return result;
    if (type != WICPixelFormat)
        return E_FAIL;
    _intern::com_ptr<IWICPixelFormatInfo> pixel_info;
    result = create_into(pixel_info, [&](IWICPixelFormatInfo** out) {
        return component.get()->QueryInterface(IID_IWICPixelFormatInfo,
                                               reinterpret_cast<void**>(out));
    });
    if (FAILED(result))
        return result;
    UINT bits = 0;
    result = pixel_info.get()->GetBitsPerPixel(&bits);
    if (FAILED(result))
        return result;
    // Only bits_per_pixel is written; info.format is left to the caller.
    info.bits_per_pixel = bits;
    return result;
}

HRESULT factory::get_format_info(IWICBitmapSource* source, pixel_format_info_t& info) const
{
    GUID format{};
    const HRESULT result = get_pixel_format(source, format);
    if (FAILED(result))
        return result;
    // info.format is set even when the bits-per-pixel lookup after it fails.
    info.format = format;
    return get_bits_per_pixel(format, info);
}

HRESULT factory::create_bitmap_from_source(IWICBitmapSource* source, bitmap_ptr& target) const
{
    if (source == nullptr || ptr_.get() == nullptr)
        return E_POINTER;
    return create_into(target, [&](IWICBitmap** out) {
        // WICBitmapCacheOnLoad makes the new bitmap hold its own pixels, so the decoder, converter
        // or scaler behind the source can go once this returns.
        return ptr_.get()->CreateBitmapFromSource(source, WICBitmapCacheOnLoad, out);
    });
}

HRESULT factory::load_bitmap(const path_t& path, std::uint32_t frame, bitmap_ptr& target) const
{
    if (path.empty())
        return E_INVALIDARG;
    if (ptr_.get() == nullptr)
        return E_POINTER;
    // Per the factory's declaration, a file that cannot be opened raises here instead of returning
    // an HRESULT.
    const stream_t stream = create_stream_on_file(path, stream_flags{stream_read_deny_none});

    _intern::com_ptr<IWICBitmapDecoder> decoder;
    HRESULT result = create_into(decoder, [&](IWICBitmapDecoder** out) {
        return ptr_.get()->CreateDecoderFromStream(stream.get(), nullptr,
                                                   WICDecodeMetadataCacheOnDemand, out);
    });
    if (FAILED(result))
        return result;
    UINT frames = 0;
    result = decoder.get()->GetFrameCount(&frames);
    if (FAILED(result))
        return result;
    // Checked before frames - 1 is taken, which would wrap around for zero frames.
    if (frames == 0)
        return E_FAIL;
    // An index past the last frame takes the last one: frame 5 of a three-frame file loads index
    // 2.
    const UINT index = frame < frames ? frame : frames - 1;
    _intern::com_ptr<IWICBitmapFrameDecode> decoded;
    result = create_into(
        decoded, [&](IWICBitmapFrameDecode** out) { return decoder.get()->GetFrame(index, out); });
    if (FAILED(result))
        return result;
    return create_bitmap_from_source(decoded.get(), target);
}

HRESULT factory::create_bitmap(const rect_t& size, REFGUID format, bitmap_ptr& target) const
{
    // A zero side is refused before WIC is asked.
    if (size.width == 0 || size.height == 0)
        return E_INVALIDARG;
    if (ptr_.get() == nullptr)
        return E_POINTER;
    return create_into(target, [&](IWICBitmap** out) {
        return ptr_.get()->CreateBitmap(size.width, size.height, format, WICBitmapCacheOnLoad, out);
    });
}

HRESULT factory::convert_bitmap(IWICBitmapSource* source, REFGUID format, bitmap_ptr& target) const
{
    if (source == nullptr || ptr_.get() == nullptr)
        return E_POINTER;
    GUID current{};
    HRESULT result = get_pixel_format(source, current);
    if (FAILED(result))
        return result;
    // The same format needs no converter: the source is just copied through
    // create_bitmap_from_source.
    if (std::memcmp(&current, &format, sizeof(GUID)) == 0)
        return create_bitmap_from_source(source, target);

    _intern::com_ptr<IWICFormatConverter> converter;
    result = create_into(converter, [&](IWICFormatConverter** out) {
        return ptr_.get()->CreateFormatConverter(out);
    });
    if (FAILED(result))
        return result;
    BOOL can_convert = FALSE;
    result = converter.get()->CanConvert(current, format, &can_convert);
    if (FAILED(result))
        return result;
    if (!can_convert)
        return E_FAIL;
    pixel_format_info_t wanted{};
    result = get_bits_per_pixel(format, wanted);
    if (FAILED(result))
        return result;
    // Formats above 8 bits per pixel convert without dithering. Formats of 8 bits or fewer use
    // error diffusion with a fixed palette picked by depth, such as halftone 256 for 8 bits; any
    // other depth gets a custom palette.
    const WICBitmapDitherType dither =
        wanted.bits_per_pixel > 8 ? WICBitmapDitherTypeNone : WICBitmapDitherTypeErrorDiffusion;
    result = converter.get()->Initialize(source, format, dither, nullptr, 0.0,
                                         palette_type_for_bpp(wanted));
    if (FAILED(result))
        return result;
    return create_bitmap_from_source(converter.get(), target);
}

HRESULT factory::scale_bitmap(IWICBitmapSource* source, rect_t& box, bitmap_ptr& target,
                              bool keep_aspect, bool centre) const
{
    if (source == nullptr || ptr_.get() == nullptr)
        return E_POINTER;
    rect_t size{};
    HRESULT result = get_size(source, size);
    if (FAILED(result))
        return result;
    // Without keep_aspect the picture is stretched to the box as given. With it, the fitted box
    // and its centring offset are written back to the caller's box.
    if (keep_aspect)
        fit_to_aspect(box, size.width, size.height, centre);

    _intern::com_ptr<IWICBitmapScaler> scaler;
    result = create_into(
        scaler, [&](IWICBitmapScaler** out) { return ptr_.get()->CreateBitmapScaler(out); });
    if (FAILED(result))
        return result;
    result = scaler.get()->Initialize(source, box.width, box.height,
                                      WICBitmapInterpolationModeHighQualityCubic);
    if (FAILED(result))
        return result;
    return create_bitmap_from_source(scaler.get(), target);
}

HRESULT factory::lock_bitmap(const bitmap_ptr& source, lock_ptr& lock) const
{
    // A holder that already has a lock is refused, so each holder carries at most one lock at a
    // time.
    if (source.get() == nullptr || lock.get() != nullptr)
        return E_INVALIDARG;
    if (ptr_.get() == nullptr)
        return E_POINTER;
    rect_t size{};
    const HRESULT result = get_size(source.get(), size);
    if (FAILED(result))
        return result;
    // The whole picture is locked for reading and writing; to_wic_rect clamps sides beyond INT's
    // range.
    const WICRect area = to_wic_rect(size);
    return create_into(lock, [&](IWICBitmapLock** out) {
        return source.get()->Lock(&area, lock_read_write, out);
    });
}

HRESULT factory::unlock_bitmap(lock_ptr& lock) const
{
    if (ptr_.get() == nullptr)
        return E_POINTER;
    if (lock.get() == nullptr)
        return E_INVALIDARG;
    // Resetting the holder lets the lock interface go, which ends the lock; a pixel pointer taken
    // from it must not be used after this.
    lock.reset();
    return S_OK;
}

} // namespace trovix::windows::image
