/*
 * Tests the binary JSON session format by its bytes and by its behaviour: the exact record for
 * each value type, round trips through save and load, and refusal of cut, malformed, too deep or
 * oversized input. Small helpers rebuild the expected bytes: header() makes the file header,
 * root_record is the top object record, and record_of captures what write_binary_node emits for
 * one node. Each test gets a fresh scratch folder through the JsonBinary fixture, whose load_bytes
 * writes raw bytes to in.bin and loads them, so hand-made files take the same file path as saved
 * ones. expect_same compares two trees field by field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_content.h"
#include "common/memory_limited_child.h"
#include "common/scratch_folder.h"
#include "trovix/atomic_file.h"
#include "trovix/error.h"
#include "trovix/json/binary.h"
#include "trovix/json/node_path.h"
#include "json/writer_tree.h"

using namespace trovix::json;
using json_test::add;
using bytes_t = std::vector<unsigned char>;

namespace {

// Builds the 129-byte header: a five-byte tag, then major and minor as 16-bit big-endian signed
// values, then a fixed text, zero-padded; with the default version 1.0 the four version bytes are
// 0, 1, 0, 0.
bytes_t header(std::int16_t major = 1, std::int16_t minor = 0)
{
    bytes_t result = {' ', 'j', 's', 'o', 'n'};
    result.push_back(static_cast<unsigned char>(major >> 8));
    result.push_back(static_cast<unsigned char>(major));
    result.push_back(static_cast<unsigned char>(minor >> 8));
    result.push_back(static_cast<unsigned char>(minor));
    const std::string text = "Is a binary JSON file you idiot.";
    result.insert(result.end(), text.begin(), text.end());
    // The header has a fixed length whatever the text's length, so the top record always starts at
    // offset 129.
    result.resize(129, 0);
    return result;
}

// Joins byte pieces into one file; left is taken by value, so each + yields a new vector and
// leaves the operands alone.
bytes_t operator+(bytes_t left, const bytes_t& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The record of a root object: name "root", type 6, flags 9.
const bytes_t root_record = {0, 0, 0, 4, 'r', 'o', 'o', 't', 6, 0, 9};

// Serialises one node on its own, with no child count or children (see the array record in
// RecordsOfEachType); the EXPECT makes a write failure show in the calling test instead of only
// giving short bytes.
bytes_t record_of(const node& item)
{
    std::ostringstream out;
    EXPECT_TRUE(write_binary_node(out, &item));
    const std::string s = out.str();
    return bytes_t(s.begin(), s.end());
}

// Two trees are equal in shape, names, flags, types and values.
void expect_same(const node* a, const node* b)
{
    // ASSERT in a void helper returns from this call only, so a null in one subtree does not stop
    // the checks of its siblings.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->data.name, b->data.name);
    EXPECT_EQ(a->data.state_flags, b->data.state_flags);
    // The type must match before the switch, because the switch reads the value member chosen by
    // that type.
    ASSERT_EQ(a->data.type, b->data.type);
    switch (a->data.type) {
    case jt_integer:
        EXPECT_EQ(a->data.value.integer, b->data.value.integer);
        break;
    case jt_real:
        EXPECT_EQ(a->data.value.real, b->data.value.real);
        break;
    case jt_boolean:
        EXPECT_EQ(a->data.value.boolean, b->data.value.boolean);
        break;
    case jt_string:
        EXPECT_EQ(*a->data.string_ptr(), *b->data.string_ptr());
        break;
    case jt_nodes: {
        const nodes_t& la = *a->data.nodes_ptr();
        const nodes_t& lb = *b->data.nodes_ptr();
        ASSERT_EQ(la.size(), lb.size());
        for (std::size_t i = 0; i < la.size(); ++i) {
            // Parent links are checked on the first tree only; the second tree is compared by
            // content alone.
            EXPECT_EQ(la[i]->data.parent, a);
            expect_same(la[i], lb[i]);
        }
        break;
    }
    default:
        break;
    }
}

// Each test gets its own scratch folder, so files saved by one test never reach another.
class JsonBinary : public ::testing::Test {
protected:
    // The default name is the file most tests save, then read back through file_bytes.
    std::u16string path(const char* name = "session.json.bin") const { return folder / name; }
    // in.bin is overwritten on every call, so the case loops reuse one file.
    bool load_bytes(const bytes_t& bytes, node* target)
    {
        lumivant_test::put_bytes(folder.path() / "in.bin", bytes);
        return load_json_binary(path("in.bin"), target);
    }
    lumivant_test::scratch_folder folder;
};

} // namespace

// A root with no children saves as header (129) + top record (11) + child count 0 (4) = 144 bytes.
TEST_F(JsonBinary, FreshRootIsExactly144Bytes)
{
    node root;
    ASSERT_TRUE(save_json_binary(path(), &root));
    const bytes_t expected = header() + root_record + bytes_t{0, 0, 0, 0};
    EXPECT_EQ(lumivant_test::file_bytes(folder.path() / "session.json.bin"), expected);
    EXPECT_EQ(expected.size(), 144u);

    node loaded;
    // The child placed here beforehand is gone after the load, so a load replaces the target's
    // contents instead of merging into them.
    add(&loaded, "old", jt_null);
    EXPECT_TRUE(load_json_binary(path(), &loaded));
    EXPECT_TRUE(loaded.data.nodes_ptr()->empty());
}

TEST_F(JsonBinary, MemberRecordsAreByteExact)
{
    node root;
    json_test::add_string(&root, "x", "ab");
    ASSERT_TRUE(save_json_binary(path(), &root));
    // A named member: 4-byte big-endian name length, the name, one type byte (5 for a string), two
    // flag bytes (8 here), then the string's 4-byte length and its bytes; the root's count 1 comes
    // before it.
    const bytes_t expected = header() + root_record + bytes_t{0, 0, 0, 1} +
                             bytes_t{0, 0, 0, 1, 'x', 5, 0, 8, 0, 0, 0, 2, 'a', 'b'};
    EXPECT_EQ(lumivant_test::file_bytes(folder.path() / "session.json.bin"), expected);
}

// An array element has no name field at all, only type, flags and value, and the flags depend on
// position: 8 for an object member, 10 for an array member, 12 for an array element. None is type
// 0 and the integer -2 is eight big-endian two's-complement bytes ending in FE.
TEST_F(JsonBinary, RecordsOfEachType)
{
    node root;
    node* list = json_test::add_array(&root, "l");
    node* element = json_test::add_string(list, "", "");
    node* none = add(&root, "", jt_none);
    node* integer = add(&root, "i", jt_integer);
    integer->data.value.integer = -2;
    node* flag = add(&root, "b", jt_boolean);
    flag->data.value.boolean = true;

    struct record_case {
        const char* label;
        const node* item;
        bytes_t expected;
    };
    const record_case cases[] = {
        {"array member of an object", list, {0, 0, 0, 1, 'l', 6, 0, 10}},
        {"string element of an array", element, {5, 0, 12, 0, 0, 0, 0}},
        {"none, empty name", none, {0, 0, 0, 0, 0, 0, 0}},
        {"integer",
         integer,
         {0, 0, 0, 1, 'i', 2, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"boolean", flag, {0, 0, 0, 1, 'b', 4, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(record_of(*c.item), c.expected);
    }
}

// A real is type 3 with a 12-byte payload: a 4-byte integer part, then 8 more bytes; for 2.5 and
// -2.5 the integer part is 2 and FFFFFFFE (-2). NaN and both infinities are written as zeros and
// read back as 0.0.
TEST_F(JsonBinary, Reals)
{
    struct real_case {
        double value;
        bytes_t payload;
        double read_back;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 clamps to the largest 64-bit value, whose low 32 bits are all ones and read back as
    // -1; 4294967298 is 2^32 + 2, whose low 32 bits give 2.
    const real_case cases[] = {
        {2.5, {0, 0, 0, 2, 0x00, 0x01, 0xC6, 0xBF, 0x52, 0x63, 0x40, 0x00}, 2.5},
        {-2.5, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE, 0x39, 0x40, 0xAD, 0x9C, 0xC0, 0x00}, -2.5},
        {0.1, {0, 0, 0, 0, 0x00, 0x00, 0x5A, 0xF3, 0x10, 0x7A, 0x40, 0x00}, 0.1},
        {std::nan(""), bytes_t(12, 0), 0.0},
        {inf, bytes_t(12, 0), 0.0},
        {-inf, bytes_t(12, 0), 0.0},
        // The integer part is clamped to 64 bits before its low 32 bits are taken.
        {1e300, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, -1.0},
        {4294967298.0, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        node root;
        node* real = add(&root, "r", jt_real);
        real->data.value.real = c.value;
        EXPECT_EQ(record_of(*real), (bytes_t{0, 0, 0, 1, 'r', 3, 0, 0} + c.payload));
        ASSERT_TRUE(save_json_binary(path(), &root));
        node loaded;
        ASSERT_TRUE(load_json_binary(path(), &loaded));
        const node* back = find_node_by_path(&loaded, "r");
        ASSERT_NE(back, nullptr);
        // The value read back is read_back, which differs from value only where the payload lost
        // range.
        EXPECT_EQ(back->data.value.real, c.read_back);
    }
}

// Covers UTF-8 text with umlauts in values, an array holding an empty string, booleans both ways
// and a none node, the shape of a real session.
TEST_F(JsonBinary, SessionDocumentRoundTrips)
{
    node root;
    node* items = json_test::add_array(&root, "items");
    for (int i = 0; i < 3; ++i) {
        node* item = add(items, "", jt_nodes);
        json_test::add_string(item, "image",
                              "/home/u/Bilder/Überfahrt " + std::to_string(i) + ".png");
        json_test::add_string(item, "info_text", "Möwe über der Fähre, größer");
        node* memory = json_test::add_array(item, "memory");
        json_test::add_string(memory, "", "ältere Fassung");
        json_test::add_string(memory, "", "");
        add(item, "modified", jt_boolean)->data.value.boolean = i == 1;
    }
    add(&root, "use_filter", jt_boolean)->data.value.boolean = true;
    // use_regex keeps the value add gives it, which must also survive the trip unchanged.
    add(&root, "use_regex", jt_boolean);
    json_test::add_string(&root, "filter", "^ä.*");
    add(&root, "none", jt_none);

    ASSERT_TRUE(save_json_binary(path(), &root));
    node loaded;
    ASSERT_TRUE(load_json_binary(path(), &loaded));
    // jt_none comes back as null; everything else as it was.
    find_node_by_path(&root, "none")->data.set_type(jt_null);
    expect_same(&root, &loaded);
}

// The array flag of the top record decides whether the target becomes an array; loading the object
// file into the same target afterwards clears it again, so no flag is left over from the earlier
// load.
TEST_F(JsonBinary, ArrayBitOfTheTopRecordIsTakenFromTheFile)
{
    node root;
    root.data.state_flags |= sf_array;
    json_test::add_string(&root, "", "element");
    ASSERT_TRUE(save_json_binary(path("array.bin"), &root));
    node object_root;
    json_test::add_string(&object_root, "k", "v");
    ASSERT_TRUE(save_json_binary(path("object.bin"), &object_root));

    node target;
    ASSERT_TRUE(load_json_binary(path("array.bin"), &target));
    EXPECT_TRUE(target.data.check_state_flags(sf_array));
    // Elements read under an array root come back with sf_array_item set.
    EXPECT_TRUE((*target.data.nodes_ptr())[0]->data.check_state_flags(sf_array_item));
    ASSERT_TRUE(load_json_binary(path("object.bin"), &target));
    EXPECT_FALSE(target.data.check_state_flags(sf_array));
    EXPECT_NE(find_node_by_path(&target, "k"), nullptr);
}

// Every case starts from a target holding a "before" child and checks the result, how many
// children are left and that the target is still a container. Failures with children left show
// that the target is cleared first and that children created before the failure stay: count 3
// leaves three, a bad name length leaves one.
TEST_F(JsonBinary, ReaderCases)
{
    const bytes_t null_member = {0, 0, 0, 1, 'n', 1, 0, 0};
    const bytes_t good_header = header();
    struct read_case {
        const char* label;
        bytes_t file;
        bool ok;
        std::size_t children;
    };
    // Versions above 1.0 (major 2, or 1.1) are refused while 0.0 and -1.-1 load; bytes after the
    // last count are ignored; an unknown top type 9 still loads as a container.
    const read_case cases[] = {
        // The writer always puts the count there: without it, the file was cut short.
        {"ends after the top record", header() + root_record, false, 0},
        {"trailing bytes", header() + root_record + bytes_t{0, 0, 0, 0, 1, 2, 3}, true, 0},
        {"count 3, two children",
         header() + root_record + bytes_t{0, 0, 0, 3} + null_member + null_member, false, 3},
        {"bad magic",
         bytes_t{'x'} + bytes_t(good_header.begin() + 1, good_header.end()) + root_record +
             bytes_t{0, 0, 0, 0},
         false, 0},
        {"major 2", header(2, 0) + root_record + bytes_t{0, 0, 0, 0}, false, 0},
        {"minor 1", header(1, 1) + root_record + bytes_t{0, 0, 0, 0}, false, 0},
        {"major 0", header(0, 0) + root_record + bytes_t{0, 0, 0, 0}, true, 0},
        {"major -1, minor -1", header(-1, -1) + root_record + bytes_t{0, 0, 0, 0}, true, 0},
        {"header too short", bytes_t(good_header.begin(), good_header.end() - 1), false, 0},
        {"negative child count",
         header() + root_record + bytes_t{0xFF, 0xFF, 0xFF, 0xFF} + null_member, false, 0},
        {"negative name length",
         header() + root_record + bytes_t{0, 0, 0, 1} + bytes_t{0x80, 0, 0, 0, 1, 0, 0}, false, 1},
        {"huge name length",
         header() + root_record + bytes_t{0, 0, 0, 1} + bytes_t{0x7F, 0xFF, 0xFF, 0xFF, 1, 0, 0},
         false, 1},
        {"huge string length",
         header() + root_record + bytes_t{0, 0, 0, 1} +
             bytes_t{0, 0, 0, 1, 's', 5, 0, 8, 0x7F, 0xFF, 0xFF, 0xF0, 'a'},
         false, 1},
        {"unknown type of the top record",
         header() + bytes_t{0, 0, 0, 4, 'r', 'o', 'o', 't', 9, 0, 9} + bytes_t{0, 0, 0, 1} +
             null_member,
         true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        node root;
        add(&root, "before", jt_null);
        EXPECT_EQ(load_bytes(c.file, &root), c.ok);
        EXPECT_EQ(root.data.nodes_ptr()->size(), c.children);
        EXPECT_EQ(root.data.type, jt_nodes);
    }
}

// Type byte 0 reads as null, the same mapping that turns a saved none into null in
// SessionDocumentRoundTrips.
TEST_F(JsonBinary, ValuesAsReadFromTheFile)
{
    // A boolean byte 2 reads as false; an unknown type leaves a child jt_none.
    const bytes_t file = header() + root_record + bytes_t{0, 0, 0, 3} +
                         bytes_t{0, 0, 0, 1, 'b', 4, 0, 0, 2} + bytes_t{0, 0, 0, 1, 'u', 9, 0, 0} +
                         bytes_t{0, 0, 0, 1, 'z', 0, 0, 0};
    node root;
    ASSERT_TRUE(load_bytes(file, &root));
    EXPECT_EQ(find_node_by_path(&root, "b")->data.type, jt_boolean);
    EXPECT_FALSE(find_node_by_path(&root, "b")->data.value.boolean);
    EXPECT_EQ(find_node_by_path(&root, "u")->data.type, jt_none);
    EXPECT_EQ(find_node_by_path(&root, "z")->data.type, jt_null);
}

// A top record of string type cannot go into a root; the error from set_type propagates out of the
// load, and the root is left an empty container, not half filled.
TEST_F(JsonBinary, ScalarTopRecordIntoARootRaisesTheRootAssertion)
{
    const bytes_t file =
        header() + bytes_t{0, 0, 0, 4, 'r', 'o', 'o', 't', 5, 0, 8, 0, 0, 0, 1, 'a'};
    node root;
    add(&root, "before", jt_null);
    try {
        load_bytes(file, &root);
        ADD_FAILURE() << "no assertion";
    } catch (const trovix::error& e) {
        // Matching the function named in the message pins which check threw.
        EXPECT_NE(std::string(e.what()).find("function: node::data_type::set_type\n  line: 33"),
                  std::string::npos);
    }
    EXPECT_EQ(root.data.type, jt_nodes);
    EXPECT_TRUE(root.data.nodes_ptr()->empty());
}

// Loading into a non-root node turns that child from a string into a container holding the file's
// members.
TEST_F(JsonBinary, LoadIntoAChildReplacesIt)
{
    node source;
    json_test::add_string(&source, "k", "v");
    ASSERT_TRUE(save_json_binary(path(), &source));
    node root;
    node* target = json_test::add_string(&root, "t", "old");
    ASSERT_TRUE(load_json_binary(path(), target));
    EXPECT_EQ(target->data.name, "root"); // a child takes the file's name
    EXPECT_EQ(*find_node_by_path(target, "k")->data.string_ptr(), "v");
}

// Each prefix, from empty to one byte short of the whole, must fail; the file holds a string, a
// boolean, an integer, a real and nested containers, so every kind of field is cut somewhere.
TEST_F(JsonBinary, TruncatedAtEveryByteFailsCleanly)
{
    node root;
    node* items = json_test::add_array(&root, "items");
    node* item = add(items, "", jt_nodes);
    json_test::add_string(item, "image", "a.png");
    add(item, "modified", jt_boolean);
    add(&root, "n", jt_integer)->data.value.integer = 7;
    add(&root, "r", jt_real)->data.value.real = 1.5;
    ASSERT_TRUE(save_json_binary(path(), &root));
    const bytes_t whole = lumivant_test::file_bytes(folder.path() / "session.json.bin");
    // Every cut fails, also the one right after the top record (see below).
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        node target;
        EXPECT_FALSE(load_bytes(bytes_t(whole.begin(), whole.begin() + cut), &target));
    }
}

TEST_F(JsonBinary, FileCutBeforeAChildCountFails)
{
    // The writer puts a count after every object and array. A file that ends where one is
    // due lost what followed; taken as "no children", the session's last item (or all of
    // "items") would vanish and the next save would make that final.
    node root;
    node* items = json_test::add_array(&root, "items");
    node* item = json_test::add_object(items);
    node* text = json_test::add_string(item, "info_text", "unsaved caption");
    node* memory = json_test::add_array(item, "memory");
    ASSERT_TRUE(save_json_binary(path(), &root));
    const bytes_t whole = lumivant_test::file_bytes(folder.path() / "session.json.bin");

    // header, root, count, items, count, item, count, info_text, memory, count
    const std::size_t root_count = header().size() + record_of(root).size();
    const std::size_t items_count = root_count + 4 + record_of(*items).size();
    const std::size_t item_count = items_count + 4 + record_of(*item).size();
    const std::size_t memory_count =
        item_count + 4 + record_of(*text).size() + record_of(*memory).size();
    ASSERT_EQ(memory_count + 4, whole.size());
    // A file cut exactly at a count parses cleanly up to that point, so only the missing count can
    // reveal the cut.
    for (const std::size_t cut : {root_count, items_count, item_count, memory_count}) {
        SCOPED_TRACE(cut);
        node target;
        EXPECT_FALSE(load_bytes(bytes_t(whole.begin(), whole.begin() + cut), &target));
    }
    node target;
    // The whole file still loads and matches, so the failures above come from the cuts, not from
    // the tree.
    EXPECT_TRUE(load_bytes(whole, &target));
    expect_same(&root, &target);
}

// Each level is an unnamed array of type 6, flags 14 and count 1, and the innermost element is a
// null of type 1; 999 levels below the root load, 1000 are refused, and a million fail as well.
TEST_F(JsonBinary, DeepNestingIsRefused)
{
    // Arrays inside arrays, one element each: 7 bytes per level.
    const auto nested = [](std::size_t depth) {
        bytes_t file = header() + bytes_t{0, 0, 0, 4, 'r', 'o', 'o', 't', 6, 0, 11, 0, 0, 0, 1};
        file.reserve(file.size() + depth * 7);
        for (std::size_t i = 0; i < depth; ++i)
            file.insert(file.end(), {6, 0, 14, 0, 0, 0, 1});
        file.insert(file.end(), {1, 0, 4});
        return file;
    };
    node root;
    EXPECT_TRUE(load_bytes(nested(999), &root));
    EXPECT_FALSE(load_bytes(nested(1000), &root));
    EXPECT_FALSE(load_bytes(nested(1000000), &root));
}

// A null root fails before any file is made, and a missing parent folder fails; with the disk-full
// fault injected into the atomic write, the failed save leaves the earlier file byte for byte.
TEST_F(JsonBinary, SaveFailures)
{
    node root;
    EXPECT_FALSE(save_json_binary(path(), nullptr));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "session.json.bin"));
    EXPECT_FALSE(save_json_binary(folder / "missing/s.bin", &root));

    ASSERT_TRUE(save_json_binary(path(), &root));
    const bytes_t before = lumivant_test::file_bytes(folder.path() / "session.json.bin");
    // The 100000-byte string makes the new content clearly differ from the old, so a file equal to
    // before can only mean the old one was kept.
    json_test::add_string(&root, "k", std::string(100000, 'x'));
    trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::disk_full);
    EXPECT_FALSE(save_json_binary(path(), &root));
    EXPECT_EQ(lumivant_test::file_bytes(folder.path() / "session.json.bin"), before);
}

// A missing file fails and still empties the target; null targets and null trees make every call
// return false.
TEST_F(JsonBinary, NullsAndMissingFiles)
{
    node root;
    add(&root, "before", jt_null);
    EXPECT_FALSE(load_json_binary(path(), nullptr));
    EXPECT_FALSE(load_json_binary(path("missing.bin"), &root));
    EXPECT_TRUE(root.data.nodes_ptr()->empty());

    std::ostringstream out;
    EXPECT_FALSE(write_binary_tree(out, nullptr));
    EXPECT_FALSE(write_binary_node(out, nullptr));
    std::istringstream in;
    EXPECT_FALSE(read_binary_tree(in, nullptr));
}

TEST_F(JsonBinary, StreamsThatCannotTellTheirSize)
{
    // A stream without seeking still reads, and a lying length costs no huge allocation.
    struct forward_only : std::streambuf {
        // Only the get area is set and seekoff is not overridden, so std::streambuf's default
        // makes every seek fail and the reader must work by reading forward.
        explicit forward_only(std::string data) : text(std::move(data))
        {
            setg(text.data(), text.data(), text.data() + text.size());
        }
        std::string text;
    };
    node source;
    json_test::add_string(&source, "k", "value");
    std::ostringstream out;
    ASSERT_TRUE(write_binary_json(out, &source));

    forward_only good(out.str());
    std::istream good_stream(&good);
    node loaded;
    EXPECT_TRUE(read_binary_json(good_stream, &loaded));
    expect_same(&source, &loaded);

    // Claims a string of 0x7FFFFFF0 bytes but holds one, so reading must fail at the end of data
    // instead of first reserving the claimed length.
    const bytes_t lying = header() + root_record + bytes_t{0, 0, 0, 1} +
                          bytes_t{0, 0, 0, 1, 's', 5, 0, 8, 0x7F, 0xFF, 0xFF, 0xF0, 'a'};
    forward_only bad(std::string(lying.begin(), lying.end()));
    std::istream bad_stream(&bad);
    node target;
    EXPECT_FALSE(read_binary_json(bad_stream, &target));
}

namespace {

// A file of `size` bytes whose first bytes are `start` and the rest zeros, made sparse so
// that large claims can be backed by real bytes without using the disk.
void put_sparse(const std::filesystem::path& path, const bytes_t& start, std::uint64_t size)
{
    ASSERT_TRUE(lumivant_test::put_bytes(path, start));
    // resize_file fills everything after start with zero bytes.
    std::filesystem::resize_file(path, size);
}

// Counts and lengths in the format are 4-byte big-endian, as built here.
bytes_t big_endian(std::uint32_t value)
{
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

} // namespace

// The two array cases run in process and in a child limited to 64 MiB; the string case runs only
// in the child, where the limit is what stops it. The child must return false, not be killed by
// the limit.
TEST_F(JsonBinary, HostileCountsAndLengthsFailWithoutHugeAllocations)
{
    // Zeros read as null array elements of 3 bytes each, so the padding can back a claim.
    constexpr std::uint64_t padding = 8 << 20;
    // The root array record carries the name "root"; nested array records have no name, only type
    // 6 and flags.
    const bytes_t root_array = {0, 0, 0, 4, 'r', 'o', 'o', 't', 6, 0, 11};
    const bytes_t nested_array = {6, 0, 14};

    // 1000 levels each claiming 2^31 - 1 children.
    bytes_t greedy = header() + root_array + big_endian(0x7FFFFFFF);
    // Levels 1 to 999 each add a nested array record and its count after the root's count, 1000
    // counts in all.
    for (int level = 1; level < 1000; ++level)
        greedy = greedy + nested_array + big_endian(0x7FFFFFFF);

    // Every level claims what the rest of the file could hold on its own; together they
    // claim it 999 times over.
    const auto fitting_claim = [&](const bytes_t& so_far) {
        // The bytes left after this count field up to the end of the file; fitting is as long as
        // greedy, since each level adds 3 + 4 bytes to both, so greedy.size() + padding is its
        // file size too.
        const std::uint64_t left = greedy.size() + padding - so_far.size() - 4;
        // Dividing by 3 gives how many 3-byte null elements the rest could hold, for example 30
        // bytes left allow a claim of 10.
        return big_endian(static_cast<std::uint32_t>(left / 3));
    };
    bytes_t fitting = header() + root_array;
    fitting = fitting + fitting_claim(fitting);
    for (int level = 1; level < 1000; ++level) {
        fitting = fitting + nested_array;
        fitting = fitting + fitting_claim(fitting);
    }

    // A string of 512 MiB that the file really holds (as zeros).
    const bytes_t long_string = header() + root_record +
                                bytes_t{0, 0, 0, 1, 0, 0, 0, 1, 's', 5, 0, 8} +
                                big_endian(512u << 20);

    struct hostile_case {
        const char* label;
        bytes_t start;
        std::uint64_t size;
        bool in_process; // small enough to run without the memory limit too
    };
    // Both array files share one size, so their claims are backed only by the 8 MiB of zero
    // padding.
    const hostile_case cases[] = {
        {"1000 levels of 2^31 children", greedy, greedy.size() + padding, true},
        {"1000 levels each fitting alone", fitting, greedy.size() + padding, true},
        {"a string longer than the memory left", long_string, long_string.size() + (512u << 20),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        put_sparse(folder.path() / "hostile.bin", c.start, c.size);
        if (c.in_process) {
            node root;
            EXPECT_FALSE(load_json_binary(path("hostile.bin"), &root));
        }
        // Runs only where an address-space limit can be set; returning false under 64 MiB shows
        // the load fails without allocating what the file claims.
        if (lumivant_test::address_limit_usable()) {
            EXPECT_EQ(lumivant_test::run_with_memory_limit(64 << 20,
                                                           [&] {
                                                               node root;
                                                               return load_json_binary(
                                                                   path("hostile.bin"), &root);
                                                           }),
                      lumivant_test::child_outcome::returned_false);
        }
    }
}
