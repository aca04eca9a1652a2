/*
 * Computes the size a picture takes in a box by way of image::fit_to_aspect, then scales a bitmap
 * to it; ScaleToFit reads the bitmap's own size and feeds it to FittedSize.
 */
#include "app/picture_fit.h"

#include <algorithm>

namespace image = trovix::windows::image;

image::rect_t FittedSize(std::uint32_t box_width, std::uint32_t box_height,
                         std::uint32_t source_width, std::uint32_t source_height) noexcept
{
    image::rect_t box{0, 0, box_width, box_height};
    image::fit_to_aspect(box, source_width, source_height, false);
    // A box with a zero side is returned as fit_to_aspect left it; otherwise a side the fit leaves
    // at 0, as for a very wide picture, is raised to one pixel.
    if (box_width == 0 || box_height == 0)
        return box;
    box.width = std::max<std::uint32_t>(box.width, 1);
    box.height = std::max<std::uint32_t>(box.height, 1);
    return box;
}

bool ScaleToFit(image::bitmap& picture, std::uint32_t box_width, std::uint32_t box_height)
{
    if (!picture.has_picture())
        return false;
    const image::rect_t size = picture.size();
    if (picture.last_error() != S_OK)
        return false;
    return picture.scale(FittedSize(box_width, box_height, size.width, size.height), false, false);
}
