#pragma once
// Text files in UTF-8, UTF-16 LE or UTF-16 BE, told apart by their byte-order mark.
// Texts handed in and out are UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "trovix/not_copyable.h"
#include "trovix/path_t.h"
#include "trovix/ustring.h"

namespace trovix {

struct file_deleter {
    void operator()(std::FILE* file) const noexcept
    {
        if (file != nullptr)
            std::fclose(file);
    }
};
using file_ptr = std::unique_ptr<std::FILE, file_deleter>;

class string_reader_base : public not_copyable {};

// Fills the caller's string when a target is given, else its own text.
template <unsigned Id, typename Traits, typename Alloc>
class string_reader : public string_reader_base {
public:
    using string_type = basic_ustring<Id, Traits, Alloc>;
    explicit string_reader(string_type* target = nullptr) noexcept : target(target) {}
    string_type& destination() noexcept { return target != nullptr ? *target : own_text; }

    string_type own_text;
    string_type* target;
};

class string_writer_base : public not_copyable {};

// Writes the caller's string when a source is given (no copy), else its own text.
template <unsigned Id, typename Traits, typename Alloc>
class string_writer : public string_writer_base {
public:
    using string_type = basic_ustring<Id, Traits, Alloc>;
    explicit string_writer(const string_type* source = nullptr) noexcept : source(source) {}
    explicit string_writer(string_type&& text) noexcept : own_text(std::move(text)) {}
    const string_type& text() const noexcept { return source != nullptr ? *source : own_text; }

    string_type own_text;
    const string_type* source = nullptr;
};

using u8string_writer = string_writer<0, std::char_traits<char>, std::allocator<char>>;
using u16string_writer = string_writer<1, std::char_traits<char16_t>, std::allocator<char16_t>>;
using u16be_string_writer = string_writer<2, std::char_traits<char16_t>, std::allocator<char16_t>>;
using u8string_reader = string_reader<0, std::char_traits<char>, std::allocator<char>>;

// Saves the stream's position and seeks back to it on destruction, unless the stream
// has failed by then.
template <typename CharT, typename Traits = std::char_traits<CharT>>
class istream_state : public not_copyable {
public:
    explicit istream_state(std::basic_istream<CharT, Traits>& stream)
        : stream_(&stream), position_(stream.tellg())
    {
    }
    ~istream_state()
    {
        if (!stream_->fail())
            stream_->seekg(position_);
    }

private:
    std::basic_istream<CharT, Traits>* stream_;
    typename Traits::pos_type position_;
};

// Replaces the file at `path` with the text in encoding 0 (UTF-8; any unknown id counts as
// 0), 1 (UTF-16 LE) or 2 (UTF-16 BE). The mark flag counts for UTF-8 only; the UTF-16
// forms always begin with their mark. An empty text gives the empty file (or the mark
// alone). True when the whole file was written and put in place; on false the old file
// is unchanged.
bool write_text_file(const u8string& text, const path_t& path, int encoding, bool bom);
// The same bytes written to an open file; true when the whole text reached the file's buffer.
bool write_text(std::FILE* file, const u8string& text, int encoding, bool bom);

bool write_utf8_file(u8string_writer& writer, const char16_t* path, bool bom);
bool write_utf16le_file(u16string_writer& writer, const char16_t* path, bool bom);
bool write_utf16be_file(u16be_string_writer& writer, const char16_t* path, bool bom);

// Writes `count` bytes in chunks of `chunk_size` (0 means 4096); true when all were
// written. Null bytes or a count of 0 give false.
bool write_stream(std::basic_ostream<unsigned char>& stream, std::size_t chunk_size,
                  const unsigned char* bytes, std::size_t count);

// Text files larger than this (16 MiB) are refused as unreadable before anything is read.
inline constexpr std::uint64_t text_file_size_limit = 16 * 1024 * 1024;

// The size in bytes of the file that write_text_file would write for the text (a well-formed
// UTF-8 text), its mark included; measured without converting.
std::uint64_t encoded_text_size(const u8string& text, int encoding, bool bom) noexcept;

// Reads the whole stream, from its first byte, into `destination` without the mark.
// Returns the encoding id found by the mark: 0 UTF-8 (also when there is no mark), 1 UTF-16
// LE, 2 UTF-16 BE, or 3 when nothing could be read (also when memory ran out). A read that
// comes up short keeps what was read.
int read_stream(std::vector<unsigned char>& destination, std::size_t chunk_size,
                std::basic_istream<unsigned char>& stream);

// The stream's text as UTF-8; false (destination untouched) when nothing could be read, a
// UTF-16 text has an odd number of bytes or a surrogate without its partner, the stream is
// larger than text_file_size_limit or memory ran out.
bool read_utf8_text(std::basic_istream<unsigned char>& stream, u8string& destination);

// The whole text of a file, read on construction; empty when the file cannot be read
// (read_utf8_text's failures).
class text_file {
public:
    text_file() = default;
    explicit text_file(const path_t& path);

    u8string text;
};

} // namespace trovix
