/*
 * Answers requests for information on a pixel format. create_component_info looks up the GUID
 * among the known formats. It wraps the found description in a COM object that reports the type,
 * the GUID, the bits per pixel and the channel count. It answers only for the three interfaces in
 * its table.
 */
#include "wic/component_info.h"

#include "com/object.h"
#include "wic/com_support.h"
#include "wic/pixel_format.h"

namespace wic {
namespace {

class pixel_format_info final : public com::object<IWICPixelFormatInfo> {
public:
    explicit pixel_format_info(const format_desc& desc) : desc_(desc) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return answer_query(iid, object,
                            {{&IID_IUnknown, this},
                             {&IID_IWICComponentInfo, this},
                             {&IID_IWICPixelFormatInfo, this}});
    }
    HRESULT GetComponentType(WICComponentType* type) override
    {
        if (!type)
            return E_INVALIDARG;
        *type = WICPixelFormat;
        return S_OK;
    }
    HRESULT GetCLSID(CLSID* clsid) override
    {
        if (!clsid)
            return E_INVALIDARG;
        *clsid = desc_.guid;
        return S_OK;
    }
    HRESULT GetFormatGUID(GUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        *format = desc_.guid;
        return S_OK;
    }
    HRESULT GetBitsPerPixel(UINT* bits) override
    {
        if (!bits)
            return E_INVALIDARG;
        *bits = desc_.bits;
        return S_OK;
    }
    HRESULT GetChannelCount(UINT* channels) override
    {
        if (!channels)
            return E_INVALIDARG;
        *channels = desc_.channels;
        return S_OK;
    }

private:
    // A private destructor keeps the object from being deleted directly or made on the stack.
    ~pixel_format_info() override = default;

    // Refers to the description that find_format returned rather than copying it, so that entry
    // must live as long as the object.
    const format_desc& desc_;
};

} // namespace

HRESULT create_component_info(REFCLSID component, IWICComponentInfo** info)
{
    // guarded turns a failed allocation of the object into E_OUTOFMEMORY.
    return guarded([&]() -> HRESULT {
        if (!info)
            return E_INVALIDARG;
        *info = nullptr;
        const format_desc* desc = find_format(component);
        if (!desc)
            return WINCODEC_ERR_COMPONENTNOTFOUND;
        *info = new pixel_format_info(*desc);
        return S_OK;
    });
}

} // namespace wic
