#pragma once
// The IWICBitmapSource methods of the objects that hold (or compute) their whole picture.

#include "com/object.h"
#include "wic/com_support.h"
#include "wic/pixel_provider.h"

namespace wic {

// Every picture of the layer claims the usual screen resolution.
inline HRESULT default_resolution(double* dpi_x, double* dpi_y) noexcept
{
    if (!dpi_x || !dpi_y)
        return E_INVALIDARG;
    *dpi_x = *dpi_y = 96.0;
    return S_OK;
}

template <typename Interface>
class picture_source : public com::object<Interface>, public pixel_provider {
public:
    HRESULT GetResolution(double* dpi_x, double* dpi_y) override
    {
        return default_resolution(dpi_x, dpi_y);
    }

    HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT buffer_size, BYTE* buffer) override
    {
        return guarded([&] {
            const pixel_buffer* pixels = nullptr;
            const HRESULT hr = this->whole_picture(pixels);
            return FAILED(hr) ? hr : copy_area(*pixels, rect, stride, buffer_size, buffer);
        });
    }

protected:
    ~picture_source() override = default;
};

} // namespace wic
