#pragma once
// Component info of the pixel formats.

#include "wic/wincodec.h"

namespace wic {

// WINCODEC_ERR_COMPONENTNOTFOUND for anything but a known pixel format.
HRESULT create_component_info(REFCLSID component, IWICComponentInfo** info);

} // namespace wic
