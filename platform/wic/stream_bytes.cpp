#include "wic/stream_bytes.h"

#include <algorithm>
#include <cstdint>

#include "wic/wincodec.h"

namespace wic {
namespace {

constexpr ULONG chunk = 1u << 20;

// Bytes between the stream's position and its end, when the stream can tell.
std::uint64_t expected_size(IStream* stream)
{
    STATSTG stat{};
    ULARGE_INTEGER position{};
    LARGE_INTEGER zero{};
    if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK ||
        stream->Seek(zero, STREAM_SEEK_CUR, &position) != S_OK ||
        position.QuadPart > stat.cbSize.QuadPart)
        return 0;
    return stat.cbSize.QuadPart - position.QuadPart;
}

} // namespace

HRESULT read_stream(IStream* stream, std::vector<BYTE>& out)
{
    const std::uint64_t expected = expected_size(stream);
    if (expected > max_file_size)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    std::vector<BYTE> bytes;
    bytes.reserve(std::size_t(expected));
    // Reads past the expected size go through a small buffer first, so that the usual
    // stream, which simply ends there, costs no large allocation.
    std::vector<BYTE> spill;
    ULONG spill_size = 4096;
    for (;;) {
        const bool within = bytes.size() < expected;
        const ULONG want =
            within ? ULONG(std::min<std::uint64_t>(expected - bytes.size(), chunk)) : spill_size;
        BYTE* target = nullptr;
        if (within) {
            bytes.resize(bytes.size() + want);
            target = bytes.data() + bytes.size() - want;
        } else {
            spill.resize(want);
            target = spill.data();
        }
        ULONG read = 0;
        const HRESULT hr = stream->Read(target, want, &read);
        read = std::min(read, want);
        if (within) {
            bytes.resize(bytes.size() - (want - read));
        } else {
            bytes.insert(bytes.end(), spill.begin(), spill.begin() + read);
            spill_size = std::min(spill_size * 2, chunk);
        }
        if (FAILED(hr))
            return WINCODEC_ERR_STREAMREAD;
        if (bytes.size() > max_file_size)
            return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
        if (hr != S_OK || read == 0 || (!within && read < want))
            break;
    }
    out = std::move(bytes);
    return S_OK;
}

} // namespace wic
