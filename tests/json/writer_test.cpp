// The JSON text writer: layout, number forms, escaping and failure codes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <streambuf>

#include "trovix/json/text_writer.h"
#include "json/writer_tree.h"

namespace {

using namespace json_test;
using trovix::json::write_json_node;
using trovix::json::write_json_text;

// Writes with indentation and escaping unless told otherwise, and expects code 0. The string
// starts as "unset" so that a write which leaves its target alone shows up as that text. A
// successful write replaces it wholly.
std::string text_of(const node* item, bool compact = false, bool escape = true)
{
    std::string text = "unset";
    EXPECT_EQ(write_json_text(text, item, compact, escape), 0);
    return text;
}

TEST(JsonWriter, ExampleDocumentBothLayouts)
{
    node root;
    fill_example(&root);
    EXPECT_EQ(text_of(&root), "{\n"
                              "  \"window\": {\n"
                              "    \"left\": 10,\n"
                              "    \"visible\": true\n"
                              "  },\n"
                              "  \"tags\": [\"red\",\"green\"],\n"
                              "  \"count\": -3,\n"
                              "  \"scale\": 1.5,\n"
                              "  \"ratio\": 2.0,\n"
                              "  \"enabled\": false,\n"
                              "  \"note\": null,\n"
                              "  \"title\": \"Caf\\u00E9\\/Bar\"\n"
                              "}");
    EXPECT_EQ(text_of(&root, true),
              "{\"window\":{\"left\":10,\"visible\":true},\"tags\":[\"red\",\"green\"],"
              "\"count\":-3,\"scale\":1.5,\"ratio\":2.0,\"enabled\":false,\"note\":null,"
              "\"title\":\"Caf\\u00E9\\/Bar\"}");
}

// An object inside an array opens right after "[" and the elements join as "},{". Their members
// sit two levels in (six spaces) and the closing brace sits at four. Backslashes in the paths are
// doubled.
TEST(JsonWriter, ObjectsInsideAnArray)
{
    node root;
    node* items = add_array(&root, "items");
    node* a = add_object(items);
    add_string(a, "image", "C:\\pics\\a.png");
    add_array(a, "memory");
    add_boolean(a, "modified", false);
    node* b = add_object(items);
    add_string(b, "image", "C:\\pics\\b.png");
    add_string(b, "info_text", "Sonne");
    add_boolean(b, "modified", true);
    add_boolean(&root, "use_filter", false);
    EXPECT_EQ(text_of(&root), "{\n"
                              "  \"items\": [{\n"
                              "      \"image\": \"C:\\\\pics\\\\a.png\",\n"
                              "      \"memory\": [],\n"
                              "      \"modified\": false\n"
                              "    },{\n"
                              "      \"image\": \"C:\\\\pics\\\\b.png\",\n"
                              "      \"info_text\": \"Sonne\",\n"
                              "      \"modified\": true\n"
                              "    }],\n"
                              "  \"use_filter\": false\n"
                              "}");
}

TEST(JsonWriter, EmptyContainers)
{
    node root;
    // An empty object still gets the newline before its closing brace when indented.
    EXPECT_EQ(text_of(&root), "{\n}");
    EXPECT_EQ(text_of(&root, true), "{}");
    node* empty = add_object(&root, "empty");
    node* list = add_array(&root, "list");
    // An array inside an array inside "list", each element unnamed. Empty arrays stay "[]" in both
    // layouts, unlike empty objects.
    add_array(add_array(list), "");
    EXPECT_EQ(text_of(&root), "{\n  \"empty\": {\n  },\n  \"list\": [[[]]]\n}");
    // Starting at a member writes its name as well, and its braces sit at level 0.
    EXPECT_EQ(text_of(empty), "\"empty\": {\n}");
    EXPECT_EQ(text_of(&root, true), "{\"empty\":{},\"list\":[[[]]]}");
}

// Reals take the shortest digits that read back, with ".0" added to integral values so they stay
// reals. Exponent forms get no ".0" and no padded exponent. 12345678901234567890.0 prints as the
// exact digits of the nearest double, 12345678901234567168.
TEST(JsonWriter, Numbers)
{
    struct real_case {
        double value;
        const char* text;
    };
    const real_case reals[] = {
        {1.5, "1.5"},
        {2.0, "2.0"},
        {100.0, "100.0"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        // The shortest digits that read back to the same value.
        {2.0 / 3.0, "0.6666666666666666"},
        {1234.5678, "1234.5678"},
        {123.456, "123.456"},
        {1e-20, "1e-20"},
        {-1e-20, "-1e-20"},
        {-0.0, "-0.0"},
        {1e30, "1e+30"},
        {1e300, "1e+300"},
        {12345678901234567890.0, "12345678901234567168.0"},
        {5e-324, "5e-324"},
        // No JSON form: written as null so that the file reads back.
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    // Each case gets its own root and compact layout, so the whole expected text is {"x":...}. The
    // streamed value names the case on a failure.
    for (const auto& c : reals) {
        node root;
        add_real(&root, "x", c.value);
        const std::string text = text_of(&root, true);
        EXPECT_EQ(text, std::string("{\"x\":") + c.text + "}") << c.value;
    }

    node root;
    // No positive int64 has the magnitude of min, so this checks that its digits still come out
    // whole.
    add_integer(&root, "min", std::numeric_limits<std::int64_t>::min());
    add_integer(&root, "max", std::numeric_limits<std::int64_t>::max());
    add_integer(&root, "zero", 0);
    EXPECT_EQ(text_of(&root, true),
              "{\"min\":-9223372036854775808,\"max\":9223372036854775807,\"zero\":0}");
}

// A locale that groups digits and uses a decimal comma, as a German desktop would.
struct german_numbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits, so a stream using this facet would show 1234567 as "1.234.567".
    std::string do_grouping() const override { return "\3"; }
};

TEST(JsonWriter, IgnoresTheGlobalLocale)
{
    // The locale takes ownership of the facet allocated here.
    const std::locale german(std::locale::classic(), new german_numbers);
    const std::locale previous = std::locale::global(german);
    node root;
    add_integer(&root, "n", 1234567);
    add_real(&root, "x", 1234.5);
    std::string text;
    write_json_text(text, &root, true, true);
    std::ostringstream stream; // picks up the global locale
    const int code = write_json_node(stream, &root, 0, true, true);
    // The previous global locale comes back before any expectation is checked, so later tests
    // never run under the decimal comma.
    std::locale::global(previous);
    EXPECT_EQ(text, "{\"n\":1234567,\"x\":1234.5}");
    EXPECT_EQ(code, 0);
    // The string form and the stream form must give the same text under this locale.
    EXPECT_EQ(stream.str(), text);
}

// jt_none goes out as null, both as a named member and as an array element.
TEST(JsonWriter, NoneIsWrittenAsNull)
{
    node root;
    add(&root, "pending", trovix::json::jt_none);
    add(add_array(&root, "list"), "", trovix::json::jt_none);
    EXPECT_EQ(text_of(&root, true), "{\"pending\":null,\"list\":[null]}");
}

TEST(JsonWriter, Escaping)
{
    node root;
    // Covers a quote inside a key, quotes and a newline in a value, and é as two UTF-8 bytes.
    add_string(&root, "q\"uote", "say \"hi\" \xC3\xA9\n");
    add_string(&root, " edge ", "  two  ");
    add_string(&root, "bad", "\xFF");
    EXPECT_EQ(text_of(&root, true), "{\"q\\\"uote\":\"say \\\"hi\\\" \\u00E9\\n\","
                                    "\"\\u0020edge\\u0020\":\"\\u0020 two \\u0020\","
                                    "\"bad\":\"\\uDCFF\"}");
    // Escape off: bytes as stored.
    EXPECT_EQ(text_of(&root, true, false), "{\"q\"uote\":\"say \"hi\" \xC3\xA9\n\","
                                           "\" edge \":\"  two  \",\"bad\":\"\xFF\"}");
}

TEST(JsonWriter, StartNodeThatIsAMember)
{
    node root;
    node* window = add_object(&root, "window");
    add_integer(window, "left", 10);
    EXPECT_EQ(text_of(window), "\"window\": {\n  \"left\": 10\n}");
    // A scalar member written on its own is just its name and value, with no braces.
    EXPECT_EQ(text_of(window->data.nodes_ptr()->items[0]), "\"left\": 10");
}

// A stream buffer that accepts a fixed number of characters and then fails.
class limited_buffer : public std::streambuf {
public:
    // No put area is ever set, so every character reaches overflow one at a time.
    explicit limited_buffer(std::size_t room) : room_(room) {}
    std::string written;

protected:
    // An eof argument is only a flush request and is answered with success. Once room_ reaches
    // zero, eof is returned, and the ostream then marks itself bad.
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (room_ == 0)
            return traits_type::eof();
        --room_;
        written += traits_type::to_char_type(c);
        return c;
    }

private:
    // Characters still accepted before every further one fails.
    std::size_t room_;
};

TEST(JsonWriter, FailureCodes)
{
    node root;
    fill_example(&root);

    std::string target = "kept";
    // A null node gives -1 and leaves the target as it was.
    EXPECT_EQ(write_json_text(target, nullptr, false, true), -1);
    EXPECT_EQ(target, "kept");

    std::ostringstream failed;
    failed.setstate(std::ios::failbit);
    // A stream that has already failed gives -2 and receives nothing.
    EXPECT_EQ(write_json_node(failed, &root, 0, false, true), -2);
    EXPECT_TRUE(failed.str().empty());

    // A stream that fails part way, also at the very last character.
    std::string full;
    ASSERT_EQ(write_json_text(full, &root, false, true), 0);
    // Room of 0, 5 and one short of the full text, so even a failure on the very last character
    // must be reported as -2. The written prefix must match the full text exactly.
    for (const std::size_t room : {std::size_t{0}, std::size_t{5}, full.size() - 1}) {
        limited_buffer buffer(room);
        std::ostream out(&buffer);
        EXPECT_EQ(write_json_node(out, &root, 0, false, true), -2) << room;
        EXPECT_EQ(buffer.written, full.substr(0, room));
    }
    // With exactly enough room, the same write succeeds and yields the full text.
    limited_buffer roomy(full.size());
    std::ostream out(&roomy);
    EXPECT_EQ(write_json_node(out, &root, 0, false, true), 0);
    EXPECT_EQ(roomy.written, full);
}

// skip_trailing_zeros returns the end just past the last non-'0' character and ignores the decimal
// point. So "100" becomes "1", "0.0" becomes "0.", and "000" becomes empty.
TEST(JsonWriter, SkipTrailingZeros)
{
    const std::string cases[][2] = {{"1.500", "1.5"}, {"100", "1"},   {"000", ""},
                                    {"", ""},         {"1.5", "1.5"}, {"0.0", "0."}};
    for (const auto& c : cases) {
        const char* first = c[0].data();
        const char* end = trovix::json::skip_trailing_zeros(first, first + c[0].size());
        EXPECT_EQ(std::string(first, end), c[1]);
    }
}

} // namespace
