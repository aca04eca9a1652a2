/*
 * Builds JSON trees for tests from typed child nodes. add appends a child through append_child and
 * sets its name and type. The other builders each store one kind of value, and add_array also sets
 * sf_array on a container. Members come out in the order they were added. The fill_ functions
 * build fixed documents, and fill_example's output is spelled out in the writer tests.
 */
#pragma once
// Small helpers that build JSON trees for the writer and round-trip tests.

#include <cstdint>
#include <string>

#include "trovix/json/node.h"

namespace json_test {

using trovix::json::node;

// A child of `parent` (named unless the parent is an array) of the given type.
inline node* add(node* parent, const char* name, std::uint8_t type)
{
    // Each child goes after the existing ones, so the call order is the member order in the
    // output.
    node* child = trovix::json::append_child(parent);
    // Array elements are given "" as their name.
    child->data.set_name(name);
    child->data.set_type(type);
    return child;
}

inline node* add_object(node* parent, const char* name = "")
{
    return add(parent, name, trovix::json::jt_nodes);
}

inline node* add_array(node* parent, const char* name = "")
{
    node* child = add(parent, name, trovix::json::jt_nodes);
    // Objects and arrays share the jt_nodes type, and only this flag decides between "[ ]" and "{
    // }".
    child->data.state_flags |= trovix::json::sf_array;
    return child;
}

inline node* add_integer(node* parent, const char* name, std::int64_t value)
{
    node* child = add(parent, name, trovix::json::jt_integer);
    // The value goes into the union member that matches the type add has just set.
    child->data.value.integer = value;
    return child;
}

inline node* add_real(node* parent, const char* name, double value)
{
    node* child = add(parent, name, trovix::json::jt_real);
    child->data.value.real = value;
    return child;
}

inline node* add_boolean(node* parent, const char* name, bool value)
{
    node* child = add(parent, name, trovix::json::jt_boolean);
    child->data.value.boolean = value;
    return child;
}

inline node* add_string(node* parent, const char* name, const std::string& value)
{
    node* child = add(parent, name, trovix::json::jt_string);
    // The string is assigned only after add has set the type to jt_string.
    child->data.string_ptr()->assign(value);
    return child;
}

// The example document of the writer: every scalar type, a nested object and an array.
inline void fill_example(node* root)
{
    node* window = add_object(root, "window");
    add_integer(window, "left", 10);
    add_boolean(window, "visible", true);
    node* tags = add_array(root, "tags");
    add_string(tags, "", "red");
    add_string(tags, "", "green");
    add_integer(root, "count", -3);
    add_real(root, "scale", 1.5);
    add_real(root, "ratio", 2.0);
    add_boolean(root, "enabled", false);
    // A null member carries no value, only its type.
    add(root, "note", trovix::json::jt_null);
    add_string(root, "title", "Caf\xC3\xA9/Bar");
}

// The options document as the editor writes it.
inline void fill_options(node* root)
{
    node* application = add_object(root, "application");
    add_integer(add_object(application, "output"), "encoding", 2);
    node* window = add_object(application, "window");
    add_integer(window, "left", -8);
    add_integer(window, "top", 120);
    add_integer(window, "width", 850);
    add_integer(window, "height", 850);
    node* gui = add_object(application, "gui");
    add_boolean(gui, "preview", true);
    add_boolean(gui, "scroll_page", false);
    // The literal is split after \x9F because a hex escape would otherwise swallow the following
    // "e" as another digit.
    add_string(root, "last_open",
               "/home/anna/Bilder/Urlaub 2024/Stra\xC3\x9F"
               "e \"Nord\"");
}

// A session document: items with captions, histories and odd text.
inline void fill_session(node* root)
{
    node* items = add_array(root, "items");
    node* first = add_object(items);
    add_string(first, "image", "C:\\pics\\a.png");
    add_array(first, "memory");
    add_boolean(first, "modified", false);
    node* second = add_object(items);
    // An em dash as a three-byte UTF-8 sequence and a character outside the BMP as a four-byte
    // one.
    add_string(second, "image", "/home/u/pics/b \xE2\x80\x94 \xF0\x9F\x98\x80.jpg");
    // Leading and trailing spaces, CR, LF, a tab, the control byte 0x01 and quotes, all in one
    // value.
    add_string(second, "info_text", " Sonne,\r\n\tStrand\x01 und \"Meer\" ");
    node* memory = add_array(second, "memory");
    // An empty string as the first history entry.
    add_string(memory, "", "");
    add_string(memory, "", "erste Fassung");
    add_boolean(second, "modified", true);
    add_boolean(root, "use_filter", true);
    add_boolean(root, "use_regex", false);
    add_string(root, "filter", "^IMG_[0-9]+$");
}

} // namespace json_test
