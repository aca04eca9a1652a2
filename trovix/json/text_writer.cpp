#include "trovix/json/text_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>

#include "trovix/encoding.h"
#include "trovix/json/escape.h"
#include "trovix/text_file.h"

namespace trovix::json {

namespace {

void write_indent(std::ostream& out, int level, bool compact)
{
    if (!compact && level > 0)
        out << std::string(static_cast<std::size_t>(level) * 2, ' ');
}

void write_text(std::ostream& out, const u8string& text, bool escape)
{
    out << '"';
    if (escape) {
        // Bytes that are not UTF-8 (a path's 8-bit name) are written as \uDC80..\uDCFF, which
        // the reader turns back into the same bytes.
        u8string escaped;
        utf16_to_utf8(json_escape(path_from_utf8(text)), escaped);
        out << escaped;
    } else {
        out << text;
    }
    out << '"';
}

void write_integer(std::ostream& out, std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, result.ptr - buffer);
}

// The shortest digits that read back to the same value, so that reading and writing again
// changes nothing. A value without a point or exponent gets ".0": it stays a real number.
// NaN and the infinities have no JSON form: they are written as null so the file stays
// readable.
void write_real(std::ostream& out, double value)
{
    if (!std::isfinite(value)) {
        out << "null";
        return;
    }
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out << digits;
    if (digits.find_first_of(".e") == std::string_view::npos)
        out << ".0";
}

} // namespace

int write_json_node(std::ostream& out, const node* item, int level, bool compact, bool escape)
{
    if (item == nullptr)
        return -1;
    if (!out)
        return -2;
    const auto& data = item->data;
    if (!data.check_state_flags(sf_root) && !data.check_state_flags(sf_array_item)) {
        write_indent(out, level, compact);
        write_text(out, data.name, escape);
        out << (compact ? ":" : ": ");
    }

    if (data.holds_nodes()) {
        const bool array = data.check_state_flags(sf_array);
        const bool line_breaks = !array && !compact;
        out << (array ? '[' : '{');
        if (line_breaks)
            out << '\n';
        // Walked by index: the tree's own sibling search would make this quadratic.
        const nodes_t& children = *data.nodes_ptr();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (const int result = write_json_node(out, children[i], level + 1, compact, escape))
                return result;
            if (i + 1 < children.size())
                out << ',';
            if (line_breaks)
                out << '\n';
        }
        if (!array)
            write_indent(out, level, compact);
        out << (array ? ']' : '}');
    } else if (data.is_type(jt_integer)) {
        write_integer(out, data.value.integer);
    } else if (data.is_type(jt_real)) {
        write_real(out, data.value.real);
    } else if (data.is_type(jt_boolean)) {
        // Read as a byte: any nonzero byte is true, whoever stored it.
        unsigned char byte = 0;
        std::memcpy(&byte, &data.value, 1);
        out << (byte != 0 ? "true" : "false");
    } else if (data.is_type(jt_string) && data.check_state_flags(sf_initialized)) {
        write_text(out, *data.string_ptr(), escape);
    } else {
        // jt_null, and jt_none, which has no text of its own: a bare name would leave a
        // file that can never be read back.
        out << "null";
    }
    return out ? 0 : -2;
}

int write_json_text(std::string& target, const node* item, bool compact, bool escape)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    const int result = write_json_node(out, item, 0, compact, escape);
    if (result == 0)
        target = std::move(out).str();
    return result;
}

bool save_json_text(const path_t& path, const node* item, bool compact)
{
    std::string text;
    if (write_json_text(text, item, compact, true) != 0)
        return false;
    return write_text_file(u8string(std::move(text)), path, 0, true);
}

const char* skip_trailing_zeros(const char* first, const char* last) noexcept
{
    while (last != first && *(last - 1) == '0')
        --last;
    return last;
}

} // namespace trovix::json
