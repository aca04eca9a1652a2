#pragma once
// Reading a whole picture file from a stream.

#include <cstdint>
#include <vector>

#include "com/objidl.h"

namespace wic {

// No supported picture within the size limits needs a larger file.
constexpr std::uint64_t max_file_size = std::uint64_t(1) << 30;

// Reads from the stream's position to its end. Files larger than the layer accepts give
// WINCODEC_ERR_IMAGESIZEOUTOFRANGE; a failing read gives WINCODEC_ERR_STREAMREAD.
HRESULT read_stream(IStream* stream, std::vector<BYTE>& out);

} // namespace wic
