/*
 * Serves a byte vector to decoders through IStream, so pictures can be decoded without files. Read
 * and Seek share one position that is always clamped to the buffer; Write and SetSize are refused.
 * Tests can shrink the data under an open decoder (cut), make every read fail (fail_reads) or make
 * reads fail past an offset (fail_reads_from), and bytes_read reports how much Read has delivered
 * in total.
 */
#pragma once
// A read-only IStream over bytes in memory, for feeding decoders without files.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "com/object.h"
#include "com/objidl.h"

namespace wic_test {

class memory_stream final : public com::object<IStream> {
public:
    explicit memory_stream(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // All three interfaces are answered with the same IStream pointer, with one reference
        // added for each successful query.
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            AddRef();
            *object = static_cast<IStream*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The file behind the stream changing after a decoder opened it.
    void cut(std::size_t size)
    {
        bytes_.resize(std::min(size, bytes_.size()));
        // Pulling the position back inside the new size keeps the next Read's remaining count,
        // bytes_.size() - position_, from underflowing.
        position_ = std::min(position_, bytes_.size());
    }
    void fail_reads() { failing_ = true; }
    // A disk that cannot read from `position` on.
    void fail_reads_from(std::size_t position) { failing_from_ = position; }
    // Bytes handed out by Read so far.
    std::size_t bytes_read() const { return read_total_; }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        // A read that would end past failing_from_ fails as a whole, even if it starts before it:
        // with failing_from_ 100, position 90 and count 20, 110 > 100 gives STG_E_READFAULT, and
        // the position does not move.
        if (failing_ || (count > 0 && position_ + count > failing_from_)) {
            if (read)
                *read = 0;
            return STG_E_READFAULT;
        }
        const std::size_t n = std::min<std::size_t>(count, bytes_.size() - position_);
        if (n)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        read_total_ += n;
        if (read)
            *read = ULONG(n);
        // A read that is cut short by the end of the data gives S_FALSE, with *read holding the
        // bytes actually copied.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_ACCESSDENIED; }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        // Any origin other than SET or CUR counts from the end.
        const long long base = origin == STREAM_SEEK_SET   ? 0
                               : origin == STREAM_SEEK_CUR ? (long long)position_
                                                           : (long long)bytes_.size();
        const long long target = base + move.QuadPart;
        if (target < 0)
            return E_INVALIDARG;
        // Seeking past the end stops at the end rather than failing: with 50 bytes, SEEK_END with
        // move 10 leaves position 50.
        position_ = std::min<std::size_t>(std::size_t(target), bytes_.size());
        if (position)
            position->QuadPart = position_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return E_POINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        // Only the type and size are filled in; every other field stays zeroed.
        stat->cbSize.QuadPart = bytes_.size();
        return S_OK;
    }

private:
    // Being private, the destructor cannot be reached by outside code, so a stream is made with
    // new, as stream_of does.
    ~memory_stream() override = default;

    std::vector<BYTE> bytes_;
    std::size_t position_ = 0;
    bool failing_ = false;
    std::size_t read_total_ = 0;
    // SIZE_MAX means no offset fails.
    std::size_t failing_from_ = SIZE_MAX;
};

} // namespace wic_test
