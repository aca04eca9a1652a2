#pragma once
// The raw bitmap record that carries a decoded picture from a worker to the main thread:
// a 28-byte big-endian header (data size, width, height, pixel-format GUID), then the pixel
// rows as a lock presents them.

#include <cstddef>
#include <cstdint>

#include "win32/base.h"

namespace trovix::windows::image {

struct raw_header_t {
    std::uint32_t data_size;
    std::uint32_t width;
    std::uint32_t height;
    GUID format;
};
static_assert(sizeof(raw_header_t) == 28, "the record header is 28 bytes");

inline constexpr std::size_t raw_header_size = sizeof(raw_header_t);

// Turns the header between host and record order (its own inverse): on a little-endian
// host the three sizes and the GUID's first three fields are byte-reversed in place.
void swap_raw_header(unsigned char* header) noexcept;

} // namespace trovix::windows::image
