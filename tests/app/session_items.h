#pragma once
// Session documents built by hand, item by item as the folder scan makes them, and read
// back, for the tests of saving and of the session file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/session_document.h"
#include "trovix/json/node.h"
#include "trovix/path_t.h"

namespace app_test {

namespace json = trovix::json;

// The session's "items" array, made when missing.
inline json::node* ItemsOf(json::node& session)
{
    if (json::node* items = SessionItems(session))
        return items;
    json::node* items = json::append_child(&session);
    items->data.set_name("items");
    items->data.set_type(json::jt_nodes);
    items->data.state_flags |= json::sf_array;
    return items;
}

inline json::node* AddString(json::node* parent, const char* name, const std::string& text)
{
    json::node* child = json::append_child(parent);
    child->data.set_name(name);
    child->data.set_type(json::jt_string);
    *child->data.string_ptr() = text;
    return child;
}

// An item with "image", "info_text" (when given), "memory" with `memory` entries "m0",
// "m1" ... and "modified".
inline json::node* AddItem(json::node& session, const std::string& image,
                           const std::optional<std::string>& caption, bool modified, int memory = 0)
{
    json::node* item = json::append_child(ItemsOf(session));
    item->data.set_type(json::jt_nodes);
    AddString(item, "image", image);
    if (caption)
        AddString(item, "info_text", *caption);
    json::node* history = json::append_child(item);
    history->data.set_name("memory");
    history->data.set_type(json::jt_nodes);
    history->data.state_flags |= json::sf_array;
    for (int i = 0; i < memory; ++i)
        PushLimitedBytes(std::string("m").append(std::to_string(i)), history, 1000);
    json::node* flag = json::append_child(item);
    flag->data.set_name("modified");
    flag->data.set_type(json::jt_boolean);
    flag->data.value.boolean = modified;
    return item;
}

inline json::node* ItemAt(json::node& session, std::size_t index)
{
    return (*SessionItems(session)->data.nodes_ptr())[index];
}

inline std::vector<std::string> MemoryOf(json::node* item)
{
    std::vector<std::string> entries;
    if (json::node* memory = ItemMemory(item))
        for (const json::node* entry : memory->data.nodes_ptr()->items)
            entries.push_back(json::string_or_empty(entry));
    return entries;
}

inline trovix::path_t Lib(const std::filesystem::path& path)
{
    return trovix::path_t(path.u16string());
}

inline std::string Utf8(const std::filesystem::path& path)
{
    return path.string();
}

} // namespace app_test
