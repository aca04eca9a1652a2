#pragma once
// The JSON document model: a tree of nodes, each owning its children in insertion order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trovix/not_copyable.h"
#include "trovix/pointers.h"
#include "trovix/ustring.h"

namespace trovix::json {

// Type codes.
constexpr std::uint8_t jt_none = 0;
constexpr std::uint8_t jt_null = 1;
constexpr std::uint8_t jt_integer = 2;
constexpr std::uint8_t jt_real = 3;
constexpr std::uint8_t jt_boolean = 4;
constexpr std::uint8_t jt_string = 5;
constexpr std::uint8_t jt_nodes = 6;

// State flags.
constexpr std::uint16_t sf_root = 1;
constexpr std::uint16_t sf_array = 2;
constexpr std::uint16_t sf_array_item = 4;
constexpr std::uint16_t sf_initialized = 8;

class node;
using nodes_t = pointers<node, pointers_default_deleter<node>>;

// What a read of a node's text gives when the node holds no string.
extern const u8string empty_string;

namespace node_search {
// Child predicate: the node's name equals the searched name byte for byte.
struct by_name {
    explicit by_name(u8string searched) : name(std::move(searched)) {}
    bool operator()(const node* candidate) const noexcept;
    u8string name;
};
} // namespace node_search

class node : public not_copyable {
public:
    // Tag of the constructor that makes a bare child.
    struct child_tag {};

    class data_type {
    public:
        // Scalars are read and stored directly; the string and the child list are built in
        // `storage` by construct_string / construct_nodes.
        union value_type {
            std::int64_t integer;
            double real;
            bool boolean;
            alignas(u8string) alignas(nodes_t) unsigned char storage
                [sizeof(u8string) > sizeof(nodes_t) ? sizeof(u8string) : sizeof(nodes_t)];
        };

        data_type() noexcept : value{} {}
        data_type(const data_type&) = delete;
        data_type& operator=(const data_type&) = delete;
        ~data_type() = default; // the payload is destroyed by set_type only

        bool is_type(std::uint8_t code) const noexcept { return type == code; }
        bool check_state_flags(std::uint16_t mask, bool expected = true) const noexcept
        {
            return ((state_flags & mask) == mask) == expected;
        }
        // An object or array whose child list is built.
        bool holds_nodes() const noexcept
        {
            return is_type(jt_nodes) && check_state_flags(sf_initialized);
        }

        void set_type(std::uint8_t code);
        u8string* string_ptr();
        const u8string* string_ptr() const;
        nodes_t* nodes_ptr();
        const nodes_t* nodes_ptr() const;
        void construct_string();
        void construct_nodes();
        void set_name(const char* text);
        void set_name(const u8string& text);

        std::uint8_t type = jt_none;
        std::uint16_t state_flags = 0;
        u8string name;
        node* parent = nullptr;
        value_type value;
    };

    // A root: an empty object named "root".
    node();
    // A bare node: jt_none, no flags, no name, no parent. Used by append_child.
    explicit node(child_tag) noexcept;
    ~node();

    // The root of the tree the node belongs to; null when its parents lead to none.
    static node* get_root(node* start) noexcept;
    static const node* get_root(const node* start) noexcept;

    data_type data;
};

// A new bare node at the end of the parent's child list; null when the parent holds no list.
node* append_child(node* parent);

// Deletes the node of each slot in [first, last) and sets the slot to null.
void delete_nodes(nodes_t::iterator first, nodes_t::iterator last) noexcept;

// Deletes every child and erases the slots; the list's storage stays allocated.
void clear_nodes(nodes_t& list) noexcept;

// The first child whose name matches; null when none does or the node holds no list.
node* find_child(node* parent, node_search::by_name search);
const node* find_child(const node* parent, node_search::by_name search);

// The element after `current` in `list`; null at the end or when `current` is not in it.
node* next_sibling(const nodes_t& list, const node* current) noexcept;

// The node's text, or empty_string when it holds none.
const u8string& string_or_empty(const node* item) noexcept;

} // namespace trovix::json
