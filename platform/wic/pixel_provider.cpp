#include "wic/pixel_provider.h"

#include "wic/pixel_format.h"

namespace wic {

HRESULT source_pixels(IWICBitmapSource* source, pixel_buffer& scratch, const pixel_buffer*& out)
{
    if (auto* provider = dynamic_cast<pixel_provider*>(source))
        return provider->whole_picture(out);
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
        return WINCODEC_ERR_BADIMAGE;
    hr = check_limits(width, height);
    if (FAILED(hr))
        return hr;
    pixel_buffer copy = allocate_pixels(width, height, format, false);
    hr = source->CopyPixels(nullptr, copy.stride, UINT(copy.size()), copy.data.get());
    if (FAILED(hr))
        return hr;
    scratch = std::move(copy);
    out = &scratch;
    return S_OK;
}

} // namespace wic
