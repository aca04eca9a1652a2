#pragma once
// Row conversion between the pixel formats of the layer.

#include "wic/pixel_format.h"

namespace wic {

// Converts `width` pixels of one row. Both formats must be known. Channels narrowed to 5
// or 6 bits are rounded, widened ones bit-replicated; the unused byte of 32bppBGR and a
// missing alpha become 0xFF; colour becomes grey by the Rec. 601 weights.
void convert_row(const format_desc& from, const BYTE* in, const format_desc& to, BYTE* out,
                 UINT width) noexcept;

} // namespace wic
