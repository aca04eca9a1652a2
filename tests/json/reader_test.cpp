// The JSON text reader: what the grammar accepts, what the actions build, and how far a
// failed parse gets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "trovix/json/text_reader.h"
#include "trovix/json/text_writer.h"

namespace {

using namespace std::string_literals;
using trovix::json::node;

bool parse(const std::string& text, node& root)
{
    // The range is the whole string, zero bytes included, so tests can feed embedded zeros.
    return trovix::json::_intern::parse_json_text(text.data(), text.data() + text.size(), root);
}

// The tree in compact form, escape off, so that the stored bytes show.
std::string dump(const node& root)
{
    std::string text;
    // 0 is the success result; any other value fails the calling test.
    EXPECT_EQ(trovix::json::write_json_text(text, &root, true, false), 0);
    return text;
}

const node* child(const node& parent, std::size_t index)
{
    // at() throws on a bad index, so a tree shorter than expected fails loudly instead of reading
    // past the list.
    return parent.data.nodes_ptr()->items.at(index);
}

struct read_case {
    std::string text;
    bool result;
    std::string tree; // the tree afterwards, compact
};

template <std::size_t N> void check_cases(const read_case (&cases)[N])
{
    // Both the result and the tree are checked: a failed parse keeps what it had built so far, and
    // the rows pin how far it got.
    for (const auto& c : cases) {
        node root;
        EXPECT_EQ(parse(c.text, root), c.result) << c.text;
        EXPECT_EQ(dump(root), c.tree) << c.text;
    }
}

TEST(JsonReader, Numbers)
{
    // Integers within 64 bits stay integers; one step past becomes a real, written with ".0".
    // 12345678901234567890 is held as the nearest double, 12345678901234567168. 1e400 overflows
    // and is written as null; -1e-400 underflows to -0.0. A leading "+", leading zeros, ".5" and
    // "1." are all accepted. In failures such as "1e" the digits read so far stay and the parse
    // reports false.
    const read_case cases[] = {
        {R"({"n": 12})", true, R"({"n":12})"},
        {R"({"n": +7})", true, R"({"n":7})"},
        {R"({"n": 007})", true, R"({"n":7})"},
        {R"({"n": -0})", true, R"({"n":0})"},
        {R"({"n": 9223372036854775807})", true, R"({"n":9223372036854775807})"},
        {R"({"n": -9223372036854775808})", true, R"({"n":-9223372036854775808})"},
        // Past the 64-bit range: the nearest real number, the file still reads whole.
        {R"({"n": 9223372036854775808})", true, R"({"n":9223372036854775808.0})"},
        {R"({"n": -9223372036854775809})", true, R"({"n":-9223372036854775808.0})"},
        {R"({"n": 12345678901234567890, "m": 2})", true, R"({"n":12345678901234567168.0,"m":2})"},
        {R"({"n": 1e400})", true, R"({"n":null})"},
        {R"({"n": -1e-400})", true, R"({"n":-0.0})"},
        {R"({"n": 1.5})", true, R"({"n":1.5})"},
        {R"({"n": 2.0})", true, R"({"n":2.0})"},
        {R"({"n": 1.})", true, R"({"n":1.0})"},
        {R"({"n": .5, "m": -.5})", true, R"({"n":0.5,"m":-0.5})"},
        {R"({"a": 2e3, "b": 2E3, "c": 2e+3})", true, R"({"a":2000.0,"b":2000.0,"c":2000.0})"},
        {R"({"a": 2.5e-1, "b": 1.e2})", true, R"({"a":0.25,"b":100.0})"},
        {R"({"n": 1e})", false, R"({"n":1})"},
        {R"({"n": .})", false, R"({"n":null})"},
        {R"({"n": -})", false, R"({"n":null})"},
        {R"({"n": +INF})", false, R"({"n":null})"},
        {R"({"n": -NAN})", false, R"({"n":null})"},
        {R"({"n": - 1})", false, R"({"n":null})"},
    };
    check_cases(cases);

    node root;
    // A decimal point alone decides the type: "2" is jt_integer and "2.0" is jt_real.
    ASSERT_TRUE(parse(R"({"i": 2, "r": 2.0, "x": 1234.5678})", root));
    EXPECT_EQ(child(root, 0)->data.type, trovix::json::jt_integer);
    EXPECT_EQ(child(root, 1)->data.type, trovix::json::jt_real);
    EXPECT_DOUBLE_EQ(child(root, 2)->data.value.real, 1234.5678);
}

TEST(JsonReader, LiteralsAndStructure)
{
    // Leading whitespace, \v and \f included, is skipped, and nothing after the closing brace is
    // read. A comma right after "{" is accepted, but a trailing or doubled comma fails. The
    // document must be an object, so "[1]" and a bare string fail with nothing built. A failed
    // array keeps a null slot for the element it was reading: "[1," leaves [1,null]. Duplicate
    // names are both kept, in order.
    const read_case cases[] = {
        {"{}", true, "{}"},
        {" \t\r\n\v\f{ } trailing garbage [", true, "{}"},
        {R"({"t": true, "f": false, "n": null})", true, R"({"t":true,"f":false,"n":null})"},
        {R"({"t": True})", false, R"({"t":null})"},
        {R"({"n": NULL})", false, R"({"n":null})"},
        {R"({"n": nullx})", false, R"({"n":null})"},
        {R"({"o": {}, "a": [ ], "aa": [[]]})", true, R"({"o":{},"a":[],"aa":[[]]})"},
        {R"({"a": [1, {"b": 2}], "c": 3})", true, R"({"a":[1,{"b":2}],"c":3})"},
        {R"({, "a": 1})", true, R"({"a":1})"},
        {R"({"a": 1,})", false, R"({"a":1})"},
        {R"({"a": [1,]})", false, R"({"a":[1,null]})"},
        {R"({"a": [,1]})", false, R"({"a":[null]})"},
        {R"({,})", false, "{}"},
        {R"({"a": 1,, "b": 2})", false, R"({"a":1})"},
        {R"({"a": 1 "b": 2})", false, R"({"a":1})"},
        {"[1]", false, "{}"},
        {"   ", false, "{}"},
        {"\"a\"", false, "{}"},
        {R"({"a":[1,2)", false, R"({"a":[1,2]})"},
        {R"({"a": ["a": 1]})", false, R"({"a":["a"]})"},
        {R"({"a": 1, "a": 2})", true, R"({"a":1,"a":2})"},
        {R"({"a":})", false, R"({"a":null})"},
        {"{\"a\" 1}", false, R"({"a":null})"},
    };
    check_cases(cases);
}

TEST(JsonReader, Strings)
{
    // Outer whitespace, tabs and newlines included, is trimmed from names and values, but escaped
    // spaces are kept. An unknown escape such as \q becomes '?', and the following text is copied
    // as it stands. A string cut off at the end keeps what was read and fails.
    const read_case cases[] = {
        {"{\"s\": \"  x y  \"}", true, R"({"s":"x y"})"},
        {"{\"  n a  \": \"   \"}", true, R"({"n a":""})"},
        {R"({"s": "a\"b"})", true, R"({"s":"a"b"})"},
        {R"({"s": "\u00E9"})", true, "{\"s\":\"\xC3\xA9\"}"},
        {R"({"s": "\q"})", true, R"({"s":"?"})"},
        {R"({"s": "\x41"})", true, R"({"s":"?41"})"},
        {R"({"s": "\xFF"})", false, R"({"s":""})"},
        {R"({"s": "\x"})", false, R"({"s":""})"},
        {R"({"s": "\uD83D\uDE00"})", true, "{\"s\":\"\xF0\x9F\x98\x80\"}"},
        {R"({"s": "\u0020x\u0020"})", true, R"({"s":" x "})"},
        {"{\"s\": \"\ta\tb\n\"}", true, "{\"s\":\"a\tb\"}"},
        {"{\"s\": \"\x01"
         "a\x01\"}",
         true,
         "{\"s\":\"\x01"
         "a\x01\"}"},
        // Bytes that are not UTF-8 (a path's 8-bit name) read back as the same bytes, also
        // in the escaped form the writer gives them. An escape that stands for no character
        // and no such byte reads as U+0000, never as U+FFFD (a character a name can hold):
        // other lone surrogates, and kept bytes that together are UTF-8 (here U+00FC, U+20AC).
        {"{\"s\": \"\xFF\"}", true, "{\"s\":\"\xFF\"}"},
        {R"({"s": "M\uDCFCller\uDC81"})", true, "{\"s\":\"M\xFCller\x81\"}"},
        {R"({"s": "\uD800x\uDC7F"})", true, "{\"s\":\"\0x\0\"}"s},
        {R"({"s": "\uDBFF\uDBFF"})", true, "{\"s\":\"\0\0\"}"s},
        {R"({"s": "M\uDCC3\uDCBC \uDCE2\uDC82\uDCAC"})", true, "{\"s\":\"M\0\0 \0\0\0\"}"s},
        {R"({"s": "\uDCC3\uDCC3\uDCBC\uDCED\uDCB2\uDC80"})", true,
         "{\"s\":\"\xC3\0\0\xED\xB2\x80\"}"s},
        {R"({"s": "\uD83D\uDC80\uDCFC"})", true, "{\"s\":\"\xF0\x9F\x92\x80\xFC\"}"},
        {R"({"s": "open)", false, R"({"s":"open"})"},
        {R"({"s": "a\\"})", true, R"({"s":"a\"})"},
        {R"({"s": "\/\b\f\n\r\t"})", true, "{\"s\":\"/\b\f\n\r\t\"}"},
        {R"({"": 1})", true, R"({"":1})"},
    };
    check_cases(cases);
}

TEST(JsonReader, FlagsOfNestedContainers)
{
    node root;
    // Every built container gets sf_initialized, arrays also get sf_array, and each array element
    // sf_array_item. A number element therefore has only sf_array_item, and the object member "o"
    // has only sf_initialized.
    ASSERT_TRUE(parse(R"({"a": [1, {"b": 2}, []], "o": {}})", root));
    using namespace trovix::json;
    const node* a = child(root, 0);
    EXPECT_EQ(a->data.state_flags, sf_array | sf_initialized);
    EXPECT_EQ(child(*a, 0)->data.state_flags, sf_array_item);
    EXPECT_EQ(child(*a, 1)->data.state_flags, sf_array_item | sf_initialized);
    EXPECT_EQ(child(*a, 2)->data.state_flags, sf_array_item | sf_array | sf_initialized);
    EXPECT_EQ(child(*a, 1)->data.parent, a);
    EXPECT_EQ(child(root, 1)->data.state_flags, sf_initialized);
    EXPECT_TRUE(child(root, 1)->data.nodes_ptr()->empty());
    EXPECT_EQ(root.data.state_flags, sf_root | sf_initialized);
}

TEST(JsonReader, AppendsToWhatTheRootHolds)
{
    node root;
    ASSERT_TRUE(parse(R"({"a": 1})", root));
    // A second parse into the same root appends, so both "a" members remain.
    ASSERT_TRUE(parse(R"({"a": 2})", root));
    EXPECT_EQ(dump(root), R"({"a":1,"a":2})");

    node not_root;
    node* member = trovix::json::append_child(&not_root);
    member->data.set_type(trovix::json::jt_nodes);
    // A target that is not a root is refused with nothing added, and empty text fails.
    EXPECT_FALSE(parse(R"({"a": 1})", *member));
    EXPECT_TRUE(member->data.nodes_ptr()->empty());
    EXPECT_FALSE(parse("", root));
}

// A document of the given number of levels (the document itself counted as one), the
// nested ones made of `open` / `close` pairs around the innermost value.
std::string nested(std::size_t pairs, const std::string& open, const std::string& close,
                   const std::string& innermost = "1")
{
    // For example nested(2, "[", "]") gives {"a":[[1]]}.
    std::string text = "{\"a\":";
    for (std::size_t i = 0; i < pairs; ++i)
        text += open;
    text += innermost;
    for (std::size_t i = 0; i < pairs; ++i)
        text += close;
    return text + "}";
}

TEST(JsonReader, NestingIsLimitedTo1000Levels)
{
    struct depth_case {
        const char* open;
        const char* close;
        std::size_t levels_per_pair;
    };
    const depth_case cases[] = {
        {"{\"a\":", "}", 1}, {"[", "]", 1}, {"[{\"a\":", "}]", 2}, {"{\"a\":[", "]}", 2}};
    for (const auto& c : cases) {
        // 999 one-level pairs plus the document make 1000 levels, which passes, and one pair more
        // fails. With two-level pairs, 499 pairs give 999 levels and 500 pairs give 1001.
        const std::size_t pairs = 999 / c.levels_per_pair;
        node deep_enough;
        EXPECT_TRUE(parse(nested(pairs, c.open, c.close), deep_enough)) << c.open;
        node too_deep;
        EXPECT_FALSE(parse(nested(pairs + 1, c.open, c.close), too_deep)) << c.open;
        // What the failed parse left must still be written as readable text.
        node again;
        // The partial tree left by the refused parse must still dump to text that parses.
        EXPECT_TRUE(parse(dump(too_deep), again)) << c.open;
    }
    // Empty containers count as a level too.
    for (const char* empty : {"[]", "{}"}) {
        node deep_enough;
        // 998 brackets, the empty container and the document make 1000 levels; 999 brackets make
        // 1001.
        EXPECT_TRUE(parse(nested(998, "[", "]", empty), deep_enough)) << empty;
        node too_deep;
        EXPECT_FALSE(parse(nested(999, "[", "]", empty), too_deep)) << empty;
    }
}

TEST(JsonReader, HostileNestingFailsQuicklyWithoutCrashing)
{
    const std::size_t million = 1000000;
    node array_document;
    // A million levels, unclosed or closed, must end at the depth limit with false instead of
    // exhausting the stack.
    EXPECT_FALSE(parse(std::string(million, '['), array_document));
    for (const auto& open : {std::string("["), std::string("{\"a\":"), std::string("[{\"a\":")}) {
        std::string unclosed = "{\"a\":";
        for (std::size_t i = 0; i < million; ++i)
            unclosed += open;
        node root;
        EXPECT_FALSE(parse(unclosed, root)) << open;
    }
    node closed;
    EXPECT_FALSE(parse(nested(million, "[", "]"), closed));
}

} // namespace
