#pragma once
// The imaging factory (one per thread that decodes pictures) and the process-wide default
// factory of the main thread.

#include <cstdint>

#include "trovix/com.h"
#include "trovix/counter.h"
#include "trovix/image_types.h"
#include "trovix/memory_stream.h"
#include "trovix/not_copyable.h"
#include "trovix/path_t.h"
#include "wic/wincodec.h"

namespace trovix::windows {
template <> struct interface_id<IWICImagingFactory> {
    static constexpr IID value = IID_IWICImagingFactory;
};
} // namespace trovix::windows

namespace trovix::windows::image {

class bitmap;

using bitmap_ptr = _intern::com_ptr<IWICBitmap>;
using lock_ptr = _intern::com_ptr<IWICBitmapLock>;
using byte_stream = memory_stream<unsigned char>;

inline constexpr std::uint32_t max_bound_bitmaps = 65535;

// One IWICImagingFactory with the COM apartment of the thread that built it. Every
// operation reports through its HRESULT; a target holder changes only on success.
class factory : public com, public counter<factory, max_bound_bitmaps> {
    using bound_counter = counter<factory, max_bound_bitmaps>;

public:
    // The number of bound bitmaps (the COM guard's count is com::count()).
    using bound_counter::count;

    explicit factory(DWORD coinit);
    // Never throws: with bitmaps still bound it reports on stderr and leaks the interface.
    ~factory();

    // Raises std::runtime_error while bitmaps are bound.
    void check_no_resources() const;

    bool bind_bitmap(const bitmap& bmp) noexcept;
    void unbind_bitmap(const bitmap& bmp) noexcept;

    HRESULT get_pixel_format(IWICBitmapSource* source, GUID& format) const;
    HRESULT get_size(IWICBitmapSource* source, rect_t& size) const;
    HRESULT get_bits_per_pixel(REFGUID format, pixel_format_info_t& info) const;
    HRESULT get_format_info(IWICBitmapSource* source, pixel_format_info_t& info) const;

    HRESULT create_bitmap_from_source(IWICBitmapSource* source, bitmap_ptr& target) const;
    // Raises error_hresult when the file cannot be opened; every other failure is returned.
    HRESULT load_bitmap(const path_t& path, std::uint32_t frame, bitmap_ptr& target) const;
    HRESULT create_bitmap(const rect_t& size, REFGUID format, bitmap_ptr& target) const;
    HRESULT convert_bitmap(IWICBitmapSource* source, REFGUID format, bitmap_ptr& target) const;
    // With keep_aspect the box is fitted first (and stays fitted when a later step fails).
    HRESULT scale_bitmap(IWICBitmapSource* source, rect_t& box, bitmap_ptr& target,
                         bool keep_aspect, bool centre) const;

    HRESULT lock_bitmap(const bitmap_ptr& source, lock_ptr& lock) const;
    HRESULT unlock_bitmap(lock_ptr& lock) const;

    // The raw bitmap record: a 28-byte big-endian header, then the locked pixel rows.
    HRESULT write_bitmap(const bitmap_ptr& source, byte_stream& stream) const;
    HRESULT read_bitmap(byte_stream& stream, bitmap_ptr& target) const;

private:
    _intern::com_ptr<IWICImagingFactory> ptr_;
};

// The factory of the main thread, built once at start-up (init_library_statics) and
// handed out only to the thread that built it.
class default_factory : not_copyable {
public:
    explicit default_factory(DWORD coinit);

    // The default factory on the thread that built it; null on every other thread and
    // before it was built.
    static default_factory* instance() noexcept;
    // The embedded factory; an assertion raises on any other thread.
    static factory& get();
    // Builds the default factory on the calling thread unless it is built; gives instance().
    static default_factory* ensure_created();
    // Destroys it after checking that no bitmap is bound (raises otherwise and keeps it).
    static void destroy();

    factory& embedded() noexcept { return factory_; }

private:
    DWORD creator_;
    factory factory_;
};

} // namespace trovix::windows::image
