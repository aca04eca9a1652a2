#pragma once
// The high-quality cubic resampler behind the scaler.

#include "wic/pixel_buffer.h"

namespace wic {

// Resamples `from` into `to` (already sized, same format) with the Catmull-Rom filter,
// widened by the reduction factor when shrinking so that every source pixel counts.
HRESULT resample(const pixel_buffer& from, pixel_buffer& to);

} // namespace wic
