/*
 * Shrinks a picture by whole factor x factor blocks while it arrives one row at a time from the
 * top. add_row adds each row's bytes into one running sum per output column and channel. emit
 * turns those sums into rounded means for one output row, then clears them. It runs once factor
 * rows have come in, or once the last row has. The sums are the only state kept between rows, so
 * rows must come in order, and only the first height of them count.
 */
#include "wic/box_reduce.h"

#include <algorithm>

namespace wic {

UINT box_factor_for_fit(UINT width, UINT height, UINT fit_width, UINT fit_height) noexcept
{
    if (fit_width == 0 || fit_height == 0)
        return 1;
    // Whole division keeps the result at least twice the fit: 4000 x 3000 into 256 x 256 gives
    // 4000/512 = 7 and 3000/512 = 5, so the factor is 5, leaving 800 x 600.
    const std::uint64_t by_width = width / (2 * std::uint64_t(fit_width));
    const std::uint64_t by_height = height / (2 * std::uint64_t(fit_height));
    const std::uint64_t factor = std::min({by_width, by_height, std::uint64_t(max_box_factor)});
    // A factor of 0 or 1, as when the fit is over half the picture, means no reduction.
    return factor < 2 ? 1 : UINT(factor);
}

box_reducer::box_reducer(UINT width, UINT height, UINT channels, UINT factor, pixel_buffer& out)
    : width_(width), height_(height), channels_(channels), factor_(factor), out_(out),
      sums_(std::size_t((width + factor - 1) / factor) * channels, 0)
{
}

namespace {

template <UINT Channels>
void add_blocks(const BYTE* row, UINT width, UINT factor, std::uint32_t* sums) noexcept
{
    for (UINT x = 0; x < width; x += factor, sums += Channels) {
        // The last block of a row may be narrower: width 10 with factor 4 sums blocks of 4, 4 and
        // 2 pixels.
        const UINT n = std::min(factor, width - x);
        for (UINT i = 0; i < n; ++i, row += Channels)
            for (UINT c = 0; c < Channels; ++c)
                sums[c] += row[c];
    }
}

} // namespace

void box_reducer::add_row(const BYTE* row) noexcept
{
    // Extra rows are ignored, so emit never writes past the output's last row.
    if (row_ >= height_)
        return;
    switch (channels_) {
    case 1:
        add_blocks<1>(row, width_, factor_, sums_.data());
        break;
    case 3:
        add_blocks<3>(row, width_, factor_, sums_.data());
        break;
    case 4:
        add_blocks<4>(row, width_, factor_, sums_.data());
        break;
    default:
        break;
    }
    ++row_;
    if (++rows_in_block_ == factor_ || row_ == height_)
        emit();
}

void box_reducer::emit() noexcept
{
    BYTE* out = out_.row(out_row_++);
    const UINT out_width = UINT(sums_.size() / channels_);
    for (UINT bx = 0; bx < out_width; ++bx) {
        const UINT columns = std::min(factor_, width_ - bx * factor_);
        // The divisor counts only the pixels really summed: the 2-column edge block of a final
        // 3-row band averages 6 pixels.
        const std::uint32_t count = columns * rows_in_block_;
        for (UINT c = 0; c < channels_; ++c) {
            std::uint32_t& sum = sums_[std::size_t(bx) * channels_ + c];
            *out++ = BYTE((sum + count / 2) / count);
            sum = 0;
        }
    }
    rows_in_block_ = 0;
}

} // namespace wic
