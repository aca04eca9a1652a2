/*
 * Resolves "/"-separated paths against a node tree. walk splits the path and feeds each token
 * first to step_relative, then to a step callback, stopping as soon as the current node becomes
 * null. find_node_by_path's callback only looks nodes up. make_node_by_path's callback appends the
 * children that are missing and then gives the target its type.
 */
#include "trovix/json/node_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "trovix/tokenizer.h"

namespace trovix {

bool string_to_int(const u8string& text, int* output, int base)
{
    if (text.empty() || output == nullptr)
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, base);
    // A 64-bit long would otherwise wrap 4294967296 to 0.
    *output = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    // Non-numeric text still writes 0 and returns false; "12abc" writes 12 and returns true.
    return end != begin;
}

} // namespace trovix

namespace trovix::json {

namespace {

bool is_array(const node* item) noexcept
{
    return item->data.holds_nodes() && item->data.check_state_flags(sf_array);
}

bool is_index(const u8string& token) noexcept
{
    // "[2]" is an index, while "[]" is too short and is treated as a name.
    return token.size() >= 3 && token.front() == '[' && token.back() == ']';
}

// Handles "@", "." and ".."; false for any other token.
bool step_relative(node*& current, const u8string& token)
{
    if (token == "@")
        current = node::get_root(current);
    else if (token == "..")
        current = current->data.parent;
    else if (token != ".")
        return false;
    return true;
}

node* child_at(node* current, const u8string& token)
{
    int index = -1;
    // strtol stops at the first non-digit, so "[3x]" selects child 3. "[-1]" and "[x]" give -1,
    // which yields null.
    if (!string_to_int(token.substr(1, token.size() - 2), &index, 10))
        index = -1;
    if (!current->data.holds_nodes() || index < 0)
        return nullptr;
    const nodes_t& list = *current->data.nodes_ptr();
    return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                         : nullptr;
}

template <typename Step> node* walk(node* start, const u8string& path, Step step)
{
    const basic_tokenizer<u8separator> tokens(path, u8separator("/"));
    node* current = start;
    // A null from any step, including ".." on the root, ends the walk with null.
    for (auto it = tokens.begin(); current != nullptr && it != tokens.end(); ++it) {
        const u8string token = *it;
        if (!step_relative(current, token))
            current = step(current, token);
    }
    return current;
}

} // namespace

node* find_node_by_path(node* start, const u8string& path)
{
    return walk(start, path, [](node* current, const u8string& token) -> node* {
        if (is_index(token))
            return child_at(current, token);
        if (is_array(current))
            return nullptr; // array elements have no names
        return find_child(current, node_search::by_name(token));
    });
}

const node* find_node_by_path(const node* start, const u8string& path)
{
    return find_node_by_path(const_cast<node*>(start), path);
}

node* make_node_by_path(node* start, const u8string& path, std::uint8_t type)
{
    if (start == nullptr || type == jt_none)
        return nullptr;
    node* target = walk(start, path, [](node* current, const u8string& token) -> node* {
        // Array elements have no names, so in an array every token, even "[0]", appends a new
        // element. In an object an index token becomes a child literally named "[0]".
        if (!is_array(current)) {
            if (node* found = find_child(current, node_search::by_name(token)))
                return found;
        }
        if (current->data.is_type(jt_none))
            current->data.set_type(jt_nodes);
        // A scalar on the way cannot take children, so the walk stops with null.
        if (!current->data.holds_nodes())
            return nullptr;
        node* child = append_child(current);
        if (!is_array(current))
            child->data.set_name(token);
        return child;
    });
    if (target == nullptr)
        return nullptr;
    if (target->data.is_type(jt_none))
        target->data.set_type(type);
    // A target of another type yields null and is left as it was.
    return target->data.is_type(type) ? target : nullptr;
}

} // namespace trovix::json
