// The typed write and the readers of the session document.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session_document.h"
#include "app_fixture.h"
#include "trovix/json/node_path.h"
#include "vcl/gui_environment.h"

using namespace trovix::json;

// MakeTypedNode reuses a key that has the wrong type instead of adding a sibling, replaces a
// scalar met partway along a path with an object, and refuses to retype the root itself.
TEST(SessionDocument, TypedWriteConvertsAKeyOfAnotherType)
{
    node root;
    node* item = make_node_by_path(&root, "items", jt_nodes);
    ASSERT_NE(item, nullptr);
    node* number = make_node_by_path(item, "info_text", jt_integer);
    ASSERT_NE(number, nullptr);
    number->data.value.integer = 5;

    node* text = MakeTypedNode(item, "info_text", jt_string);
    ASSERT_NE(text, nullptr);
    // The same pointer shows that the integer node was retyped in place. After the change ItemText
    // reads it as an empty string rather than "5".
    EXPECT_EQ(text, number);
    EXPECT_TRUE(text->data.is_type(jt_string));
    EXPECT_EQ(ItemText(item, "info_text"), "");

    // A scalar in the middle of a path becomes an object.
    make_node_by_path(&root, "application", jt_string);
    // The "@/" prefix addresses the path from the root. The plain path then finds the very same
    // node, so the old string "application" was turned into an object on the way.
    node* left = MakeTypedNode(&root, "@/application/window/left", jt_integer);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(find_node_by_path(&root, "application/window/left"), left);
    // The root's type never changes.
    EXPECT_EQ(MakeTypedNode(&root, "@", jt_string), nullptr);
}

// Each reader checks both presence and type: a missing "modified" and a string "modified" both
// read as not modified, and a session without "memory" or "items" gives null.
TEST(SessionDocument, ReadersTreatWrongTypesAsAbsent)
{
    node root;
    node* item = make_node_by_path(&root, "item", jt_nodes);
    EXPECT_FALSE(ItemModified(item));
    make_node_by_path(item, "modified", jt_string);
    EXPECT_FALSE(ItemModified(item));
    EXPECT_EQ(ItemMemory(item), nullptr);
    EXPECT_EQ(SessionItems(root), nullptr);
}

namespace {

// A "memory" node holding `count` entries "0", "1", ...
node* memory_with(node& root, std::size_t count, bool array = true)
{
    // Only the array form gets sf_array. The object form names each entry after its index instead,
    // so both forms hold the same texts in the same order.
    node* memory = make_node_by_path(&root, "memory", jt_nodes);
    if (array)
        memory->data.state_flags |= sf_array;
    for (std::size_t i = 0; i < count; ++i) {
        node* entry = append_child(memory);
        if (!array)
            entry->data.set_name(std::to_string(i));
        entry->data.set_type(jt_string);
        *entry->data.string_ptr() = std::to_string(i);
    }
    return memory;
}

// string_or_empty turns any entry that is not a string into "", so a wrong type shows up as an
// empty text in the comparison.
std::vector<std::string> entries_of(const node* memory)
{
    std::vector<std::string> texts;
    for (const node* entry : memory->data.nodes_ptr()->items)
        texts.push_back(string_or_empty(entry));
    return texts;
}

} // namespace

TEST(SessionDocument, PushDropsExactlyOneEntryAtTheLimit)
{
    struct push_case {
        std::size_t before;
        std::vector<std::string> after;
    };
    // With a limit of 10: 9 entries plus "new" reach 10 with nothing dropped, and 10 entries lose
    // "0" before "new" goes in. 12 entries also lose only "0" and stay at 12, so one push drops at
    // most one entry.
    const std::vector<push_case> cases = {
        {0, {"new"}},
        {9, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "new"}},
        {10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "new"}},
        // A longer list from a session file stays as long.
        {12, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "new"}},
    };
    for (const push_case& c : cases) {
        node root;
        node* memory = memory_with(root, c.before);
        PushLimited(u"new", memory, 10);
        EXPECT_EQ(entries_of(memory), c.after) << c.before;
        // The appended entry must carry sf_array_item and point back at the memory node, so it is
        // written like an entry that was read from a file.
        const node* last = memory->data.nodes_ptr()->items.back();
        EXPECT_TRUE(last->data.check_state_flags(sf_array_item));
        EXPECT_EQ(last->data.parent, memory);
    }
}

TEST(SessionDocument, PushKeepsTextAndIgnoresWhatIsNoArray)
{
    node root;
    node* memory = memory_with(root, 0);
    // The empty text is stored as an entry too. The UTF-16 text is stored as its UTF-8 bytes, and
    // PushLimitedBytes stores its bytes unchanged even though they are not valid UTF-8.
    PushLimited(u"", memory, 10);
    PushLimited(u"Stra\u00DFe \U0001F600", memory, 10);
    PushLimitedBytes("\xFC\xFF", memory, 10);
    EXPECT_EQ(entries_of(memory), (std::vector<std::string>{"",
                                                            "Stra\xC3\x9F"
                                                            "e \xF0\x9F\x98\x80",
                                                            "\xFC\xFF"}));

    // A null target and a string target are both passed over, and the string keeps its empty
    // value.
    PushLimited(u"x", nullptr, 10);
    node* text = make_node_by_path(&root, "text", jt_string);
    PushLimited(u"x", text, 10);
    EXPECT_EQ(*text->data.string_ptr(), "");

    // An object at the limit loses its oldest entry and gains nothing.
    node other;
    // An object with 10 named entries still loses its first one, so it ends with 9 entries,
    // starting at "1", and without "x".
    node* object = memory_with(other, 10, false);
    PushLimited(u"x", object, 10);
    EXPECT_EQ(entries_of(object).front(), "1");
    EXPECT_EQ(object->data.nodes_ptr()->size(), 9u);
}

namespace {

// Appends an item object to the session's "items" (made an array when missing).
node* add_item(node& session)
{
    // The flag is set on every call, so "items" is an array whether it was just made or already
    // there.
    node* items = make_node_by_path(&session, "items", jt_nodes);
    items->data.state_flags |= sf_array;
    node* item = append_child(items);
    item->data.set_type(jt_nodes);
    return item;
}

} // namespace

// The window fixture supplies `form`, whose FSession is the document IsAnyItemModified reads.
struct AnyItemModified : app_test::MainWindowTest {};

TEST_F(AnyItemModified, CountsOnlyABooleanTrue)
{
    struct modified_case {
        const char* what;
        void (*build)(node& session);
        bool expected;
    };
    // Only a jt_boolean "modified" that holds true counts. The string "true", the integer 1 and an
    // "items" key that is a string all count as not modified.
    const std::vector<modified_case> cases = {
        {"no items", [](node&) {}, false},
        {"empty items",
         [](node& s) { make_node_by_path(&s, "items", jt_nodes)->data.state_flags |= sf_array; },
         false},
        {"all false",
         [](node& s) {
             for (int i = 0; i < 3; ++i)
                 make_node_by_path(add_item(s), "modified", jt_boolean);
         },
         false},
        {"the last one true",
         [](node& s) {
             make_node_by_path(add_item(s), "modified", jt_boolean);
             make_node_by_path(add_item(s), "modified", jt_boolean)->data.value.boolean = true;
         },
         true},
        {"the string true",
         [](node& s) {
             *make_node_by_path(add_item(s), "modified", jt_string)->data.string_ptr() = "true";
         },
         false},
        {"the number 1",
         [](node& s) {
             make_node_by_path(add_item(s), "modified", jt_integer)->data.value.integer = 1;
         },
         false},
        {"items a string", [](node& s) { make_node_by_path(&s, "items", jt_string); }, false},
    };
    for (const modified_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The session's children are cleared before each build, so items from one case never carry
        // into the next.
        clear_nodes(*form->FSession.data.nodes_ptr());
        c.build(form->FSession);
        EXPECT_EQ(form->IsAnyItemModified(), c.expected);
    }
}
