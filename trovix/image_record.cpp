// Writing and reading the raw bitmap record.
#include <algorithm>
#include <bit>
#include <cstring>

#include "trovix/image.h"

namespace trovix::windows::image {

namespace {
void reverse(unsigned char* bytes, std::size_t count) noexcept
{
    std::reverse(bytes, bytes + count);
}

// Bytes left between the read position and the end of the stream.
std::uint64_t readable_after_position(byte_stream& stream)
{
    // A position at or past the end gives 0 rather than a wrapped-around count.
    const auto position = static_cast<std::uint64_t>(stream.seek_get(0, 1));
    const auto size = static_cast<std::uint64_t>(stream.size());
    return size > position ? size - position : 0;
}

// Releases the record's own lock on every way out of the writer and the reader.
class scoped_lock {
public:
    explicit scoped_lock(const factory& fac) : fac_(fac) {}
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;
    ~scoped_lock()
    {
        // Nothing to do when lock_bitmap failed and left the holder empty.
        if (lock.get() != nullptr)
            (void)fac_.unlock_bitmap(lock);
    }
    lock_ptr lock;

private:
    // Held by reference, so the guard must not outlive the factory it was built with.
    const factory& fac_;
};
} // namespace

void swap_raw_header(unsigned char* header) noexcept
{
    // On a big-endian host the record order is already the host order, and nothing moves.
    if constexpr (std::endian::native == std::endian::little) {
        // Offsets 0, 4 and 8 are data_size, width and height. 12 is the GUID's 4-byte first field,
        // and 16 and 18 are its two 2-byte fields. The GUID's last eight bytes are a plain byte
        // array and keep their order.
        reverse(header, 4);
        reverse(header + 4, 4);
        reverse(header + 8, 4);
        reverse(header + 12, 4);
        reverse(header + 16, 2);
        reverse(header + 18, 2);
    }
}

HRESULT factory::write_bitmap(const bitmap_ptr& source, byte_stream& stream) const
{
    if (source.get() == nullptr)
        return E_INVALIDARG;
    if (ptr_.get() == nullptr)
        return E_POINTER;
    // locked lets the lock go on every return below, the early failure returns included.
    scoped_lock locked(*this);
    HRESULT result = lock_bitmap(source, locked.lock);
    if (FAILED(result))
        return result;

    raw_header_t header{};
    IWICBitmapLock* const lock = locked.lock.get();
    UINT width = 0;
    UINT height = 0;
    if (FAILED(result = lock->GetSize(&width, &height)))
        return result;
    if (FAILED(result = lock->GetPixelFormat(&header.format)))
        return result;
    UINT data_size = 0;
    BYTE* pixels = nullptr;
    if (FAILED(result = lock->GetDataPointer(&data_size, &pixels)))
        return result;
    if (pixels == nullptr)
        return E_POINTER;
    header.data_size = data_size;
    header.width = width;
    header.height = height;

    // The swap happens in a copy, so header itself stays in host order.
    unsigned char bytes[raw_header_size];
    std::memcpy(bytes, &header, raw_header_size);
    swap_raw_header(bytes);
    if (stream.write(bytes, raw_header_size) != raw_header_size)
        return E_FAIL;
    // A picture with no data writes only the header.
    if (data_size != 0 && stream.write(pixels, data_size) != data_size)
        return E_FAIL;
    return S_OK;
}

HRESULT factory::read_bitmap(byte_stream& stream, bitmap_ptr& target) const
{
    if (stream.size() == 0)
        return E_INVALIDARG;
    if (ptr_.get() == nullptr)
        return E_POINTER;

    unsigned char bytes[raw_header_size];
    // A stream holding less than a whole header gives E_FAIL.
    if (stream.read(bytes, raw_header_size) != raw_header_size)
        return E_FAIL;
    swap_raw_header(bytes);
    raw_header_t header{};
    std::memcpy(&header, bytes, raw_header_size);
    if (header.width == 0 || header.height == 0)
        return E_INVALIDARG;

    // Check the header against itself and against what the stream still holds before
    // anything the size of the picture is allocated.
    pixel_format_info_t format{};
    HRESULT result = get_bits_per_pixel(header.format, format);
    if (FAILED(result))
        return result;
    // Width 3, height 2 at 24 bits per pixel gives a stride of (72 + 31) / 32 * 4 = 12 bytes and a
    // size of 24, so data_size must be exactly 24. A size that overflows 32 bits is refused too.
    std::uint32_t expected = 0;
    if (!buffer_size_for(header.width, header.height, format.bits_per_pixel, expected) ||
        expected != header.data_size)
        return E_INVALIDARG;
    // The stream must still hold all data_size bytes before the picture is created.
    if (readable_after_position(stream) < header.data_size)
        return E_FAIL;

    bitmap_ptr created;
    result = create_bitmap(rect_t{0, 0, header.width, header.height}, header.format, created);
    if (FAILED(result))
        return result;
    {
        // The inner scope ends the lock before the picture is handed to target.
        scoped_lock locked(*this);
        if (FAILED(result = lock_bitmap(created, locked.lock)))
            return result;
        UINT buffer_size = 0;
        BYTE* pixels = nullptr;
        if (FAILED(result = locked.lock.get()->GetDataPointer(&buffer_size, &pixels)))
            return result;
        if (pixels == nullptr)
            return E_POINTER;
        // The locked buffer must be exactly data_size bytes for the read below to fill it.
        if (buffer_size != header.data_size)
            return E_INVALIDARG;
        if (stream.read(pixels, header.data_size) != header.data_size)
            return E_FAIL;
    }
    // target changes only here, after all the pixel data was read.
    target = std::move(created);
    return S_OK;
}

} // namespace trovix::windows::image
