#include <cstring>

#include "wic/codec.h"

namespace wic {
namespace {

bool starts_with(const std::vector<BYTE>& bytes, std::initializer_list<BYTE> magic)
{
    return bytes.size() >= magic.size() &&
           std::memcmp(bytes.data(), magic.begin(), magic.size()) == 0;
}

} // namespace

HRESULT open_codec(const file_bytes& bytes, codec_ptr& out)
{
    if (!bytes)
        return E_INVALIDARG;
    if (starts_with(*bytes, {0xFF, 0xD8, 0xFF}))
        return open_jpeg(bytes, out);
    if (starts_with(*bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return open_png(bytes, out);
    if (starts_with(*bytes, {'B', 'M'}))
        return open_bmp(bytes, out);
    return WINCODEC_ERR_COMPONENTNOTFOUND;
}

} // namespace wic
