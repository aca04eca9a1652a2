#pragma once
// The high-quality cubic resampler behind the scaler.

#include "wic/pixel_buffer.h"

namespace wic {

// Resamples `from` into `to` (already sized, same format) with the Catmull-Rom filter,
// widened by the reduction factor when shrinking so that every source pixel counts.
// A reduced `from` covers the picture only up to covered_width x covered_height of its own
// pixels; the rest of its last column and row lies outside the picture.
HRESULT resample(const pixel_buffer& from, pixel_buffer& to, double covered_width,
                 double covered_height);

} // namespace wic
