#pragma once
// The pixel-format converter.

#include "wic/wincodec.h"

namespace wic {

// A new converter with its one reference.
IWICFormatConverter* create_converter();

} // namespace wic
