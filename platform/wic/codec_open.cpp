/*
 * Picks a decoder by the file's first bytes: up to eight are read and checked against the JPEG,
 * PNG and BMP signatures in that order.
 */
#include <algorithm>
#include <cstring>

#include "wic/codec.h"

namespace wic {
namespace {

bool starts_with(const std::vector<BYTE>& head, std::initializer_list<BYTE> magic)
{
    return head.size() >= magic.size() &&
           std::memcmp(head.data(), magic.begin(), magic.size()) == 0;
}

} // namespace

HRESULT open_codec(const source_ptr& bytes, codec_ptr& out)
{
    if (!bytes)
        return E_INVALIDARG;
    // A file shorter than eight bytes gives a shorter head, which fails every signature longer
    // than it.
    std::vector<BYTE> head(std::size_t(std::min<std::uint64_t>(bytes->size(), 8)));
    const HRESULT hr = bytes->read(0, head.data(), head.size());
    if (FAILED(hr))
        return hr;
    if (starts_with(head, {0xFF, 0xD8, 0xFF}))
        return open_jpeg(bytes, out);
    if (starts_with(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return open_png(bytes, out);
    // Two bytes are enough to choose BMP; open_bmp checks the rest of the header.
    if (starts_with(head, {'B', 'M'}))
        return open_bmp(bytes, out);
    return WINCODEC_ERR_COMPONENTNOTFOUND;
}

} // namespace wic
