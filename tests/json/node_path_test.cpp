/*
 * Tests path lookup and path creation over small JSON node trees. find_node_by_path walks from a
 * start node through slash-separated steps: member names, ".", "..", a leading "@" for the root,
 * and bracketed indexes. Any step that does not resolve gives nullptr. make_node_by_path reads the
 * same syntax. It creates missing object members as jt_nodes, returns an existing node only when
 * its type matches, and appends on arrays. string_to_int is checked alongside, and the index forms
 * the lookup accepts (leading space, sign, trailing text) match the forms it accepts.
 */
#include <gtest/gtest.h>

#include <climits>

#include "trovix/json/node_path.h"
#include "json/writer_tree.h"

using namespace trovix::json;
using json_test::add;

namespace {

// root { a: { b: "text", c: [ "x", "y" ] }, "[]": null, s: "str" }
struct sample_tree {
    sample_tree()
    {
        a = add(&root, "a", jt_nodes);
        b = add(a, "b", jt_string);
        c = add(a, "c", jt_nodes);
        // The array flag is set before x and y are added, so "[1]" and "x" below test lookup
        // inside an array; its two elements carry empty names, as array elements do.
        c->data.state_flags |= sf_array;
        x = add(c, "", jt_string);
        y = add(c, "", jt_string);
        brackets = add(&root, "[]", jt_null);
        s = add(&root, "s", jt_string);
    }
    node root;
    node *a, *b, *c, *x, *y, *brackets, *s;
};

} // namespace

TEST(NodePath, Find)
{
    sample_tree t;
    struct find_case {
        const char* path;
        node* start;
        node* expected;
    };
    // Traces: "../.." from b goes b to a to root; ".." from root has no parent, so nullptr; "@"
    // jumps to the root from any start, even from y deep inside c. "[]" holds no digits, so it is
    // matched as the literal member name. "@x" and "..." are neither special form nor a member
    // name.
    const find_case cases[] = {
        {"", t.a, t.a},
        {"/", t.a, t.a},
        {"a/b", &t.root, t.b},
        {"/a/b", &t.root, t.b},
        {"a//b/", &t.root, t.b},
        {"@", t.y, &t.root},
        {"@/s", t.y, t.s},
        {"..", &t.root, nullptr},
        {"@/..", t.b, nullptr},
        {"../..", t.b, &t.root},
        {"./b/.", t.a, t.b},
        {"[0]", t.a, t.b}, // objects are indexed too
        {"[1]", t.c, t.y},
        {"[2]", t.c, nullptr},
        {"[-1]", t.c, nullptr},
        {"[x]", t.c, nullptr},
        {"[4294967296]", t.c, nullptr}, // must not wrap to 0
        {"[ 1]", t.c, t.y},
        {"[+1]", t.c, t.y},
        {"[1abc]", t.c, t.y},
        {"[]", &t.root, t.brackets}, // too short for an index: a name
        {"[0]", t.s, nullptr},
        {"x", t.c, nullptr}, // arrays are not searched by name
        {"A", &t.root, nullptr},
        {"s/more", &t.root, nullptr},
        {"a/missing/b", &t.root, nullptr},
        {"...", &t.root, nullptr},
        {"@x", &t.root, nullptr},
        {"a", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The trace puts the path into any failure message, so a failing row is named.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(find_node_by_path(c.start, c.path), c.expected);
    }
}

TEST(NodePath, StringToInt)
{
    struct int_case {
        const char* text;
        bool ok;
        int value;
    };
    // Out-of-range input still succeeds, clamped: 4294967296 exceeds INT_MAX and gives INT_MAX.
    // Conversion stops at the first non-digit, so "12ab" gives 12; only text with no leading
    // number fails.
    const int_case cases[] = {
        {"42", true, 42},
        {" 7", true, 7},
        {"-3", true, -3},
        {"12ab", true, 12},
        {"x", false, 0},
        {"4294967296", true, INT_MAX},
        {"-99999999999", true, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(trovix::string_to_int(c.text, &value, 10), c.ok);
        EXPECT_EQ(value, c.value);
    }
    // A failed conversion must leave the output alone: 5 stays 5.
    int untouched = 5;
    EXPECT_FALSE(trovix::string_to_int("", &untouched, 10));
    EXPECT_EQ(untouched, 5);
    // Base 16: "ff" is 15 * 16 + 15 = 255.
    EXPECT_TRUE(trovix::string_to_int("ff", &untouched, 16));
    EXPECT_EQ(untouched, 255);
}

TEST(NodePath, MakeCreatesWhatIsMissing)
{
    node root;
    // The missing "a" is created on the way as an object; only the last step gets the requested
    // type.
    node* b = make_node_by_path(&root, "a/b", jt_string);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data.type, jt_string);
    EXPECT_EQ(b->data.name, "b");
    node* a = find_node_by_path(&root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->data.type, jt_nodes);
    EXPECT_EQ(b->data.parent, a);

    *b->data.string_ptr() = "kept";
    // Asking again, here via "@" from the root, returns the same node with its value kept and adds
    // no second member.
    EXPECT_EQ(make_node_by_path(&root, "@/a/b", jt_string), b);
    EXPECT_EQ(*b->data.string_ptr(), "kept");
    EXPECT_EQ(root.data.nodes_ptr()->size(), 1u);

    // Option paths as the editor writes them.
    node* left = make_node_by_path(&root, "@/application/window/left", jt_integer);
    ASSERT_NE(left, nullptr);
    left->data.value.integer = 17;
    EXPECT_EQ(find_node_by_path(&root, "application/window/left")->data.value.integer, 17);
}

TEST(NodePath, MakeRefusesOtherTypes)
{
    node root;
    node* text = add(&root, "a", jt_string);
    *text->data.string_ptr() = "old";
    node* flag = add(&root, "f", jt_boolean);

    // A node that exists with another type is refused and left untouched, value included.
    EXPECT_EQ(make_node_by_path(&root, "a", jt_boolean), nullptr);
    EXPECT_EQ(text->data.type, jt_string);
    EXPECT_EQ(*text->data.string_ptr(), "old");

    // A path through a scalar fails and adds nothing to the root.
    EXPECT_EQ(make_node_by_path(&root, "f/b", jt_string), nullptr);
    EXPECT_EQ(flag->data.type, jt_boolean);
    EXPECT_EQ(root.data.nodes_ptr()->size(), 2u);

    // "@" names the root, a jt_nodes node, so only a jt_nodes request returns it.
    EXPECT_EQ(make_node_by_path(&root, "@", jt_string), nullptr);
    EXPECT_EQ(make_node_by_path(&root, "@", jt_nodes), &root);
    // An empty path resolves to the start itself, whose type jt_nodes differs from jt_none, so
    // nullptr.
    EXPECT_EQ(make_node_by_path(&root, "", jt_none), nullptr);
    EXPECT_EQ(make_node_by_path(nullptr, "a", jt_string), nullptr);
    EXPECT_EQ(make_node_by_path(&root, "..", jt_nodes), nullptr);

    // An empty path returns a jt_none start with the wanted type.
    node* bare = append_child(&root);
    // "/" splits into no steps, so the jt_none start is typed in place.
    EXPECT_EQ(make_node_by_path(bare, "/", jt_integer), bare);
    EXPECT_EQ(bare->data.type, jt_integer);
}

TEST(NodePath, MakeOnAnArrayAppends)
{
    node root;
    node* list = add(&root, "list", jt_nodes);
    list->data.state_flags |= sf_array;
    // On an array a name step appends a new element rather than searching, so the two "x" calls
    // give two nodes.
    node* first = make_node_by_path(list, "x", jt_string);
    node* second = make_node_by_path(list, "x", jt_string);
    // An index step also appends: the result lands at position 2, not on element 0.
    node* third = make_node_by_path(list, "[0]", jt_integer);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    ASSERT_EQ(list->data.nodes_ptr()->size(), 3u);
    EXPECT_EQ((*list->data.nodes_ptr())[2], third);
    for (const node* element : *list->data.nodes_ptr()) {
        EXPECT_TRUE(element->data.check_state_flags(sf_array_item));
        EXPECT_EQ(element->data.name, "");
    }
}

TEST(NodePath, LongPaths)
{
    node root;
    trovix::u8string path;
    // 500 "level/" steps plus the leaf, created and then found again.
    for (int i = 0; i < 500; ++i)
        path += "level/";
    node* deep = make_node_by_path(&root, path + "leaf", jt_null);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(find_node_by_path(&root, path + "leaf"), deep);
}
