/*
 * Gets the whole picture of a source as a pixel_buffer. A pixel_provider lends its own buffer, and
 * any other source is copied through CopyPixels into a buffer the caller owns.
 */
#include "wic/pixel_provider.h"

#include "wic/pixel_format.h"

namespace wic {

HRESULT copy_source(IWICBitmapSource* source, pixel_buffer& out)
{
    UINT width = 0, height = 0;
    GUID format{};
    HRESULT hr = source->GetSize(&width, &height);
    if (SUCCEEDED(hr))
        hr = source->GetPixelFormat(&format);
    if (FAILED(hr))
        return hr;
    if (!find_format(format))
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (width == 0 || height == 0)
        return E_INVALIDARG;
    hr = check_limits(width, height);
    if (FAILED(hr))
        return hr;
    // The format and the limits are checked just above, so this throws only when memory runs out.
    pixel_buffer copy = allocate_pixels(width, height, format, false);
    hr = source->CopyPixels(nullptr, copy.stride, UINT(copy.size()), copy.data.get());
    // out is replaced only on success, so a failed copy leaves it as it was.
    if (SUCCEEDED(hr))
        out = std::move(copy);
    return hr;
}

HRESULT source_pixels(IWICBitmapSource* source, pixel_buffer& scratch, const pixel_buffer*& out)
{
    // A lent buffer lives as long as the provider; a copied one lives as long as scratch.
    if (auto* provider = dynamic_cast<pixel_provider*>(source))
        return provider->whole_picture(out);
    const HRESULT hr = copy_source(source, scratch);
    if (SUCCEEDED(hr))
        out = &scratch;
    return hr;
}

} // namespace wic
