#pragma once
// The clean-up of what interrupted replacements left behind.

#include "trovix/path_t.h"

namespace trovix {

// Removes the temporary files that an interrupted replacement left in `folder`: regular
// files whose names have the hidden pattern the replacements use, nothing else.
void remove_stale_temporaries(const path_t& folder);

} // namespace trovix
