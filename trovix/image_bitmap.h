#pragma once
// A picture bound to a factory, remembering the HRESULT of its last operation, and a
// scoped lock that gives access to its pixels.

#include <cstdint>

#include "trovix/image_factory.h"
#include "trovix/image_types.h"
#include "trovix/not_copyable.h"
#include "trovix/path_t.h"

namespace trovix::windows::image {

// What a lock reports: rows top to bottom, row r at data + r * stride.
struct lock_data_t {
    std::uint32_t buffer_size = 0;
    BYTE* data = nullptr;
    rect_t rect{};
    std::uint32_t stride = 0;
    pixel_format_info_t format{};
};

class bitmap {
public:
    explicit bitmap(factory& fac);
    // Never throws: a bitmap still locked is reported on stderr and leaked.
    ~bitmap();
    bitmap(const bitmap&) = delete;
    bitmap& operator=(const bitmap&) = delete;

    // Raises the assertion "fac.bind_bitmap(*this)" when the factory is full.
    void bind(factory& fac);
    // Raises the assertion "fac_ != nullptr" when unbound.
    factory& get_factory() const;
    // Unbinds and lets the picture go; raises "bitmap is locked" while locked.
    void release();
    void check_not_locked() const;

    HRESULT last_error() const noexcept { return last_error_; }
    bool has_picture() const noexcept { return picture_.get() != nullptr; }
    bool is_locked() const noexcept { return lock_.get() != nullptr; }

    bool load(const path_t& path, std::uint32_t frame = 0);
    bool scale(const rect_t& box, bool keep_aspect, bool centre);
    bool convert(REFGUID format);
    GUID get_pixel_format();
    rect_t size();
    bool write(byte_stream& stream);
    bool read(byte_stream& stream);

    HRESULT lock(lock_data_t& data);
    HRESULT unlock();

private:
    // E_ACCESSDENIED while locked, else the operation's result; kept as the last error.
    template <typename Operation> bool unless_locked(Operation operation);

    factory* fac_ = nullptr;
    bitmap_ptr picture_;
    lock_ptr lock_;
    HRESULT last_error_ = S_OK;
};

class bitmap_lock : not_copyable {
public:
    explicit bitmap_lock(bitmap& bmp);
    ~bitmap_lock();

    void unlock();

    bool locked() const noexcept { return bitmap_ != nullptr; }
    std::uint32_t buffer_size() const noexcept { return data_.buffer_size; }
    BYTE* data() const noexcept { return data_.data; }
    std::uint32_t width() const noexcept { return data_.rect.width; }
    std::uint32_t height() const noexcept { return data_.rect.height; }
    std::uint32_t stride() const noexcept { return data_.stride; }
    const GUID& pixel_format() const noexcept { return data_.format.format; }
    std::uint32_t bits_per_pixel() const noexcept { return data_.format.bits_per_pixel; }

private:
    bitmap* bitmap_ = nullptr;
    lock_data_t data_{};
};

} // namespace trovix::windows::image
