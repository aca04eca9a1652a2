/*
 * Gives codecs the bytes of a picture file at any position. A stream that can seek and tell its
 * size is kept and read on demand. Any other stream is copied into memory from its position on.
 * Every read is checked against the size taken at open. buffered_reader refills a buffer from each
 * requested position, so that small forward reads reuse it.
 */
#include "wic/byte_source.h"

#include <algorithm>
#include <cstring>

#include "wic/stream_bytes.h"
#include "wic/wincodec.h"

namespace wic {

HRESULT byte_source::open(IStream* stream, std::shared_ptr<const byte_source>& out)
{
    ULARGE_INTEGER start{};
    STATSTG stat{};
    // The size counts from the current position; a stream whose position lies past its reported
    // size is read into memory instead.
    if (stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &start) == S_OK &&
        stream->Stat(&stat, STATFLAG_NONAME) == S_OK && stat.cbSize.QuadPart >= start.QuadPart) {
        const std::uint64_t size = stat.cbSize.QuadPart - start.QuadPart;
        if (size > max_file_size)
            return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
        if (stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, nullptr) != S_OK)
            return WINCODEC_ERR_STREAMREAD;
        out = std::make_shared<byte_source>(ref<IStream>::share(stream), start.QuadPart, size,
                                            std::vector<BYTE>());
        return S_OK;
    }
    std::vector<BYTE> bytes;
    const HRESULT hr = read_stream(stream, bytes);
    if (FAILED(hr))
        return hr;
    out = in_memory(std::move(bytes));
    return S_OK;
}

std::shared_ptr<const byte_source> byte_source::in_memory(std::vector<BYTE> bytes)
{
    const std::uint64_t size = bytes.size();
    return std::make_shared<byte_source>(ref<IStream>(), 0, size, std::move(bytes));
}

HRESULT byte_source::read(std::uint64_t position, BYTE* buffer, std::size_t count) const noexcept
{
    try {
        return read_locked(position, buffer, count);
    } catch (...) {
        // The mutex; nothing may leave through the decoders' callbacks.
        return WINCODEC_ERR_STREAMREAD;
    }
}

HRESULT byte_source::read_locked(std::uint64_t position, BYTE* buffer, std::size_t count) const
{
    // Written so that position + count cannot overflow; anything past the size taken at open is
    // BADIMAGE.
    if (position > size_ || count > size_ - position)
        return WINCODEC_ERR_BADIMAGE;
    if (!stream_) {
        if (count > 0)
            std::memcpy(buffer, bytes_.data() + position, count);
        return S_OK;
    }
    // Seek and Read share the stream's one position, so two reads at once would mix their bytes
    // without the lock.
    const std::lock_guard guard(mutex_);
    LARGE_INTEGER to{};
    to.QuadPart = LONGLONG(start_ + position);
    if (stream_->Seek(to, STREAM_SEEK_SET, nullptr) != S_OK)
        return WINCODEC_ERR_STREAMREAD;
    std::size_t done = 0;
    while (done < count) {
        // Each Read asks for at most 1 GiB, so that the request fits a ULONG.
        const ULONG want = ULONG(std::min<std::size_t>(count - done, 1u << 30));
        ULONG got = 0;
        if (FAILED(stream_->Read(buffer + done, want, &got)))
            return WINCODEC_ERR_STREAMREAD;
        // A stream that ends before `count` bytes has shrunk since open; without this the loop
        // would spin forever.
        if (got == 0)
            return WINCODEC_ERR_BADIMAGE;
        // Taking the smaller value keeps a stream that reports more than it was asked for from
        // pushing `done` past `count`.
        done += std::min(got, want);
    }
    return S_OK;
}

HRESULT byte_source::read_all(std::vector<BYTE>& out) const
{
    std::vector<BYTE> bytes(static_cast<std::size_t>(size_));
    const HRESULT hr = read(0, bytes.data(), bytes.size());
    // On failure `out` keeps what it held.
    if (SUCCEEDED(hr))
        out = std::move(bytes);
    return hr;
}

HRESULT buffered_reader::read(std::uint64_t position, BYTE* out, std::size_t count) noexcept
{
    // A request is served from the buffer only when it lies wholly inside it: a buffer at 1000
    // holding 65536 bytes serves reads ending by 66536.
    if (position >= buffer_at_ && position - buffer_at_ + count <= buffered_) {
        std::memcpy(out, buffer_.data() + (position - buffer_at_), count);
        return S_OK;
    }
    // Reads larger than the buffer go straight to the source and keep the buffer as it was.
    if (count > buffer_.size())
        return source_.read(position, out, count);
    if (position > source_.size() || count > source_.size() - position)
        return WINCODEC_ERR_BADIMAGE;
    // Near the end of the file the buffer fills only up to the end, which still covers `count`
    // after the check above.
    const std::size_t fill =
        std::size_t(std::min<std::uint64_t>(buffer_.size(), source_.size() - position));
    // Cleared first, so a failed fill leaves no stale bytes marked as valid.
    buffered_ = 0;
    const HRESULT hr = source_.read(position, buffer_.data(), fill);
    if (FAILED(hr))
        return hr;
    buffer_at_ = position;
    buffered_ = fill;
    std::memcpy(out, buffer_.data(), count);
    return S_OK;
}

} // namespace wic
