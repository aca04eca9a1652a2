#include "app/image_loader.h"

#include "app/picture_fit.h"
#include "app/picture_ground.h"
#include "trovix/filesystem.h"
#include "trovix/image.h"

namespace zelk {

namespace image = trovix::windows::image;

bool image_loader::start(const trovix::path_t& path, unsigned width, unsigned height,
                         const GUID& format)
{
    try {
        if (!trovix::is_file(path))
            return false;
        // One writer per record: the previous worker ends before the next one starts.
        (void)worker.wait(INFINITE);
        worker =
            trovix::thread(&image_loader::load_image_worker, &info, path, width, height, format);
        return true;
    } catch (...) {
        return false;
    }
}

bool image_loader::load_image_worker(image_loader_info_t* info, trovix::path_t path, unsigned width,
                                     unsigned height, GUID format)
{
    if (info == nullptr)
        return false;
    // A worker's thread is new: this factory's guard initialises COM on it.
    image::factory fac(COINIT_APARTMENTTHREADED);
    image::bitmap picture(fac);
    picture.load(path, 0);
    if (!ScaleToFit(picture, width, height))
        return false;
    // While the scaled picture still has its alpha: 16-bit pixels have none.
    if (!LayOverGround(picture))
        return false;
    if (!picture.convert(format))
        return false;
    const trovix::lock_guard<trovix::critical_section> guard(&info->section);
    info->stream.seek_put(0, 0);
    info->stream.seek_get(0, 0);
    return picture.write(info->stream);
}

} // namespace zelk
