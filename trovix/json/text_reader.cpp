#include "trovix/json/text_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_escape_char.hpp>

#include "trovix/encoding.h"
#include "trovix/filesystem.h"
#include "trovix/json/escape.h"
#include "trovix/text_file.h"

namespace trovix {

// Forward iterator over the bytes of a text: the scanner's position.
template <typename Char> class basic_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Char;
    using difference_type = std::ptrdiff_t;
    using pointer = const Char*;
    using reference = const Char&;

    basic_iterator() noexcept = default;
    explicit basic_iterator(const Char* position) noexcept : position_(position) {}

    reference operator*() const noexcept { return *position_; }
    basic_iterator& operator++() noexcept
    {
        ++position_;
        return *this;
    }
    basic_iterator operator++(int) noexcept
    {
        basic_iterator previous = *this;
        ++position_;
        return previous;
    }
    bool operator==(const basic_iterator& other) const noexcept = default;
    const Char* get() const noexcept { return position_; }

private:
    const Char* position_ = nullptr;
};

namespace json {

namespace sc = boost::spirit::classic;
using text_iterator = basic_iterator<char>;

namespace {

// Objects and arrays nested deeper than this fail the load instead of the stack.
constexpr int max_depth = 1000;

// The value of a number the grammar matched. Past the range of a double it is the infinity
// of its sign, below the smallest one zero, as the grammar's own conversion gives them.
double real_of(const char* first, const char* last)
{
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '+' || *first == '-'))
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    static_cast<void>(end);
    if (error == std::errc::result_out_of_range) {
        const char* const exponent =
            std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny =
            (exponent != last && exponent + 1 != last && exponent[1] == '-') ||
            std::all_of(first, std::find(first, exponent, '.'), [](char c) { return c == '0'; });
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// The six white-space bytes of JSON text; never a locale's idea of white space.
struct json_space_parser : sc::char_parser<json_space_parser> {
    bool test(char c) const noexcept
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
    }
};

// Raw name or string text -> unescaped UTF-8.
u8string unescaped_text(text_iterator first, text_iterator last, bool unescape)
{
    u8string raw(first.get(), static_cast<std::size_t>(last.get() - first.get()));
    if (!unescape)
        return raw;
    // Byte for byte with the writer: \uDC80..\uDCFF alone, and bytes that are not UTF-8,
    // stand for the bytes of a path's 8-bit name. An escape that stands for no character and
    // no such byte (another unpaired surrogate, or \uDCC3\uDCBC, the bytes of U+00FC) reads
    // as U+0000, so that a path holding it is refused rather than naming another file.
    return path_to_utf8(json_unescape(path_from_utf8(raw)));
}

} // namespace

// The grammar builds the tree through its actions while it recognises the text; nothing
// is undone when an alternative fails later.
struct json_grammar : sc::grammar<json_grammar> {
    // Shared state of the actions: the object or array being read, the node the next
    // value goes into, and the depth of `container` below the target.
    struct action {
        node** container;
        node** current;
        bool unescape;
        int* depth;
    };

    struct nav_a : action {
        void operator()(char c) const
        {
            node*& cont = *container;
            node*& cur = *current;
            if (cur == nullptr)
                return;
            if (c == '{' || c == '[') {
                cur->data.set_type(jt_nodes);
                if (c == '[')
                    cur->data.state_flags |= sf_array;
                if (cur != cont)
                    ++*depth;
                cont = cur;
            } else if (cont != nullptr && cont->data.parent != nullptr) {
                cont = cont->data.parent;
                cur = cont;
                --*depth;
            }
        }
    };

    struct add_node_a : action {
        void operator()(text_iterator first, text_iterator last) const
        {
            if (*container == nullptr)
                return;
            *current = append_child(*container);
            if (*current != nullptr)
                (*current)->data.set_name(unescaped_text(first, last, unescape));
        }
    };

    struct add_array_node_a : action {
        void operator()(text_iterator, text_iterator) const
        {
            if (*container != nullptr)
                *current = append_child(*container);
        }
    };

    struct set_null_a : action {
        void operator()(text_iterator, text_iterator) const
        {
            if (*current != nullptr)
                (*current)->data.set_type(jt_null);
        }
    };

    struct set_boolean_a : action {
        void operator()(text_iterator first, text_iterator last) const
        {
            if (*current == nullptr)
                return;
            (*current)->data.set_type(jt_boolean);
            (*current)->data.value.boolean =
                last.get() - first.get() == 4 && std::equal(first.get(), last.get(), "true");
        }
    };

    struct set_string_a : action {
        void operator()(text_iterator first, text_iterator last) const
        {
            if (*current == nullptr)
                return;
            u8string text = unescaped_text(first, last, unescape);
            (*current)->data.set_type(jt_string);
            *(*current)->data.string_ptr() = std::move(text);
        }
    };

    struct set_integer_a : action {
        void operator()(std::int64_t value) const
        {
            if (*current == nullptr)
                return;
            (*current)->data.set_type(jt_integer);
            (*current)->data.value.integer = value;
        }
    };

    // From the number's text, correctly rounded: the writer's shortest digits then read back
    // to the very value they came from.
    struct set_real_a : action {
        void operator()(text_iterator first, text_iterator last) const
        {
            if (*current == nullptr)
                return;
            (*current)->data.set_type(jt_real);
            (*current)->data.value.real = real_of(first.get(), last.get());
        }
    };

    // Passes while an object or array opened here stays within the depth limit. It runs
    // before the bracket's action, so even a failed parse never leaves a tree too deep to
    // be written and read back.
    struct depth_ok_a : action {
        bool operator()() const noexcept
        {
            const bool deeper = *current != nullptr && *current != *container;
            return *depth + (deeper ? 1 : 0) < max_depth;
        }
    };

    explicit json_grammar(node& root)
        : container(&root), current(&root), unescape(true), depth(0), add_node(make<add_node_a>()),
          set_null(make<set_null_a>()), set_integer(make<set_integer_a>()),
          set_real(make<set_real_a>()), set_boolean(make<set_boolean_a>()),
          set_string(make<set_string_a>()), add_array_node(make<add_array_node_a>()),
          nav(make<nav_a>()), depth_ok(make<depth_ok_a>())
    {
    }

    template <typename ScannerT> struct definition {
        explicit definition(const json_grammar& self)
        {
            using sc::ch_p;
            using sc::eps_p;
            using sc::str_p;
            const sc::int_parser<std::int64_t, 10, 1, -1> integer_p;
            const sc::real_parser<double, sc::strict_real_parser_policies<double>> real_p;
            // An integer past the 64-bit range is kept as the nearest real number.
            const sc::real_parser<double, sc::real_parser_policies<double>> wide_integer_p;
            const auto unit = sc::c_escape_ch_p - ch_p('"');
            const auto depth_guard = eps_p(self.depth_ok);

            object = depth_guard >> ch_p('{')[self.nav] >> !member >> *(ch_p(',') >> member) >>
                     ch_p('}')[self.nav];
            member = name >> ch_p(':') >> value;
            name = ch_p('"') >> (*unit)[self.add_node] >> ch_p('"');
            value = object | empty_array | array | null | boolean[self.set_boolean] | string |
                    real | integer | wide_integer;
            array = depth_guard >> ch_p('[')[self.nav] >> array_item >>
                    *(ch_p(',') >> array_item) >> ch_p(']')[self.nav];
            empty_array = depth_guard >> ch_p('[')[self.nav] >> ch_p(']')[self.nav];
            null = str_p("null")[self.set_null];
            integer = integer_p[self.set_integer];
            real = (eps_p >> real_p)[self.set_real];
            wide_integer = (eps_p >> wide_integer_p)[self.set_real];
            boolean = str_p("true") | str_p("false");
            string = ch_p('"') >> (*unit)[self.set_string] >> ch_p('"');
            array_item = eps_p[self.add_array_node] >> value;
        }

        const sc::rule<ScannerT>& start() const { return object; }

        sc::rule<ScannerT> object, member, name, value, array, empty_array, null, integer, real,
            wide_integer, boolean, string, array_item;
    };

    node* container;
    node* current;
    bool unescape;
    int depth;
    add_node_a add_node;
    set_null_a set_null;
    set_integer_a set_integer;
    set_real_a set_real;
    set_boolean_a set_boolean;
    set_string_a set_string;
    add_array_node_a add_array_node;
    nav_a nav;
    depth_ok_a depth_ok;

private:
    template <typename Action> Action make()
    {
        return Action{{&container, &current, unescape, &depth}};
    }
};

namespace _intern {

bool parse_json_text(const char* first, const char* last, node& target)
{
    if (!target.data.check_state_flags(sf_root) || first == last)
        return false;
    const json_grammar grammar(target);
    return sc::parse(text_iterator(first), text_iterator(last), grammar, json_space_parser()).hit;
}

} // namespace _intern

bool load_json_text(const path_t& path, node& target)
try {
    if (!is_file(path) || !target.data.check_state_flags(sf_root))
        return false;
    const text_file file(path);
    const u8string& text = file.text;
    return _intern::parse_json_text(text.data(), text.data() + text.size(), target);
} catch (const std::bad_alloc&) {
    return false;
}

} // namespace json
} // namespace trovix
