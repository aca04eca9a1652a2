#pragma once
// Shrinking by a whole factor while a picture is decoded row by row: every output pixel is
// the rounded mean of its factor x factor block (smaller at the right and bottom edges).

#include <cstdint>
#include <vector>

#include "wic/pixel_buffer.h"

namespace wic {

// The largest factor (at most max_box_factor) that leaves at least twice fit_width x
// fit_height; 1 when there is none.
UINT box_factor_for_fit(UINT width, UINT height, UINT fit_width, UINT fit_height) noexcept;

constexpr UINT max_box_factor = 1024; // keeps the block sums within 32 bits

class box_reducer {
public:
    // `out` receives ceil(width / factor) x ceil(height / factor) pixels of `channels`
    // bytes; its format must have that many bytes per pixel.
    box_reducer(UINT width, UINT height, UINT channels, UINT factor, pixel_buffer& out);

    // Rows in order from the top.
    void add_row(const BYTE* row) noexcept;

private:
    void emit() noexcept;

    UINT width_;
    UINT height_;
    UINT channels_;
    UINT factor_;
    pixel_buffer& out_;
    std::vector<std::uint32_t> sums_;
    UINT rows_in_block_ = 0;
    UINT row_ = 0;
    UINT out_row_ = 0;
};

} // namespace wic
