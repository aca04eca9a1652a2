#pragma once
// Fitting a picture into the row's thumbnail box or the preview's box.

#include <cstdint>

#include "trovix/image.h"

// The size of a picture of source_width x source_height fitted into box_width x box_height
// as the picture layer fits it (aspect kept, the limiting side filled), except that a side
// the fit cuts to nothing stays one pixel: a very wide or tall picture shows as a line of
// its colours. A box without area fits nothing.
trovix::windows::image::rect_t FittedSize(std::uint32_t box_width, std::uint32_t box_height,
                                          std::uint32_t source_width,
                                          std::uint32_t source_height) noexcept;

// Scales `picture` to its fitted size in the box. False, with the bitmap's last error, when
// it holds no picture or the picture layer fails.
bool ScaleToFit(trovix::windows::image::bitmap& picture, std::uint32_t box_width,
                std::uint32_t box_height);
