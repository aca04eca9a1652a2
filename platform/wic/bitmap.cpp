/*
 * An in-memory WIC bitmap whose pixels are either given at creation or decoded once from a codec
 * on first full access. Lock checks the flags and the area, makes sure the pixels exist, and then,
 * under the mutex, hands out a bitmap_lock that points into the pixel buffer. Many readers or a
 * single writer may hold locks at a time. Each lock holds a reference to its bitmap and calls
 * end_lock when its last reference goes. picture_for_fit lets an undecoded bitmap decode a fitted
 * copy into the caller's scratch buffer without keeping it.
 */
#include "wic/bitmap.h"

#include <algorithm>

#include "wic/com_support.h"
#include "wic/pixel_format.h"

namespace wic {
namespace {

// A view of one rectangle of the owner's pixels. The shared reference keeps the bitmap, and so the
// buffer, alive as long as the lock.
class bitmap_lock final : public com::object<IWICBitmapLock> {
public:
    bitmap_lock(memory_bitmap* owner, const WICRect& area, bool write, const pixel_buffer& pixels)
        : owner_(ref<memory_bitmap>::share(owner)), area_(area), write_(write),
          stride_(pixels.stride), format_(pixels.format)
    {
        // Byte offset of the area's first pixel. Example: stride 400, X=10, Y=2, 32 bits per pixel
        // gives 2*400 + 10*4 = 840.
        const std::size_t offset = std::size_t(area.Y) * pixels.stride +
                                   std::size_t(area.X) * (find_format(format_)->bits / 8);
        data_ = pixels.data.get() + offset;
        // The size is a full stride for each area row, capped at what is left of the buffer.
        // Example: buffer 1200, offset 840, Height 3 gives min(1200, 360) = 360.
        size_ =
            UINT(std::min(std::size_t(pixels.stride) * UINT(area.Height), pixels.size() - offset));
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return answer_query(iid, object, {{&IID_IUnknown, this}, {&IID_IWICBitmapLock, this}});
    }
    HRESULT GetSize(UINT* width, UINT* height) override
    {
        if (!width || !height)
            return E_INVALIDARG;
        *width = UINT(area_.Width);
        *height = UINT(area_.Height);
        return S_OK;
    }
    HRESULT GetStride(UINT* stride) override
    {
        if (!stride)
            return E_INVALIDARG;
        *stride = stride_;
        return S_OK;
    }
    HRESULT GetDataPointer(UINT* buffer_size, WICInProcPointer* data) override
    {
        if (!buffer_size || !data)
            return E_INVALIDARG;
        *buffer_size = size_;
        *data = data_;
        return S_OK;
    }
    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        *format = format_;
        return S_OK;
    }

private:
    // Private, so only the final Release ends the lock; it then returns its reader or writer count
    // to the owner.
    ~bitmap_lock() override { owner_->end_lock(write_); }

    ref<memory_bitmap> owner_;
    WICRect area_;
    bool write_;
    UINT stride_;
    GUID format_;
    BYTE* data_ = nullptr;
    UINT size_ = 0;
};

} // namespace

memory_bitmap::memory_bitmap(UINT width, UINT height, const GUID& format)
    : width_(width), height_(height), format_(format)
{
}

memory_bitmap* memory_bitmap::create(pixel_buffer pixels)
{
    auto* bitmap = new memory_bitmap(pixels.width, pixels.height, pixels.format);
    bitmap->pixels_ = std::move(pixels);
    return bitmap;
}

memory_bitmap* memory_bitmap::create_deferred(codec_ptr codec)
{
    auto* bitmap = new memory_bitmap(codec->width(), codec->height(), codec->format());
    bitmap->codec_ = std::move(codec);
    return bitmap;
}

HRESULT memory_bitmap::QueryInterface(REFIID iid, void** object)
{
    return answer_query(
        iid, object,
        {{&IID_IUnknown, this}, {&IID_IWICBitmapSource, this}, {&IID_IWICBitmap, this}});
}

HRESULT memory_bitmap::GetSize(UINT* width, UINT* height)
{
    if (!width || !height)
        return E_INVALIDARG;
    *width = width_;
    *height = height_;
    return S_OK;
}

HRESULT memory_bitmap::GetPixelFormat(WICPixelFormatGUID* format)
{
    if (!format)
        return E_INVALIDARG;
    *format = format_;
    return S_OK;
}

HRESULT memory_bitmap::Lock(const WICRect* rect, DWORD flags, IWICBitmapLock** lock)
{
    return guarded([&]() -> HRESULT {
        if (!lock)
            return E_INVALIDARG;
        *lock = nullptr;
        // At least one of read and write must be set and no other bit; read together with write
        // counts as a write lock.
        if ((flags & (WICBitmapLockRead | WICBitmapLockWrite)) == 0 ||
            (flags & ~DWORD(WICBitmapLockRead | WICBitmapLockWrite)) != 0)
            return E_INVALIDARG;
        WICRect area;
        HRESULT hr = resolve_area(width_, height_, rect, area);
        if (FAILED(hr))
            return hr;
        const pixel_buffer* pixels = nullptr;
        // Called before this function takes mutex_, because whole_picture locks the same
        // non-recursive mutex itself.
        hr = whole_picture(pixels);
        if (FAILED(hr))
            return hr;
        const bool write = (flags & WICBitmapLockWrite) != 0;
        const std::lock_guard guard(mutex_);
        // A writer shuts out every other lock, and readers shut out a writer; readers can share.
        if (writer_ || (write && readers_ > 0))
            return WINCODEC_ERR_ALREADYLOCKED;
        *lock = new bitmap_lock(this, area, write, *pixels);
        // The counts change only after the lock object has been built.
        if (write)
            writer_ = true;
        else
            ++readers_;
        return S_OK;
    });
}

void memory_bitmap::end_lock(bool write) noexcept
{
    const std::lock_guard guard(mutex_);
    // The check keeps the reader count from going below zero.
    if (write)
        writer_ = false;
    else if (readers_ > 0)
        --readers_;
}

HRESULT memory_bitmap::whole_picture(const pixel_buffer*& out)
{
    const std::lock_guard guard(mutex_);
    // Decodes once; dropping the codec afterwards makes later calls reuse the pixels.
    if (!pixels_.data) {
        if (!codec_)
            return WINCODEC_ERR_WRONGSTATE;
        pixel_buffer decoded;
        // A failed decode keeps the codec and the empty pixels, so a later call tries again.
        const HRESULT hr = codec_->decode(decoded);
        if (FAILED(hr))
            return hr;
        pixels_ = std::move(decoded);
        codec_.reset();
    }
    out = &pixels_;
    return S_OK;
}

HRESULT memory_bitmap::picture_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& scratch,
                                       const pixel_buffer*& out)
{
    // While the bitmap is undecoded, a fitted picture goes into scratch and the bitmap stays
    // undecoded. Once decoded, the whole picture is used.
    const codec_ptr codec = deferred_codec();
    if (!codec)
        return whole_picture(out);
    const HRESULT hr = codec->decode_for_fit(fit_width, fit_height, scratch);
    if (SUCCEEDED(hr))
        out = &scratch;
    return hr;
}

codec_ptr memory_bitmap::deferred_codec()
{
    const std::lock_guard guard(mutex_);
    // Null once the pixels exist, even though the codec is released only by whole_picture.
    return pixels_.data ? nullptr : codec_;
}

} // namespace wic
