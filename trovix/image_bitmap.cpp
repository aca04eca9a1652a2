// Bitmaps bound to a factory and their locks.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "trovix/image.h"

namespace trovix::windows::image {

bitmap::bitmap(factory& fac)
{
    bind(fac);
}

bitmap::~bitmap()
{
    if (is_locked()) {
        // Releasing under a live lock would leave the lock's owner pointing at freed pixels.
        std::fprintf(stderr, "trovix: bitmap is locked; the bitmap is leaked\n");
        // Neither extra reference is ever given back, so the lock and the picture stay alive past
        // this bitmap. release() is skipped as well, so the factory goes on counting this bitmap
        // as bound.
        if (lock_)
            lock_->AddRef();
        if (picture_)
            picture_->AddRef();
        return;
    }
    release();
}

void bitmap::check_not_locked() const
{
    if (is_locked())
        throw std::runtime_error("bitmap is locked");
}

void bitmap::release()
{
    // An unbound bitmap has nothing to release, so a second call does nothing.
    if (fac_ == nullptr)
        return;
    // The lock check applies only when there is a picture, and the picture goes before the factory
    // forgets this bitmap.
    if (has_picture()) {
        check_not_locked();
        picture_.reset();
    }
    fac_->unbind_bitmap(*this);
    fac_ = nullptr;
}

template <typename Operation> bool bitmap::unless_locked(Operation operation)
{
    // An operation that throws leaves last_error_ at its previous value, because the assignment
    // never happens.
    last_error_ = is_locked() ? E_ACCESSDENIED : operation(get_factory());
    return last_error_ == S_OK;
}

bool bitmap::load(const path_t& path, std::uint32_t frame)
{
    return unless_locked(
        [&](const factory& fac) { return fac.load_bitmap(path, frame, picture_); });
}

bool bitmap::scale(const rect_t& box, bool keep_aspect, bool centre)
{
    if (!has_picture())
        return false;
    if (is_locked()) {
        last_error_ = E_ACCESSDENIED;
        return false;
    }
    // scale_bitmap may refit the box it gets, so it works on a copy and the caller's box stays as
    // passed.
    rect_t fitted = box;
    bitmap_ptr scaled;
    last_error_ = get_factory().scale_bitmap(picture_.get(), fitted, scaled, keep_aspect, centre);
    if (last_error_ == S_OK)
        picture_ = std::move(scaled);
    return last_error_ == S_OK;
}

GUID bitmap::get_pixel_format()
{
    GUID format = GUID_WICPixelFormatDontCare;
    if (has_picture())
        last_error_ = get_factory().get_pixel_format(picture_.get(), format);
    return format;
}

bool bitmap::convert(REFGUID format)
{
    if (!has_picture())
        return false;
    if (is_locked()) {
        last_error_ = E_ACCESSDENIED;
        return false;
    }
    // A picture already in the wanted format counts as converted with no new work; this also
    // overwrites the error that get_pixel_format just set.
    if (get_pixel_format() == format) {
        last_error_ = S_OK;
        return true;
    }
    bitmap_ptr converted;
    last_error_ = get_factory().convert_bitmap(picture_.get(), format, converted);
    if (last_error_ == S_OK)
        picture_ = std::move(converted);
    return last_error_ == S_OK;
}

rect_t bitmap::size()
{
    rect_t result{};
    if (has_picture())
        last_error_ = get_factory().get_size(picture_.get(), result);
    return result;
}

bool bitmap::write(byte_stream& stream)
{
    return unless_locked([&](const factory& fac) { return fac.write_bitmap(picture_, stream); });
}

bool bitmap::read(byte_stream& stream)
{
    return unless_locked([&](const factory& fac) { return fac.read_bitmap(stream, picture_); });
}

HRESULT bitmap::lock(lock_data_t& data)
{
    if (is_locked()) {
        last_error_ = E_ACCESSDENIED;
        return last_error_;
    }
    factory& fac = get_factory();
    // With no picture this returns E_POINTER before any lock is tried.
    HRESULT result = fac.get_format_info(picture_.get(), data.format);
    if (result == S_OK)
        result = fac.lock_bitmap(picture_, lock_);
    if (result == S_OK) {
        IWICBitmapLock* const held = lock_.get();
        UINT buffer_size = 0;
        UINT width = 0;
        UINT height = 0;
        UINT stride = 0;
        // The empty branches stop at the first failing query and keep its HRESULT in result. data
        // is filled only when all three succeed, though data.data may already be written.
        if (FAILED(result = held->GetDataPointer(&buffer_size, &data.data))) {
        } else if (FAILED(result = held->GetSize(&width, &height))) {
        } else if (FAILED(result = held->GetStride(&stride))) {
        } else {
            data.buffer_size = buffer_size;
            data.rect = rect_t{0, 0, width, height};
            data.stride = stride;
        }
        // A lock that cannot describe itself is of no use to anyone: let it go.
        if (FAILED(result))
            (void)fac.unlock_bitmap(lock_);
    }
    last_error_ = result;
    return result;
}

HRESULT bitmap::unlock()
{
    if (!is_locked()) {
        last_error_ = S_OK;
        return S_OK;
    }
    // If get_factory raises a std::exception (it asserts when unbound), E_POINTER is returned and
    // last_error_ is left as it was.
    try {
        last_error_ = get_factory().unlock_bitmap(lock_);
        return last_error_;
    } catch (const std::exception&) {
        return E_POINTER;
    }
}

bitmap_lock::bitmap_lock(bitmap& bmp)
{
    // bitmap_ is still null here, so this does nothing; bitmap_ is set only after a successful
    // lock, which makes locked() the test of success.
    unlock();
    if (bmp.lock(data_) == S_OK)
        bitmap_ = &bmp;
}

bitmap_lock::~bitmap_lock()
{
    unlock();
}

void bitmap_lock::unlock()
{
    if (bitmap_ == nullptr)
        return;
    (void)bitmap_->unlock();
    // Cleared so that a second unlock() or the destructor does nothing.
    bitmap_ = nullptr;
}

} // namespace trovix::windows::image
