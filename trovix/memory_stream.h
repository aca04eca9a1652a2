#pragma once
// An in-memory byte stream with independent read and write positions.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trovix/not_copyable.h"

namespace trovix {

// Both sides always span the whole vector, so each side is kept as its position's offset
// from the beginning: offsets survive the reallocation of an append unchanged. The vector
// is never shrunk; rewriting a record of the same or a smaller size allocates nothing.
template <typename Byte> class memory_stream : public not_copyable {
public:
    // Seek origins.
    static constexpr int seek_begin = 0;
    static constexpr int seek_current = 1;
    static constexpr int seek_end = 2;

    memory_stream() = default;

    // Move a position `offset` bytes away from the beginning, the current position or the
    // end, kept inside the data; any other origin, or an empty stream, gives the
    // beginning. The new position counted from the beginning.
    std::size_t seek_put(std::int32_t offset, int origin)
    {
        return write_position_ = seek(write_position_, offset, origin);
    }
    std::size_t seek_get(std::int32_t offset, int origin)
    {
        return read_position_ = seek(read_position_, offset, origin);
    }

    // Overwrites from the write position, appends the rest; the count written. The read
    // position keeps its offset.
    std::size_t write(const Byte* source, std::size_t count)
    {
        if (source == nullptr)
            return 0;
        const std::size_t overwrite = std::min(count, data_.size() - write_position_);
        std::copy_n(source, overwrite, data_.begin() + std::ptrdiff_t(write_position_));
        data_.insert(data_.end(), source + overwrite, source + count);
        write_position_ += count;
        return count;
    }

    // Copies up to `count` bytes from the read position; the count copied (0 at the end).
    std::size_t read(Byte* target, std::size_t count)
    {
        if (target == nullptr)
            return 0;
        const std::size_t available = std::min(count, data_.size() - read_position_);
        std::copy_n(data_.begin() + std::ptrdiff_t(read_position_), available, target);
        read_position_ += available;
        return available;
    }

    std::size_t size() const { return data_.size(); }

private:
    // In 64 bits, so that no offset of 32 bits can overflow.
    std::size_t seek(std::size_t position, std::int32_t offset, int origin) const
    {
        const std::int64_t end_offset = std::int64_t(data_.size());
        if (end_offset == 0)
            return 0;
        std::int64_t base = 0;
        switch (origin) {
        case seek_begin:
            base = 0;
            break;
        case seek_current:
            base = std::int64_t(position);
            break;
        case seek_end:
            base = end_offset;
            break;
        default:
            return 0;
        }
        return std::size_t(std::clamp(base + offset, std::int64_t(0), end_offset));
    }

    std::vector<Byte> data_;
    std::size_t read_position_ = 0;
    std::size_t write_position_ = 0;
};

} // namespace trovix
