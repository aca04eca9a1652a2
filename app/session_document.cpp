/*
 * Reads and writes the session's JSON tree of trovix::json nodes. The readers give empty, false or
 * null when the item or session is no object, or a key is missing or of another type.
 * MakeTypedNode first tries make_node_by_path; when that yields null it walks the path itself with
 * make_step, turning whatever stands in the way into containers. PushLimitedBytes keeps an array
 * bounded by dropping its first entry. DecodeEightBitCaptions walks the items that SessionItems
 * finds.
 */
#include "app/session_document.h"

#include <string_view>

#include "app/Lumivant_MainUnit.h"
#include "app/caption_text.h"
#include "trovix/encoding.h"
#include "trovix/json/node_path.h"

using namespace trovix::json;

namespace {

bool is_array(const node* n)
{
    return n->data.holds_nodes() && n->data.check_state_flags(sf_array);
}

// One step of a node path that makes what is missing; a node of another type on the way
// becomes an object.
node* make_step(node* current, std::string_view step)
{
    if (step == "@")
        return node::get_root(current);
    if (step == ".")
        return current;
    if (step == "..")
        return current->data.parent;
    // A root that holds no container stops the walk with null; any other value is dropped as its
    // node becomes a container.
    if (!current->data.holds_nodes()) {
        if (current->data.check_state_flags(sf_root))
            return nullptr;
        current->data.set_type(jt_nodes);
    }
    trovix::u8string token;
    token.assign(step.data(), step.size());
    // Inside an array a step never finds or names an entry: each step appends a fresh unnamed one.
    if (!is_array(current)) {
        if (node* found = find_child(current, node_search::by_name(token)))
            return found;
    }
    node* child = append_child(current);
    if (child != nullptr && !is_array(current))
        child->data.set_name(token);
    return child;
}

} // namespace

node* MakeTypedNode(node* start, const trovix::u8string& path, std::uint8_t type)
{
    if (start == nullptr || type == jt_none)
        return nullptr;
    if (node* made = make_node_by_path(start, path, type))
        return made;
    // Something of another type is in the way: walk again, converting as we go.
    node* current = start;
    // Segments between '/' are taken in turn and empty ones are skipped, so "a//b/" takes the
    // steps "a" and "b", and an empty path leaves start itself; a null step ends the walk.
    std::size_t begin = 0;
    while (current != nullptr && begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == trovix::u8string::npos)
            end = path.size();
        if (end > begin)
            current = make_step(current, std::string_view(path).substr(begin, end - begin));
        begin = end + 1;
    }
    if (current == nullptr)
        return nullptr;
    // The end node takes the wanted type, its old value dropped, unless it is a root.
    if (!current->data.is_type(type)) {
        if (current->data.check_state_flags(sf_root))
            return nullptr;
        current->data.set_type(type);
    }
    return current;
}

const trovix::u8string& ItemText(const node* item, const char* key)
{
    // Entries of an array carry no names (make_step names none), so a lookup by key is made only
    // in objects.
    if (item == nullptr || !item->data.holds_nodes() || item->data.check_state_flags(sf_array))
        return empty_string;
    return string_or_empty(find_child(item, node_search::by_name(key)));
}

bool ItemModified(const node* item)
{
    if (item == nullptr || !item->data.holds_nodes() || item->data.check_state_flags(sf_array))
        return false;
    const node* flag = find_child(item, node_search::by_name("modified"));
    return flag != nullptr && flag->data.is_type(jt_boolean) && flag->data.value.boolean;
}

node* ItemMemory(node* item)
{
    if (item == nullptr || !item->data.holds_nodes() || item->data.check_state_flags(sf_array))
        return nullptr;
    node* memory = find_child(item, node_search::by_name("memory"));
    return memory != nullptr && memory->data.holds_nodes() ? memory : nullptr;
}

node* SessionItems(node& session)
{
    if (!session.data.holds_nodes() || session.data.check_state_flags(sf_array))
        return nullptr;
    node* items = find_child(&session, node_search::by_name("items"));
    return items != nullptr && items->data.holds_nodes() ? items : nullptr;
}

const node* SessionItems(const node& session)
{
    return SessionItems(const_cast<node&>(session));
}

void PushLimitedBytes(const trovix::u8string& text, node* array, unsigned limit)
{
    if (array == nullptr || !array->data.holds_nodes())
        return;
    nodes_t& list = *array->data.nodes_ptr();
    // Only the first entry goes per call: with limit 3 and three entries the list drops to two,
    // then the push brings it back to three. A limit of 0 keeps every entry.
    if (limit > 0 && list.items.size() >= limit) {
        // The node is freed before its pointer is erased; erasing first would leave nothing to
        // free it by.
        delete_nodes(list.items.begin(), list.items.begin() + 1);
        list.items.erase(list.items.begin());
    }
    // A container that is no array only loses its oldest entry.
    if (!array->data.check_state_flags(sf_array))
        return;
    node* entry = append_child(array);
    if (entry == nullptr)
        return;
    entry->data.set_type(jt_string);
    *entry->data.string_ptr() = text;
}

void PushLimited(const trovix::u16string& text, node* array, unsigned limit)
{
    trovix::u8string converted;
    trovix::utf16_to_utf8(text, converted);
    PushLimitedBytes(converted, array, limit);
}

namespace {
void decode_eight_bit(node* text)
{
    // Only an initialized string is decoded; other types, such as a number in "memory", are
    // skipped.
    if (text == nullptr || !text->data.is_type(jt_string) ||
        !text->data.check_state_flags(sf_initialized))
        return;
    trovix::u8string& bytes = *text->data.string_ptr();
    if (!IsUtf8(bytes))
        bytes = Windows1252ToUtf8(bytes);
}
} // namespace

void DecodeEightBitCaptions(node& session)
{
    node* items = SessionItems(session);
    if (items == nullptr)
        return;
    for (node* item : items->data.nodes_ptr()->items) {
        if (!item->data.holds_nodes() || item->data.check_state_flags(sf_array))
            continue;
        decode_eight_bit(find_child(item, node_search::by_name("info_text")));
        if (node* memory = ItemMemory(item))
            for (node* entry : memory->data.nodes_ptr()->items)
                decode_eight_bit(entry);
    }
}

bool TLumivant_MainForm::IsAnyItemModified()
{
    const node* items = SessionItems(FSession);
    if (items == nullptr)
        return false;
    // By index: a walk with next_sibling would restart at the front for every item.
    for (const node* item : items->data.nodes_ptr()->items)
        if (ItemModified(item))
            return true;
    return false;
}
