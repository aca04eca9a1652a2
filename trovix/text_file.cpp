#include "trovix/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "trovix/atomic_file.h"
#include "trovix/encoding.h"
#include "trovix/file_stream.h"
#include "win32/stdio.h"

namespace trovix {

namespace {

constexpr std::size_t default_chunk = 4096;

std::size_t chunk_or_default(std::size_t chunk_size)
{
    return chunk_size == 0 ? default_chunk : chunk_size;
}

// The mark (when given) and then the bytes, written to an open file.
bool write_encoded(std::FILE* file, const encoding_info* mark, const void* bytes, std::size_t count)
{
    byte_ostream stream(file);
    if (mark != nullptr && mark->bom_length != 0) {
        stream.write(mark->bom, mark->bom_length);
        if (stream.fail())
            return false;
    }
    if (count != 0 &&
        !write_stream(stream, default_chunk, static_cast<const unsigned char*>(bytes), count))
        return false;
    return !stream.flush().fail();
}

// The mark (when given) and then the bytes, as the new content of the file at `path`.
bool replace_file(const char16_t* path, const encoding_info* mark, const void* bytes,
                  std::size_t count)
{
    if (path == nullptr)
        return false;
    atomic_file target(path);
    return target.is_open() && write_encoded(target.file(), mark, bytes, count) && target.commit();
}

// Converts the text to the encoding and hands its mark and bytes to `write`. A text that
// cannot be converted never reaches it.
template <typename Write> bool write_in_encoding(const u8string& text, int encoding, Write&& write)
{
    if (encoding == 1) {
        u16string converted;
        if (!utf8_to_utf16(text, converted))
            return false;
        u16string_writer writer(std::move(converted));
        return write(writer);
    }
    if (encoding == 2) {
        _intern::u16be_string converted;
        if (!utf8_to_utf16be(text, converted))
            return false;
        u16be_string_writer writer(std::move(converted));
        return write(writer);
    }
    u8string_writer writer(&text);
    return write(writer);
}

// The mark each writer puts first: UTF-16 always has one, UTF-8 only when asked for.
const encoding_info* mark_of(const u8string_writer&, bool bom)
{
    return bom ? get_encoding_info(0) : nullptr;
}
const encoding_info* mark_of(const u16string_writer&, bool)
{
    return get_encoding_info(1);
}
// The units are held byte-swapped, so memory order is big-endian order.
const encoding_info* mark_of(const u16be_string_writer&, bool)
{
    return get_encoding_info(2);
}

// The bytes in memory order as 16-bit units.
void copy_bytes(char16_t* units, const std::vector<unsigned char>& bytes)
{
    if (!bytes.empty())
        std::memcpy(units, bytes.data(), bytes.size());
}

template <typename Writer> std::size_t byte_count(const Writer& writer)
{
    return writer.text().size() * sizeof(typename Writer::string_type::value_type);
}

} // namespace

bool write_text_file(const u8string& text, const path_t& path, int encoding, bool bom)
{
    // The writers take a zero-terminated path, which would cut such a path short.
    if (path.find(u'\0') != path_t::npos)
        return false;
    return write_in_encoding(text, encoding, [&](auto& writer) {
        return replace_file(path.c_str(), mark_of(writer, bom), writer.text().data(),
                            byte_count(writer));
    });
}

bool write_text(std::FILE* file, const u8string& text, int encoding, bool bom)
{
    return file != nullptr && write_in_encoding(text, encoding, [&](auto& writer) {
               return write_encoded(file, mark_of(writer, bom), writer.text().data(),
                                    byte_count(writer));
           });
}

std::uint64_t encoded_text_size(const u8string& text, int encoding, bool bom) noexcept
{
    if (encoding != 1 && encoding != 2)
        return text.size() + (bom ? get_encoding_info(0)->bom_length : 0);
    // One unit for each character, two for those beyond U+FFFF (a four-byte sequence).
    std::uint64_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return 2 * units + get_encoding_info(static_cast<std::uint32_t>(encoding))->bom_length;
}

bool write_utf8_file(u8string_writer& writer, const char16_t* path, bool bom)
{
    return replace_file(path, mark_of(writer, bom), writer.text().data(), byte_count(writer));
}

bool write_utf16le_file(u16string_writer& writer, const char16_t* path, bool bom)
{
    return replace_file(path, mark_of(writer, bom), writer.text().data(), byte_count(writer));
}

bool write_utf16be_file(u16be_string_writer& writer, const char16_t* path, bool bom)
{
    return replace_file(path, mark_of(writer, bom), writer.text().data(), byte_count(writer));
}

bool write_stream(std::basic_ostream<unsigned char>& stream, std::size_t chunk_size,
                  const unsigned char* bytes, std::size_t count)
{
    if (bytes == nullptr || count == 0)
        return false;
    const std::size_t chunk = chunk_or_default(chunk_size);
    std::size_t left = count;
    while (left != 0 && !stream.fail()) {
        const std::size_t take = std::min(chunk, left);
        stream.write(bytes, static_cast<std::streamsize>(take));
        if (stream.fail())
            break;
        bytes += take;
        left -= take;
    }
    return left == 0;
}

namespace {

constexpr int nothing_read = 3;

// read_stream with a limit: a stream larger than `limit` bytes gives 3 before anything the
// size of it is allocated.
int read_stream_within(std::vector<unsigned char>& destination, std::size_t chunk_size,
                       std::basic_istream<unsigned char>& stream, std::uint64_t limit)
{
    std::uint64_t size = 0;
    {
        istream_state<unsigned char> saved(stream);
        stream.seekg(0, std::ios_base::end);
        const auto end = static_cast<std::streamoff>(stream.tellg());
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    if (stream.fail() || size == 0 || size > limit)
        return nothing_read;

    istream_state<unsigned char> saved(stream);
    stream.seekg(0, std::ios_base::beg);
    std::vector<unsigned char> first(std::min<std::uint64_t>(chunk_or_default(chunk_size), size));
    stream.read(first.data(), static_cast<std::streamsize>(first.size()));
    const auto got = static_cast<std::size_t>(stream.gcount());
    if (got == 0)
        return nothing_read;

    const encoding_info* found = detect_encoding(first.data(), std::min<std::size_t>(got, 8));
    const std::size_t mark = found->bom_length;
    destination.resize(static_cast<std::size_t>(size - mark));
    std::copy(first.begin() + static_cast<std::ptrdiff_t>(mark),
              first.begin() + static_cast<std::ptrdiff_t>(got), destination.begin());
    std::size_t filled = got - mark;
    // Bytes beyond the measured size are not taken; a file that shrank meanwhile
    // gives what it still had.
    if (filled < destination.size() && got == first.size()) {
        stream.read(destination.data() + filled,
                    static_cast<std::streamsize>(destination.size() - filled));
        filled += static_cast<std::size_t>(stream.gcount());
    }
    destination.resize(filled);
    return found->id > 2 ? 0 : static_cast<int>(found->id);
}

// The text of the bytes in encoding `id` as UTF-8; false when they cannot be a text of it:
// an odd count of UTF-16 bytes or a surrogate without its partner, which no UTF-8 text could
// give back.
bool decode_text(const std::vector<unsigned char>& bytes, int id, u8string& text)
{
    switch (id) {
    case 0:
        text.assign(bytes.begin(), bytes.end());
        return true;
    case 1: {
        if (bytes.size() % 2 != 0)
            return false;
        u16string units(bytes.size() / 2, u'\0');
        copy_bytes(units.data(), bytes);
        if (!is_well_formed_utf16(units))
            return false;
        utf16_to_utf8(units, text);
        return true;
    }
    case 2: {
        if (bytes.size() % 2 != 0)
            return false;
        _intern::u16be_string units(bytes.size() / 2, u'\0');
        copy_bytes(units.data(), bytes);
        if (!is_well_formed_utf16be(units))
            return false;
        utf16be_to_utf8(units, text);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int read_stream(std::vector<unsigned char>& destination, std::size_t chunk_size,
                std::basic_istream<unsigned char>& stream)
try {
    return read_stream_within(destination, chunk_size, stream,
                              std::numeric_limits<std::uint64_t>::max());
} catch (const std::bad_alloc&) {
    destination.clear();
    return nothing_read;
}

bool read_utf8_text(std::basic_istream<unsigned char>& stream, u8string& destination)
try {
    std::vector<unsigned char> bytes;
    const int id = read_stream_within(bytes, default_chunk, stream, text_file_size_limit);
    u8string text;
    if (!decode_text(bytes, id, text))
        return false;
    destination = std::move(text);
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

text_file::text_file(const path_t& path)
{
    if (path.find(u'\0') != path_t::npos)
        return;
    try {
        u8string_reader reader(&text);
        const file_ptr file(_wfopen(path.c_str(), u"rb"));
        byte_istream stream(file.get());
        read_utf8_text(stream, reader.destination());
    } catch (const std::bad_alloc&) {
        text.clear();
    }
}

} // namespace trovix
