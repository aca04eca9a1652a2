/*
 * Tests the node type itself. A default node is a root of type jt_nodes named "root". Children
 * come from append_child and the add helper. The data methods guard their type and flag rules by
 * throwing trovix::error, whose text holds the failed expression, function and line. set_type
 * keeps a value only when the type is unchanged. set_name ignores empty names, the root and array
 * items. The tests also cover get_root, find_child, next_sibling and the freeing helpers
 * delete_nodes and clear_nodes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "trovix/error.h"
#include "trovix/json/node.h"
#include "json/writer_tree.h"

using namespace trovix::json;
using json_test::add;

namespace {

// Builds the exact text the thrown error carries: the expression in brackets, then file, function
// and line, each on its own two-space-indented line.
std::string assertion_text(const char* expression, const char* function, unsigned line)
{
    return std::string("assertion failed:\n  assert: [") + expression +
           "]\n  file: json/_node.cpp\n  function: " + function +
           "\n  line: " + std::to_string(line);
}

} // namespace

TEST(JsonNode, FreshRoot)
{
    node root;
    EXPECT_EQ(root.data.type, jt_nodes);
    EXPECT_EQ(root.data.state_flags, 9);
    EXPECT_EQ(root.data.name, "root");
    EXPECT_EQ(root.data.parent, nullptr);
    EXPECT_TRUE(root.data.nodes_ptr()->empty());
    EXPECT_EQ(node::get_root(&root), &root);
}

TEST(JsonNode, AssertionsCarryTheirTextAndLine)
{
    struct assertion_case {
        const char* label;
        std::function<void()> action;
        const char* expression;
        const char* function;
        unsigned line;
    };
    node root;
    node* text = add(&root, "t", jt_string);
    node* none = add(&root, "n", jt_none);
    // Each case breaks one guard. The line values are where each check sits in json/_node.cpp, so
    // editing that file above a check changes the expected text.
    const assertion_case cases[] = {
        {"retype root", [&] { root.data.set_type(jt_string); },
         "(\"type of root cannot be changed\", !check_state_flags(sf_root))",
         "node::data_type::set_type", 33},
        {"string of none", [&] { none->data.string_ptr(); },
         "is_type(jt_string) && check_state_flags(sf_initialized)", "node::data_type::string_ptr",
         104},
        {"nodes of string", [&] { text->data.nodes_ptr(); },
         "is_type(jt_nodes) && check_state_flags(sf_initialized)", "node::data_type::nodes_ptr",
         110},
        {"string twice", [&] { text->data.construct_string(); },
         "is_type(jt_none) && check_state_flags(sf_initialized, false)",
         "node::data_type::construct_string", 116},
        {"nodes on string", [&] { text->data.construct_nodes(); },
         "is_type(jt_none) && check_state_flags(sf_initialized, false)",
         "node::data_type::construct_nodes", 122},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only trovix::error is caught. An action that returns normally is recorded as a failure,
        // and any other exception leaves the test.
        try {
            c.action();
            ADD_FAILURE() << "no assertion";
        } catch (const trovix::error& e) {
            EXPECT_EQ(std::string(e.what()), assertion_text(c.expression, c.function, c.line));
        }
    }
    // The failed retype changed nothing.
    EXPECT_EQ(root.data.type, jt_nodes);
    EXPECT_EQ(root.data.state_flags, 9);
    EXPECT_EQ(root.data.nodes_ptr()->size(), 2u);
    EXPECT_EQ(*text->data.string_ptr(), "");
}

TEST(JsonNode, RootKeepsItsTypeForCodeSeven)
{
    node root;
    root.data.set_type(jt_nodes);
    // Retyping the root to its own type passes. The code 7 is refused for the root just as
    // jt_string is, and its type stays jt_nodes.
    EXPECT_THROW(root.data.set_type(7), trovix::error);
    EXPECT_EQ(root.data.type, jt_nodes);
}

TEST(JsonNode, RetypingKeepsOrDropsValues)
{
    node root;
    node* text = add(&root, "s", jt_string);
    *text->data.string_ptr() = "hello";
    // Setting the same type again keeps the stored string.
    text->data.set_type(jt_string);
    EXPECT_EQ(*text->data.string_ptr(), "hello");

    // A change of type drops the old value and clears sf_initialized; the new scalar starts at
    // zero.
    text->data.set_type(jt_integer);
    EXPECT_EQ(text->data.type, jt_integer);
    EXPECT_FALSE(text->data.check_state_flags(sf_initialized));
    EXPECT_EQ(text->data.value.integer, 0); // scalars start zeroed

    text->data.value.integer = 42;
    text->data.set_type(jt_integer);
    EXPECT_EQ(text->data.value.integer, 42);

    node* flag = add(&root, "b", jt_boolean);
    EXPECT_FALSE(flag->data.value.boolean);
    EXPECT_EQ(sizeof(flag->data.value.boolean), 1u);

    node* seven = add(&root, "x", jt_string);
    // On a non-root node, 7 leaves the node as jt_none with no flags at all. string_or_empty then
    // hands back the shared empty_string object itself, not a copy.
    seven->data.set_type(7);
    EXPECT_EQ(seven->data.type, jt_none);
    EXPECT_EQ(seven->data.state_flags, 0);
    EXPECT_EQ(string_or_empty(seven), "");
    EXPECT_EQ(&string_or_empty(seven), &empty_string);
}

TEST(JsonNode, NoneOnObjectDeletesDescendantsAndStaysInPlace)
{
    node root;
    node* first = add(&root, "first", jt_nodes);
    add(add(first, "inner", jt_nodes), "leaf", jt_string);
    node* second = add(&root, "second", jt_null);
    // jt_none on an object frees its whole subtree, but the node keeps its name and its place
    // among its siblings.
    first->data.set_type(jt_none);
    EXPECT_EQ(first->data.type, jt_none);
    EXPECT_EQ(first->data.name, "first");
    ASSERT_EQ(root.data.nodes_ptr()->size(), 2u);
    EXPECT_EQ((*root.data.nodes_ptr())[0], first);
    EXPECT_EQ((*root.data.nodes_ptr())[1], second);
}

TEST(JsonNode, ArrayFlagSurvivesRetyping)
{
    node root;
    node* list = add(&root, "list", jt_nodes);
    list->data.state_flags |= sf_array;
    // The trip through jt_string keeps sf_array. When the node becomes jt_nodes again, new
    // children are still marked as array items.
    list->data.set_type(jt_string);
    list->data.set_type(jt_nodes);
    EXPECT_TRUE(list->data.check_state_flags(sf_array));
    node* element = append_child(list);
    EXPECT_TRUE(element->data.check_state_flags(sf_array_item));
}

TEST(JsonNode, SetName)
{
    node root;
    node* member = add(&root, "a", jt_null);
    // An empty name and a null pointer are both ignored, so "a" survives; only a real name
    // renames.
    member->data.set_name("");
    member->data.set_name(static_cast<const char*>(nullptr));
    EXPECT_EQ(member->data.name, "a");
    member->data.set_name(trovix::u8string("b"));
    EXPECT_EQ(member->data.name, "b");

    // The root's name and an array element's empty name cannot be changed by set_name.
    root.data.set_name("other");
    EXPECT_EQ(root.data.name, "root");

    node* list = add(&root, "l", jt_nodes);
    list->data.state_flags |= sf_array;
    node* element = append_child(list);
    element->data.set_name("named");
    EXPECT_EQ(element->data.name, "");
}

TEST(JsonNode, AppendChild)
{
    node root;
    node* scalar = add(&root, "n", jt_null);
    // Scalars and null cannot take children. A member added to an object starts as jt_none with no
    // flags, is linked to its parent and sits at the back.
    EXPECT_EQ(append_child(scalar), nullptr);
    EXPECT_EQ(append_child(nullptr), nullptr);

    node* member = append_child(&root);
    EXPECT_EQ(member->data.type, jt_none);
    EXPECT_EQ(member->data.state_flags, 0);
    EXPECT_EQ(member->data.parent, &root);
    EXPECT_EQ(root.data.nodes_ptr()->items.back(), member);
}

TEST(JsonNode, GetRoot)
{
    node root;
    node* deep = add(add(&root, "a", jt_nodes), "b", jt_null);
    EXPECT_EQ(node::get_root(deep), &root);
    EXPECT_EQ(node::get_root(static_cast<node*>(nullptr)), nullptr);

    // A child-tagged node with no parent has no root above it, so get_root gives nullptr, as it
    // does for null.
    node orphan(node::child_tag{});
    EXPECT_EQ(node::get_root(&orphan), nullptr);
}

TEST(JsonNode, FindChild)
{
    node root;
    node* first = add(&root, "dup", jt_null);
    add(&root, "dup", jt_null);
    // Among duplicates the first in order wins; comparison is exact and whole, so case and
    // prefixes do not match.
    EXPECT_EQ(find_child(&root, node_search::by_name("dup")), first);
    EXPECT_EQ(find_child(&root, node_search::by_name("DUP")), nullptr);
    EXPECT_EQ(find_child(&root, node_search::by_name("du")), nullptr);
    node* text = add(&root, "s", jt_string);
    // A string node has no children to search.
    EXPECT_EQ(find_child(text, node_search::by_name("")), nullptr);

    // Names may hold zero bytes; they compare whole.
    node* zero = add(&root, "z", jt_null);
    zero->data.name = trovix::u8string("z\0a", 3);
    EXPECT_EQ(find_child(&root, node_search::by_name(trovix::u8string("z\0a", 3))), zero);
    EXPECT_EQ(find_child(&root, node_search::by_name("z")), nullptr);
}

TEST(JsonNode, NextSibling)
{
    node root;
    const nodes_t& list = *root.data.nodes_ptr();
    node stranger(node::child_tag{});
    // A node that is not in the list has no next sibling, both while the list is empty and after
    // it has members; the last member has none either.
    EXPECT_EQ(next_sibling(list, &stranger), nullptr);
    node* a = add(&root, "a", jt_null);
    node* b = add(&root, "b", jt_null);
    EXPECT_EQ(next_sibling(list, a), b);
    EXPECT_EQ(next_sibling(list, b), nullptr);
    EXPECT_EQ(next_sibling(list, &stranger), nullptr);
}

TEST(JsonNode, DeleteNodesSkipsEmptySlots)
{
    node root;
    add(&root, "a", jt_null);
    add(&root, "b", jt_string);
    nodes_t& list = *root.data.nodes_ptr();
    // delete_nodes frees the range and nulls the slots without shrinking the list. The second call
    // runs over slot 0 again, which is already empty and is skipped, not freed twice.
    delete_nodes(list.begin(), list.begin() + 1);
    EXPECT_EQ(list[0], nullptr);
    delete_nodes(list.begin(), list.end());
    EXPECT_EQ(list[1], nullptr);
    clear_nodes(list);
    EXPECT_TRUE(list.empty());
}

TEST(JsonNode, DestroyingARootFreesTheTree)
{
    // Run under the address sanitizer: a leak or a double delete shows there.
    auto root = std::make_unique<node>();
    node* current = root.get();
    // 100 nested levels, each also holding a 100-character string, all freed by the one reset.
    for (int i = 0; i < 100; ++i) {
        current = add(current, "level", jt_nodes);
        *add(current, "text", jt_string)->data.string_ptr() = std::string(100, 'x');
    }
    root.reset();
    SUCCEED();
}
