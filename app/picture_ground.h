#pragma once
// Laying a picture with transparency over the sky-blue ground that fills the row's
// thumbnail box and the preview, before its pixels are reduced to formats without alpha.

#include <cstdint>

#include "trovix/image.h"
#include "vcl/graphics.h"

struct GroundColour {
    BYTE blue;
    BYTE green;
    BYTE red;
};

// The brush of the row's box and of the preview's shape.
constexpr GroundColour PictureGround{static_cast<BYTE>(clSkyBlue >> 16),
                                     static_cast<BYTE>(clSkyBlue >> 8),
                                     static_cast<BYTE>(clSkyBlue)};

// Rows of 32bppBGRA pixels with straight alpha a: each channel becomes
// a * colour + (1 - a) * ground, rounded, and the alpha opaque. An opaque pixel keeps its
// colour, a transparent one shows the ground whatever colour it stores.
void LayRowsOverGround(BYTE* data, std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                       GroundColour ground) noexcept;

// Lays `picture` over `ground` in place when it is 32bppBGRA, the one format of the
// picture layer that carries alpha; every other picture is opaque and stays as it is. False
// when its pixels cannot be reached.
bool LayOverGround(trovix::windows::image::bitmap& picture, GroundColour ground = PictureGround);
