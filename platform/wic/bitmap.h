#pragma once
// The layer's bitmap: pixels in memory, or the codec that reads them from the file on first
// access.

#include <mutex>

#include "wic/codec.h"
#include "wic/picture_source.h"
#include "wic/wincodec.h"

namespace wic {

class memory_bitmap final : public picture_source<IWICBitmap> {
public:
    // Both give the new object with its one reference.
    static memory_bitmap* create(pixel_buffer pixels);
    static memory_bitmap* create_deferred(codec_ptr codec);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetSize(UINT* width, UINT* height) override;
    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override;
    HRESULT Lock(const WICRect* rect, DWORD flags, IWICBitmapLock** lock) override;

    HRESULT whole_picture(const pixel_buffer*& out) override;
    HRESULT picture_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& scratch,
                            const pixel_buffer*& out) override;

    // The codec while the picture is not decoded yet, else null.
    codec_ptr deferred_codec();
    // Called by a lock when its last reference goes.
    void end_lock(bool write) noexcept;

private:
    memory_bitmap(UINT width, UINT height, const GUID& format);
    ~memory_bitmap() override = default;

    const UINT width_;
    const UINT height_;
    const GUID format_;
    std::mutex mutex_;
    pixel_buffer pixels_;
    codec_ptr codec_;
    int readers_ = 0;
    bool writer_ = false;
};

} // namespace wic
