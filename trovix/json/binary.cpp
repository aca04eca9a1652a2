/*
 * Writes and reads the binary node-tree format. Output goes through sink, which collects records
 * in 64 KiB blocks and keeps the first write failure, so later puts fail at once. put_node writes
 * one record, put_tree adds the child count and recurses into the children, and write_binary_json
 * puts the header in front. Input goes through reader, which learns how many bytes a seekable
 * stream still holds and refuses lengths and counts beyond them. read_node fills one node and
 * read_tree recurses under a depth limit and a byte budget. save_json_binary and load_json_binary
 * bind these to files.
 */
#include "trovix/json/binary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "trovix/atomic_file.h"
#include "trovix/file_stream.h"
#include "trovix/text_file.h"
#include "win32/stdio.h"

namespace trovix::json {

// swap is applied on every read and write, so this assertion is what makes the stored numbers
// big-endian.
static_assert(std::endian::native == std::endian::little, "byte order conversion assumes it");

namespace {

constexpr char magic[5] = {' ', 'j', 's', 'o', 'n'};
constexpr std::int16_t major_version = 1;
constexpr std::int16_t minor_version = 0;
constexpr char notice[] = "Is a binary JSON file you idiot.";
// The notice is zero-padded to this width; 5 + 2 + 2 + 120 bytes make the 129-byte header.
constexpr std::size_t notice_field = 120;
// Bounds the recursion of read_tree, so a deeply nested file fails instead of exhausting the
// stack.
constexpr unsigned max_depth = 1000;
// Reads of unknown length grow by this much at a time, so a lying length costs no more
// memory than the bytes actually present.
constexpr std::size_t read_piece = 1 << 20;

std::uint16_t swap(std::uint16_t v)
{
    return __builtin_bswap16(v);
}
std::uint32_t swap(std::uint32_t v)
{
    return __builtin_bswap32(v);
}
std::uint64_t swap(std::uint64_t v)
{
    return __builtin_bswap64(v);
}

// Collects records in memory and hands them to the stream in large blocks, so a field
// costs a copy rather than a stream call.
class sink {
public:
    // A stream that is already bad starts the sink in the failed state.
    explicit sink(std::ostream& stream)
        : stream_(stream), buffer_(std::make_unique<char[]>(block)), ok_(stream.good())
    {
    }
    sink(const sink&) = delete;
    sink& operator=(const sink&) = delete;

    // A field that would overflow the block flushes it first; one of a whole block or more goes
    // straight to the stream. Example: 60000 bytes buffered and a 10000-byte field: the 60000 are
    // written, then the field is copied to the empty buffer.
    bool put(const void* bytes, std::size_t count)
    {
        if (!ok_)
            return false;
        if (used_ + count > block && !flush())
            return false;
        if (count >= block)
            return ok_ = write_bytes(stream_, bytes, count) == count;
        std::memcpy(buffer_.get() + used_, bytes, count);
        used_ += count;
        return true;
    }

    // Goes through the unsigned type so the sign bits survive the byte swap; only 2-, 4- and
    // 8-byte integers have a swap overload.
    template <typename T> bool put_number(T value)
    {
        using unsigned_type = std::make_unsigned_t<T>;
        const unsigned_type big = swap(static_cast<unsigned_type>(value));
        return put(&big, sizeof big);
    }

    // A 32-bit signed length, then the bytes; a text longer than INT32_MAX fails the whole sink.
    bool put_text(const u8string& text)
    {
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return ok_ = false;
        return put_number(static_cast<std::int32_t>(text.size())) &&
               (text.empty() || put(text.data(), text.size()));
    }

    // used_ is reset even after a failure; ok_ keeps the failure.
    bool flush()
    {
        if (ok_ && used_ != 0)
            ok_ = write_bytes(stream_, buffer_.get(), used_) == used_;
        used_ = 0;
        return ok_;
    }

private:
    static constexpr std::size_t block = 64 * 1024;
    std::ostream& stream_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool ok_;
};

// A real as its integer part (low 32 bits) and its fraction times 10^15. Values without
// an integer form are written as 0.
bool put_real(sink& out, double value)
{
    // Example: -2.5 splits into integral -2 and part -0.5, written as -2 and -500000000000000;
    // reading gives -500000000000000 / 10^15 + -2 = -2.5.
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    if (std::isfinite(value)) {
        double integral = 0;
        const double part = std::modf(value, &integral);
        constexpr double limit = 9223372036854775808.0; // 2^63
        // The clamp comes before the cast, since converting a double outside the int64 range is
        // undefined.
        whole = integral >= limit   ? std::numeric_limits<std::int64_t>::max()
                : integral < -limit ? std::numeric_limits<std::int64_t>::min()
                                    : static_cast<std::int64_t>(integral);
        fraction = static_cast<std::int64_t>(part * std::pow(10.0, 15.0));
    }
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(whole & 0xFFFFFFFF));
    return out.put_number(low) && out.put_number(fraction);
}

// Record layout: name unless array item, one type byte, 16-bit flags, then a payload for integer,
// real, boolean and string only.
bool put_node(sink& out, const node* item)
{
    if (item == nullptr)
        return false;
    const auto& data = item->data;
    if (!data.check_state_flags(sf_array_item) && !out.put_text(data.name))
        return false;
    if (!out.put(&data.type, 1) || !out.put_number(data.state_flags))
        return false;
    switch (data.type) {
    case jt_integer:
        return out.put_number(data.value.integer);
    case jt_real:
        return put_real(out, data.value.real);
    case jt_boolean: {
        const std::uint8_t byte = data.value.boolean ? 1 : 0;
        return out.put(&byte, 1);
    }
    case jt_string:
        return out.put_text(*data.string_ptr());
    default:
        return true;
    }
}

bool put_tree(sink& out, const node* item)
{
    if (!put_node(out, item))
        return false;
    if (!item->data.holds_nodes())
        return true;
    const nodes_t& children = *item->data.nodes_ptr();
    // A child list larger than INT32_MAX cannot be counted in the format and fails the write.
    if (children.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        !out.put_number(static_cast<std::int32_t>(children.size())))
        return false;
    // By index: a walk with next_sibling restarts from the front at every step.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!put_tree(out, children[i]))
            return false;
    return true;
}

// The smallest child record: an array element's type and flags.
constexpr std::uint64_t min_child_record = 3;

// Reading state: the bytes the stream still holds, when it can tell, and how many of them
// the children still to come of the objects and arrays being read need at the least.
struct reader {
    std::istream& stream;
    std::uint64_t left;
    bool size_known;
    std::uint64_t promised = 0;

    // Measures the remaining bytes by seeking to the end and back. On a stream that cannot seek,
    // the failbit from the failed seek is cleared and reads go unchecked by size.
    explicit reader(std::istream& in) : stream(in), left(0), size_known(false)
    {
        if (!stream.good())
            return;
        const auto here = stream.tellg();
        if (here != std::istream::pos_type(-1) && stream.seekg(0, std::ios_base::end)) {
            const auto end = stream.tellg();
            if (end != std::istream::pos_type(-1) && end >= here) {
                left = static_cast<std::uint64_t>(end - here);
                size_known = true;
            }
            stream.seekg(here);
        }
        if (!size_known)
            stream.clear(stream.rdstate() & ~std::ios_base::failbit);
    }

    // Straight from the stream buffer: a field costs no stream sentry.
    bool read(void* buffer, std::size_t count)
    {
        // A short read sets eof and fail, so every later read on this stream fails as well.
        if (!stream.good() || (size_known && count > left))
            return false;
        const auto got = static_cast<std::size_t>(
            stream.rdbuf()->sgetn(static_cast<char*>(buffer), static_cast<std::streamsize>(count)));
        if (got != count) {
            stream.setstate(std::ios_base::eofbit | std::ios_base::failbit);
            return false;
        }
        left -= size_known ? count : 0;
        return true;
    }

    template <typename T> bool read_number(T& value)
    {
        using unsigned_type = std::make_unsigned_t<T>;
        unsigned_type big = 0;
        if (!read(&big, sizeof big))
            return false;
        value = static_cast<T>(swap(big));
        return true;
    }

    // A length-prefixed byte string, checked against what the stream holds.
    bool read_text(u8string& text)
    {
        // A negative length is refused at once.
        std::int32_t length = 0;
        if (!read_number(length) || length < 0)
            return false;
        const auto wanted = static_cast<std::size_t>(length);
        if (size_known && wanted > left)
            return false;
        text.clear();
        while (text.size() < wanted) {
            const std::size_t done = text.size();
            // With a known size the length was checked above, so one piece suffices. Otherwise,
            // example: a claimed 3 MiB with 1.5 MiB present reads one 1 MiB piece, then fails on
            // the second, never holding more than 2 MiB.
            const std::size_t piece = size_known ? wanted : std::min(wanted - done, read_piece);
            text.resize(done + piece);
            if (!read(text.data() + done, piece))
                return false;
        }
        return true;
    }
};

bool read_node(reader& in, node* item)
{
    if (item == nullptr)
        return false;
    bool ok = true;
    // Array items have no name field; append_child sets sf_array_item from the parent's sf_array,
    // which read_node took from the file before any child is read.
    if (!item->data.check_state_flags(sf_array_item)) {
        u8string name;
        ok = in.read_text(name);
        // A root reads its name field but keeps its own name.
        if (ok && !item->data.check_state_flags(sf_root) && !name.empty())
            item->data.set_name(name);
    }
    std::uint8_t type = 0;
    std::uint16_t flags = 0;
    // Of the stored flags only sf_array is used, below.
    if (!ok || !in.read(&type, 1) || !in.read_number(flags))
        return false;

    switch (type) {
    // Type code 0 is read as a null.
    case 0:
    case jt_null:
        item->data.set_type(jt_null);
        return true;
    case jt_integer: {
        std::int64_t value = 0;
        if (!in.read_number(value))
            return false;
        item->data.set_type(jt_integer);
        item->data.value.integer = value;
        return true;
    }
    case jt_real: {
        std::int32_t whole = 0;
        std::int64_t fraction = 0;
        if (!in.read_number(whole) || !in.read_number(fraction))
            return false;
        item->data.set_type(jt_real);
        item->data.value.real = static_cast<double>(fraction) / std::pow(10.0, 15.0) + whole;
        return true;
    }
    case jt_boolean: {
        std::uint8_t byte = 0;
        if (!in.read(&byte, 1))
            return false;
        item->data.set_type(jt_boolean);
        // Only the byte value 1 counts as true.
        item->data.value.boolean = byte == 1;
        return true;
    }
    case jt_string: {
        u8string text;
        if (!in.read_text(text))
            return false;
        item->data.set_type(jt_string);
        *item->data.string_ptr() = std::move(text);
        return true;
    }
    case jt_nodes:
        // On a root this is a no-op, since a root is already jt_nodes; load_json_binary has
        // emptied it beforehand.
        item->data.set_type(jt_nodes);
        // Taken from the file either way: one array-rooted file must not make every later
        // load into the same root an array.
        if ((flags & sf_array) != 0)
            item->data.state_flags |= sf_array;
        else
            item->data.state_flags &= static_cast<std::uint16_t>(~sf_array);
        return true;
    default:
        return true; // unknown codes are skipped; the node keeps its type
    }
}

// depth starts at 0 for the top node, so nesting beyond max_depth levels below it fails.
bool read_tree(reader& in, node* item, unsigned depth)
{
    if (depth > max_depth || !read_node(in, item))
        return false;
    if (!item->data.holds_nodes())
        return true;
    // Every object and array is followed by its count: a file that ends before it was cut
    // short and has lost what followed.
    std::int32_t count = 0;
    if (!in.read_number(count) || count < 0)
        return false;
    if (in.size_known) {
        // The children need their bytes beside those that the siblings still to come at
        // every level above need: a count that cannot fit is a lie, found before anything
        // is reserved for it. So all reservations together stay within the file's size.
        const std::uint64_t needed = static_cast<std::uint64_t>(count) * min_child_record;
        // Example: 100 bytes left, a parent promised 60 and the first child's 3 are already
        // released, so 57 remain promised; a count of 20 in that child needs 60 > 100 - 57 = 43
        // and is refused.
        if (in.promised > in.left || needed > in.left - in.promised)
            return false;
        item->data.nodes_ptr()->items.reserve(static_cast<std::size_t>(count));
        in.promised += needed;
    }
    for (; count > 0; --count) {
        if (in.size_known)
            in.promised -= min_child_record;
        if (!read_tree(in, append_child(item), depth + 1))
            return false;
    }
    return true;
}

} // namespace

// Zero-length writes succeed on a good stream without touching it.
std::size_t write_bytes(std::ostream& stream, const void* bytes, std::size_t count)
{
    if (!stream.good())
        return 0;
    if (count != 0)
        stream.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    return stream.good() ? count : 0;
}

// A partial read sets failbit, so it reports 0, not the bytes actually read.
std::size_t read_bytes(std::istream& stream, void* buffer, std::size_t count)
{
    if (!stream.good())
        return 0;
    if (count != 0)
        stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return stream.fail() ? 0 : count;
}

// Each call has its own sink, so the final flush is what writes the buffered bytes.
bool write_binary_node(std::ostream& stream, const node* item)
{
    sink out(stream);
    return put_node(out, item) && out.flush();
}

bool write_binary_tree(std::ostream& stream, const node* item)
{
    sink out(stream);
    return put_tree(out, item) && out.flush();
}

// Header: magic, major and minor version, padded notice field, then the tree.
bool write_binary_json(std::ostream& stream, const node* top)
{
    sink out(stream);
    char field[notice_field] = {};
    std::memcpy(field, notice, sizeof notice - 1);
    return out.put(magic, sizeof magic) && out.put_number(major_version) &&
           out.put_number(minor_version) && out.put(field, sizeof field) && put_tree(out, top) &&
           out.flush();
}

// Only bad_alloc becomes false; any other exception passes through.
bool read_binary_node(std::istream& stream, node* item)
try {
    reader in(stream);
    return read_node(in, item);
} catch (const std::bad_alloc&) {
    return false;
}

bool read_binary_tree(std::istream& stream, node* item)
try {
    reader in(stream);
    return read_tree(in, item, 0);
} catch (const std::bad_alloc&) {
    return false;
}

bool read_binary_json(std::istream& stream, node* target)
try {
    reader in(stream);
    char found[sizeof magic] = {};
    std::int16_t major = 0;
    std::int16_t minor = 0;
    char field[notice_field];
    // A file with a newer major or minor number is refused; the notice field is read and not
    // checked.
    if (!in.read(found, sizeof found) || std::memcmp(found, magic, sizeof magic) != 0 ||
        !in.read_number(major) || !in.read_number(minor) || major > major_version ||
        minor > minor_version || !in.read(field, sizeof field))
        return false;
    return read_tree(in, target, 0);
} catch (const std::bad_alloc&) {
    return false;
}

bool save_json_binary(const path_t& path, const node* top)
{
    // A path with an embedded zero unit is refused, since a C string would cut it short.
    if (top == nullptr || path.find(u'\0') != path_t::npos)
        return false;
    atomic_file target(path);
    if (!target.is_open())
        return false;
    {
        // The stream lives only in this block, so it is destroyed before commit puts the file in
        // place.
        file_ostream stream(target.file());
        if (!write_binary_json(stream, top) || stream.flush().fail())
            return false;
    }
    return target.commit();
}

bool load_json_binary(const path_t& path, node* target)
try {
    if (target == nullptr)
        return false;
    // The target is emptied before the path check and the open, so a failed load still leaves it
    // empty: a root keeps its object type with no children, any other node becomes jt_none.
    if (target->data.check_state_flags(sf_root))
        clear_nodes(*target->data.nodes_ptr());
    else
        target->data.set_type(jt_none);
    if (path.find(u'\0') != path_t::npos)
        return false;
    const file_ptr file(_wfopen(path.c_str(), u"rb"));
    file_istream stream(file.get());
    return read_binary_json(stream, target);
} catch (const std::bad_alloc&) {
    return false;
}

} // namespace trovix::json
