/*
 * Keeps each JSON node's payload in a raw storage area inside its data: a string or a child list
 * is built there in place, and the sf_initialized flag records that it exists. set_type always
 * tears down the old payload before building the new one, so string_ptr and nodes_ptr only hand
 * out storage whose type code and flag agree. Nodes form a tree through parent pointers and child
 * lists of raw owning pointers. append_child creates and links a child, marking it as an array
 * item under an array. A node's destructor clears its list, which deletes every child and so the
 * whole subtree below it.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "trovix/error.h"
#include "trovix/json/node.h"

namespace trovix::json {

// Returned by string_or_empty for any node without a live string, so callers get a valid reference
// in every case.
const u8string empty_string;

namespace {

// Assertion messages name this unit and fixed line numbers, as callers and tests expect.
constexpr const char* source_file = "json/_node.cpp";
constexpr unsigned line_root_type = 33;
constexpr unsigned line_type_none = 55;
constexpr unsigned line_string_ptr = 104;
constexpr unsigned line_nodes_ptr = 110;
constexpr unsigned line_construct_string = 116;
constexpr unsigned line_construct_nodes = 122;

constexpr const char* construct_expression =
    "is_type(jt_none) && check_state_flags(sf_initialized, false)";

// Only valid while the node is jt_string with sf_initialized set; launder is needed because the
// string was made by placement new in a byte buffer.
u8string* string_at(node::data_type::value_type& value) noexcept
{
    return std::launder(reinterpret_cast<u8string*>(value.storage));
}

const u8string* string_at(const node::data_type::value_type& value) noexcept
{
    return std::launder(reinterpret_cast<const u8string*>(value.storage));
}

nodes_t* nodes_at(node::data_type::value_type& value) noexcept
{
    return std::launder(reinterpret_cast<nodes_t*>(value.storage));
}

// Null-tolerant test used by append_child and find_child before they touch a child list.
bool holds_nodes(const node* item) noexcept
{
    return item != nullptr && item->data.holds_nodes();
}

} // namespace

// Compares length first, then bytes, so names containing zero bytes still match exactly; a null
// candidate never matches.
bool node_search::by_name::operator()(const node* candidate) const noexcept
{
    return candidate != nullptr && candidate->data.name.size() == name.size() &&
           std::memcmp(candidate->data.name.data(), name.data(), name.size()) == 0;
}

void node::data_type::set_type(std::uint8_t code)
{
    // Setting the current type again returns early, so a string keeps its text and an object its
    // children; this also lets a root be set to jt_nodes again without the assertion.
    if (code == type)
        return;
    check_assertion(!check_state_flags(sf_root),
                    "(\"type of root cannot be changed\", !check_state_flags(sf_root))",
                    source_file, "node::data_type::set_type", line_root_type);

    switch (type) {
    case jt_string:
        string_at(value)->~u8string();
        // Clearing the flag makes string_ptr assert on the dead storage until a new string is
        // constructed.
        state_flags &= static_cast<std::uint16_t>(~sf_initialized);
        break;
    case jt_nodes: {
        nodes_t* list = nodes_at(value);
        // Children are deleted before the list itself is destroyed, because the list holds raw
        // owning pointers.
        clear_nodes(*list);
        list->~nodes_t();
        state_flags &= static_cast<std::uint16_t>(~sf_initialized);
        break;
    }
    default:
        break;
    }
    // construct_string and construct_nodes assert jt_none with the flag clear, so the reset must
    // come first; the flag and the new code are set only after construction.
    type = jt_none;
    check_assertion(is_type(jt_none), "is_type(jt_none)", source_file, "node::data_type::set_type",
                    line_type_none);

    switch (code) {
    case jt_null:
    case jt_integer:
    case jt_real:
    case jt_boolean:
        // Scalars start zeroed, so a value read before it is stored is still defined.
        value = value_type{};
        type = code;
        break;
    case jt_string:
        construct_string();
        state_flags |= sf_initialized;
        type = code;
        break;
    case jt_nodes:
        construct_nodes();
        state_flags |= sf_initialized;
        type = code;
        break;
    // An unknown code leaves the node as jt_none with no payload.
    default:
        break;
    }
}

u8string* node::data_type::string_ptr()
{
    check_assertion(is_type(jt_string) && check_state_flags(sf_initialized),
                    "is_type(jt_string) && check_state_flags(sf_initialized)", source_file,
                    "node::data_type::string_ptr", line_string_ptr);
    return string_at(value);
}

// Reuses the non-const checks; the cast writes nothing.
const u8string* node::data_type::string_ptr() const
{
    return const_cast<data_type*>(this)->string_ptr();
}

nodes_t* node::data_type::nodes_ptr()
{
    check_assertion(is_type(jt_nodes) && check_state_flags(sf_initialized),
                    "is_type(jt_nodes) && check_state_flags(sf_initialized)", source_file,
                    "node::data_type::nodes_ptr", line_nodes_ptr);
    return nodes_at(value);
}

const nodes_t* node::data_type::nodes_ptr() const
{
    return const_cast<data_type*>(this)->nodes_ptr();
}

void node::data_type::construct_string()
{
    check_assertion(is_type(jt_none) && check_state_flags(sf_initialized, false),
                    construct_expression, source_file, "node::data_type::construct_string",
                    line_construct_string);
    ::new (static_cast<void*>(value.storage)) u8string();
}

void node::data_type::construct_nodes()
{
    check_assertion(is_type(jt_none) && check_state_flags(sf_initialized, false),
                    construct_expression, source_file, "node::data_type::construct_nodes",
                    line_construct_nodes);
    ::new (static_cast<void*>(value.storage)) nodes_t();
}

// Null or empty names are ignored, and array items and roots keep their current name; array items
// carry no name in the binary form.
void node::data_type::set_name(const char* text)
{
    if (text == nullptr || *text == '\0' || (state_flags & (sf_array_item | sf_root)) != 0)
        return;
    name = text;
}

void node::data_type::set_name(const u8string& text)
{
    if (text.empty() || (state_flags & (sf_array_item | sf_root)) != 0)
        return;
    name = text;
}

// Order matters: type and name are set before sf_root, since set_type refuses to change a root's
// type and set_name ignores roots.
node::node()
{
    data.set_type(jt_nodes);
    data.set_name("root");
    data.state_flags |= sf_root;
}

// Leaves flags and parent at their defaults; append_child fills them in.
node::node(child_tag) noexcept {}

node::~node()
{
    data.state_flags &= static_cast<std::uint16_t>(~sf_root);
    // Cannot raise: the node is no root any more and the type becomes jt_none.
    data.set_type(jt_none);
}

// Walks parent links upward; null when the chain ends without a node flagged sf_root.
node* node::get_root(node* start) noexcept
{
    for (node* current = start; current != nullptr; current = current->data.parent)
        if (current->data.check_state_flags(sf_root))
            return current;
    return nullptr;
}

const node* node::get_root(const node* start) noexcept
{
    return get_root(const_cast<node*>(start));
}

// Null for a null parent or one without a child list. The unique_ptr owns the child until
// push_back has succeeded, so a bad_alloc while the list grows leaks nothing.
node* append_child(node* parent)
{
    if (!holds_nodes(parent))
        return nullptr;
    auto child = std::make_unique<node>(node::child_tag{});
    parent->data.nodes_ptr()->items.push_back(child.get());
    node* made = child.release();
    if (parent->data.check_state_flags(sf_array))
        made->data.state_flags |= sf_array_item;
    made->data.parent = parent;
    return made;
}

// Each slot is nulled before its node is deleted, so the list never holds a dangling pointer
// during the nested deletes; null slots are skipped and left for the caller to remove.
void delete_nodes(nodes_t::iterator first, nodes_t::iterator last) noexcept
{
    for (; first != last; ++first) {
        node* item = *first;
        if (item == nullptr)
            continue;
        *first = nullptr;
        delete item;
    }
}

void clear_nodes(nodes_t& list) noexcept
{
    delete_nodes(list.begin(), list.end());
    // After delete_nodes every slot is null, so this erase leaves the list empty.
    list.items.erase(std::remove(list.items.begin(), list.items.end(), nullptr), list.items.end());
}

// Null when the parent is null or holds no child list.
node* find_child(node* parent, node_search::by_name search)
{
    if (!holds_nodes(parent))
        return nullptr;
    return parent->data.nodes_ptr()->find(std::move(search));
}

const node* find_child(const node* parent, node_search::by_name search)
{
    return find_child(const_cast<node*>(parent), std::move(search));
}

// Linear scan from the front; null when current is last or not in the list.
node* next_sibling(const nodes_t& list, const node* current) noexcept
{
    bool found = false;
    for (node* item : list.items) {
        if (found)
            return item;
        if (item == current)
            found = true;
    }
    return nullptr;
}

// Tolerates null and non-string nodes by answering with the shared empty string.
const u8string& string_or_empty(const node* item) noexcept
{
    if (item == nullptr || !item->data.is_type(jt_string) ||
        !item->data.check_state_flags(sf_initialized))
        return empty_string;
    return *string_at(item->data.value);
}

} // namespace trovix::json
