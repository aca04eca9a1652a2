#pragma once
// What the row and list tests share: session documents built in memory, and a look at a
// row as the user sees it.

#include <string>
#include <vector>

#include "app/Lumivant_MainUnit.h"
#include "app/item_view.h"
#include "trovix/json/node.h"
#include "trovix/json/node_path.h"

namespace rows_test {

using trovix::json::node;

// The session's "items" array, made when missing.
inline node* ItemsOf(node& session)
{
    node* items = trovix::json::make_node_by_path(&session, "items", trovix::json::jt_nodes);
    items->data.state_flags |= trovix::json::sf_array;
    return items;
}

// A string key of an item.
inline void SetText(node* item, const char* key, const std::string& text)
{
    node* value = trovix::json::make_node_by_path(item, key, trovix::json::jt_string);
    *value->data.string_ptr() = text;
}

// An item as the scan makes it: the picture's path and its caption, not modified.
inline node* AddItem(node& session, const std::string& image, const std::string& caption)
{
    node* item = trovix::json::append_child(ItemsOf(session));
    item->data.set_type(trovix::json::jt_nodes);
    item->data.state_flags |= trovix::json::sf_array_item;
    SetText(item, "image", image);
    SetText(item, "info_text", caption);
    trovix::json::make_node_by_path(item, "modified", trovix::json::jt_boolean)
        ->data.value.boolean = false;
    return item;
}

// `count` items named "<prefix><n>.png" with captions "caption <n>", n from 1.
inline void AddItems(node& session, int count, const std::string& folder = "/nowhere/")
{
    for (int n = 1; n <= count; ++n)
        AddItem(session, folder + "pic" + std::to_string(n) + ".png",
                "caption " + std::to_string(n));
}

// A row as the user sees it.
struct RowLook {
    std::u16string label;
    std::u16string memo;
    const node* item = nullptr;
    int picture_width = 0;
    int picture_height = 0;

    friend bool operator==(const RowLook&, const RowLook&) = default;
};

inline RowLook Look(const TItemView& view)
{
    RowLook look;
    look.label = view.FLabel->Caption.get().str();
    look.memo = view.FMemo->Text.get().str();
    look.item = view.FItem;
    look.picture_width = view.FImage->Picture->Bitmap->Width;
    look.picture_height = view.FImage->Picture->Bitmap->Height;
    return look;
}

inline std::u16string StatusText(const TLumivant_MainForm& form, int panel = 0)
{
    return form.statStatus->Panels->Items[panel]->Text.get().str();
}

} // namespace rows_test
