#pragma once
// The bytes of a picture file, read by its codec when it needs them: from the stream the
// file was opened on, or from memory where that stream cannot seek or tell its size.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "com/objidl.h"
#include "wic/com_support.h"

namespace wic {

class byte_source {
public:
    // The bytes from the stream's position to its end as they are now. The stream is kept
    // and left at its end, where reading it whole would have left it.
    // WINCODEC_ERR_IMAGESIZEOUTOFRANGE for a file larger than the layer accepts.
    static HRESULT open(IStream* stream, std::shared_ptr<const byte_source>& out);
    static std::shared_ptr<const byte_source> in_memory(std::vector<BYTE> bytes);

    // The size the file had when it was opened.
    std::uint64_t size() const noexcept { return size_; }

    // Exactly `count` bytes from `position`. WINCODEC_ERR_BADIMAGE where the file no longer
    // holds them (it changed since it was opened), WINCODEC_ERR_STREAMREAD when the stream
    // fails. Throws nothing, so that the decoders' callbacks may call it.
    HRESULT read(std::uint64_t position, BYTE* buffer, std::size_t count) const noexcept;

    // The whole file.
    HRESULT read_all(std::vector<BYTE>& out) const;

    byte_source(ref<IStream> stream, std::uint64_t start, std::uint64_t size,
                std::vector<BYTE> bytes) noexcept
        : stream_(std::move(stream)), start_(start), size_(size), bytes_(std::move(bytes))
    {
    }

private:
    HRESULT read_locked(std::uint64_t position, BYTE* buffer, std::size_t count) const;

    const ref<IStream> stream_; // null: the bytes are in memory
    const std::uint64_t start_;
    const std::uint64_t size_;
    const std::vector<BYTE> bytes_;
    mutable std::mutex mutex_; // the stream has one position
};

using source_ptr = std::shared_ptr<const byte_source>;

// Reads a source forwards through a buffer, so that small reads cost no call to the stream
// each; reads before the buffer or larger than it go to the source.
class buffered_reader {
public:
    explicit buffered_reader(const byte_source& source, std::size_t buffer_size = 1u << 16)
        : source_(source), buffer_(buffer_size)
    {
    }

    HRESULT read(std::uint64_t position, BYTE* out, std::size_t count) noexcept;

private:
    const byte_source& source_;
    std::vector<BYTE> buffer_;
    std::uint64_t buffer_at_ = 0;
    std::size_t buffered_ = 0;
};

} // namespace wic
