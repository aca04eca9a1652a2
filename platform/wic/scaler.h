#pragma once
// The bitmap scaler.

#include "wic/wincodec.h"

namespace wic {

// A new scaler with its one reference.
IWICBitmapScaler* create_scaler();

} // namespace wic
