// The typed write and the readers of the session document.
#include <gtest/gtest.h>

#include "app/session_document.h"
#include "trovix/json/node_path.h"

using namespace trovix::json;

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
    EXPECT_EQ(text, number);
    EXPECT_TRUE(text->data.is_type(jt_string));
    EXPECT_EQ(ItemText(item, "info_text"), "");

    // A scalar in the middle of a path becomes an object.
    make_node_by_path(&root, "application", jt_string);
    node* left = MakeTypedNode(&root, "@/application/window/left", jt_integer);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(find_node_by_path(&root, "application/window/left"), left);
    // The root's type never changes.
    EXPECT_EQ(MakeTypedNode(&root, "@", jt_string), nullptr);
}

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
