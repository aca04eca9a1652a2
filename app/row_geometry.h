#pragma once
// Where the controls of a row stand, derived from the picture's bounds so that a change of
// the thumbnail box moves the rest with it.

#include "vcl/system.h"

struct RowGeometry {
    TRect picture;
    TRect backdrop;
    TRect label;
    TRect memo;
    TRect memo_frame;
};

inline constexpr int ThumbnailBox = 140;

// The bounds of a row's controls for a row `width` pixels wide. The label reaches past the
// row's right edge; it does not size itself, so the overflow is clipped.
constexpr RowGeometry RowGeometryFor(int width)
{
    constexpr int left = 11;
    constexpr int top = 11;
    constexpr int box = ThumbnailBox;
    const auto bounds = [](int l, int t, int w, int h) { return TRect{l, t, l + w, t + h}; };
    const auto grown = [](TRect r, int by) {
        return TRect{r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
    };
    RowGeometry g{};
    g.picture = bounds(left, top, box, box);
    g.backdrop = grown(g.picture, 1);
    g.label = bounds(left + box + 20, 1, width - left - box - 3, 25);
    g.memo = bounds(left + box + 10, top + 20, width - left - box - 20, box - 32);
    g.memo_frame = grown(g.memo, 2);
    return g;
}
