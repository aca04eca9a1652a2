#pragma once
// Pictures for the benchmarks that compress like photographs: smooth shapes with fine noise,
// shifted per variant, so that every row of a page has its own picture.

#include <algorithm>
#include <cmath>
#include <random>

#include "wic/fixtures.h"

inline wic_test::picture photo_like(int variant, unsigned width, unsigned height)
{
    std::mt19937 noise(static_cast<unsigned>(7 + variant));
    const double phase = variant * 0.7;
    return wic_test::make_picture(width, height, [&](UINT x, UINT y) {
        const int n = static_cast<int>(noise() % 9) - 4;
        const auto channel = [&](double v) {
            return static_cast<BYTE>(std::clamp(static_cast<int>(v) + n, 0, 255));
        };
        return wic_test::rgba{channel(128 + 90 * std::sin(x / 97.0 + phase) * std::cos(y / 131.0)),
                              channel(120 + 100 * std::sin((x + 2 * y) / 211.0 - phase)),
                              channel(100 + 80 * std::cos((3 * x - y) / 157.0 + phase)), 255};
    });
}
