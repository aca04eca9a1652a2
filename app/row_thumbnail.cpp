// The row's thumbnail: decoded on the row's worker, copied into its 16-bit picture on the
// user-interface thread.
#include "app/item_view.h"
#include "app/row_geometry.h"
#include "app/thumbnail_copy.h"
#include "trovix/error.h"
#include "trovix/filesystem.h"
#include "trovix/image.h"

namespace image = trovix::windows::image;

bool TItemView::LoadThumbnail(const trovix::path_t& path)
{
    if (!FImage)
        return false;
    if (!trovix::is_file(path))
        return false;
    return FLoader.start(path, ThumbnailBox, ThumbnailBox, GUID_WICPixelFormat16bppBGR565);
}

bool TItemView::ShowImage()
{
    image::bitmap picture(image::default_factory::get());
    if (FLoader.worker.get_result() != trovix::thread::ended)
        return false;
    {
        const trovix::lock_guard<trovix::critical_section> guard(&FLoader.info.section);
        const bool read = picture.read(FLoader.info.stream);
        // A record is shown once: bytes of an earlier, longer record that may lie behind it
        // are never taken for the next one.
        FLoader.info.stream.seek_get(0, trovix::memory_stream<unsigned char>::seek_end);
        if (!read)
            return false;
    }
    if (!picture.has_picture() || !FImage)
        return false;

    const image::bitmap_lock lock(picture);
    if (lock.locked() && picture.last_error() == S_OK) {
        const ThumbnailPixels pixels{lock.data(),        lock.width(),       lock.height(),
                                     lock.stride(),      lock.buffer_size(), lock.bits_per_pixel(),
                                     lock.pixel_format()};
        if (!CopyThumbnail(pixels, *FImage->Picture->Bitmap))
            return false;
    }
    if (picture.last_error() != S_OK)
        throw trovix::windows::error_hresult("image.last_error()", picture.last_error(),
                                             "Lumivant_MainUnit", "TItemView::ShowImage", 244);
    FImage->Invalidate();
    return true;
}
