// Items that share one caption file, kept as one caption.
#include "app/shared_captions.h"

#include <algorithm>
#include <limits>

#include "app/Lumivant_MainUnit.h"
#include "app/caption_saving.h"
#include "app/folder_scan.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "trovix/encoding.h"

using namespace trovix::json;

namespace {

// Marks a key seen once, with no group yet; the largest size_t can never be an index into the
// groups.
constexpr std::size_t no_group = std::numeric_limits<std::size_t>::max();

// Null unless the item is an object (nodes, not an array) and the child is an initialized string,
// so a missing, unset or non-string child all count as none.
const node* string_child(const node& item, const char* key)
{
    if (!item.data.holds_nodes() || item.data.check_state_flags(sf_array))
        return nullptr;
    const node* child = find_child(&item, node_search::by_name(key));
    return child != nullptr && child->data.is_type(jt_string) &&
                   child->data.check_state_flags(sf_initialized)
               ? child
               : nullptr;
}

// Does nothing when no child has the name; otherwise only the first match goes, delete_nodes
// taking the one-element range before its slot is erased.
void remove_child(node& item, const char* key)
{
    auto& children = item.data.nodes_ptr()->items;
    const auto found = std::find_if(children.begin(), children.end(), [&](const node* child) {
        return child != nullptr && child->data.name == key;
    });
    if (found == children.end())
        return;
    delete_nodes(found, found + 1);
    children.erase(found);
}

// A missing "memory" counts as zero entries, so it equals an empty one; otherwise the entries must
// match one by one as strings, in order.
bool same_memory(const node& a, const node& b)
{
    const node* first = ItemMemory(const_cast<node*>(&a));
    const node* second = ItemMemory(const_cast<node*>(&b));
    const std::size_t count = first != nullptr ? first->data.nodes_ptr()->size() : 0;
    if (count != (second != nullptr ? second->data.nodes_ptr()->size() : 0))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (string_or_empty((*first->data.nodes_ptr())[i]) !=
            string_or_empty((*second->data.nodes_ptr())[i]))
            return false;
    return true;
}

bool same_text(const node& a, const node& b)
{
    const node* first = string_child(a, "info_text");
    const node* second = string_child(b, "info_text");
    // Two items without a text are the same, and one with a text and one without differ.
    if (first == nullptr || second == nullptr)
        return first == second;
    return *first->data.string_ptr() == *second->data.string_ptr();
}

bool same_caption(const node& a, const node& b)
{
    return ItemModified(&a) == ItemModified(&b) && same_text(a, b) && same_memory(a, b);
}

void set_text(node& item, const trovix::u8string& text)
{
    // When MakeTypedNode yields no node the item is left as it was.
    if (node* caption = MakeTypedNode(&item, "info_text", jt_string))
        *caption->data.string_ptr() = text;
}

// The item whose caption the whole group takes: the last modified one; without one, the one
// that shows what the caption file holds (or the last, given that text).
node* settle_group(const CaptionGroup& group, const CaptionFileReader& read_file)
{
    // Starting from the last item makes it the winner when none is modified; the loop keeps
    // overwriting, so for A, B, C with A and B modified, B wins.
    node* chosen = group.back();
    for (node* item : group)
        if (ItemModified(item))
            chosen = item; // the last modified one
    if (ItemModified(chosen) || !read_file)
        return chosen;
    // When every text already matches, the file cannot tell the items apart, so it is not read.
    const bool texts_differ = std::any_of(
        group.begin(), group.end(), [&](const node* item) { return !same_text(*item, *chosen); });
    if (!texts_differ)
        return chosen;
    // The items share a key, and so one caption file.
    const auto on_disk = read_file(CaptionPathOf(ItemText(chosen, "image")));
    if (!on_disk)
        return chosen;
    // The item that shows what the file holds keeps its history with it.
    for (node* item : group) {
        // The last item whose text equals the file wins.
        const node* text = string_child(*item, "info_text");
        if (text != nullptr && *text->data.string_ptr() == *on_disk)
            chosen = item;
    }
    // The text is set even when no item matched, so the winner always shows the file.
    set_text(*chosen, *on_disk);
    return chosen;
}

} // namespace

std::string_view CaptionKeyOf(std::string_view image)
{
    // Dots are searched only from the file name on: "/p.d/a.b.png" gives "/p.d/a", and a name
    // without a dot is kept whole.
    const std::size_t separator = image.find_last_of("\\/");
    const std::size_t name = separator == std::string_view::npos ? 0 : separator + 1;
    return image.substr(0, image.find('.', name));
}

std::vector<CaptionGroup> SharedCaptionGroups(node& session)
{
    std::vector<CaptionGroup> groups;
    node* items = SessionItems(session);
    if (items == nullptr)
        return groups;
    // The first item of each caption file, and its group once a second one turns up.
    struct first_seen {
        node* item;
        std::size_t group;
    };
    // The keys borrow the items' "image" strings, which must not change while the map lives.
    std::unordered_map<std::string_view, first_seen> seen;
    seen.reserve(items->data.nodes_ptr()->size());
    for (node* item : items->data.nodes_ptr()->items) {
        const std::string_view key = CaptionKeyOf(ItemText(item, "image"));
        if (key.empty())
            continue;
        // For a.png, b.png, a.jpg, a.txt the group is made when a.jpg arrives, as {a.png, a.jpg},
        // and a.txt is appended to it.
        const auto [slot, fresh] = seen.try_emplace(key, first_seen{item, no_group});
        if (fresh)
            continue;
        if (slot->second.group == no_group) {
            slot->second.group = groups.size();
            groups.push_back({slot->second.item});
        }
        groups[slot->second.group].push_back(item);
    }
    return groups;
}

std::vector<CaptionGroup> UnifySharedCaptions(node& session, const CaptionFileReader& read_file)
{
    std::vector<CaptionGroup> groups = SharedCaptionGroups(session);
    for (const CaptionGroup& group : groups) {
        // Each group holds at least two items, so begin() + 1 is in range.
        const bool differ = std::any_of(group.begin() + 1, group.end(), [&](const node* item) {
            return !same_caption(*item, *group.front());
        });
        if (!differ)
            continue;
        const node* chosen = settle_group(group, read_file);
        for (node* item : group)
            if (item != chosen)
                CopyCaption(*chosen, *item);
    }
    return groups;
}

void CopyCaption(const node& from, node& to)
{
    // Copying onto itself, or onto something that is not an object, changes nothing.
    if (&from == &to || !to.data.holds_nodes() || to.data.check_state_flags(sf_array))
        return;
    if (const node* text = string_child(from, "info_text"))
        set_text(to, *text->data.string_ptr());
    else
        remove_child(to, "info_text");

    if (node* memory = ItemMemory(&to)) {
        // Cleared first, so the entries end up in the order of `from`.
        clear_nodes(*memory->data.nodes_ptr());
        if (const node* source = ItemMemory(const_cast<node*>(&from)))
            for (const node* entry : source->data.nodes_ptr()->items)
                PushLimitedBytes(string_or_empty(entry), memory, 0);
    }

    if (node* flag = MakeTypedNode(&to, "modified", jt_boolean))
        flag->data.value.boolean = ItemModified(&from);
}

void SharedCaptions::Take(node& session, const CaptionFileReader& read_file)
{
    // Clearing first leaves no pointers from a previous document behind.
    Clear();
    groups_ = UnifySharedCaptions(session, read_file);
    for (std::size_t i = 0; i < groups_.size(); ++i)
        for (const node* item : groups_[i])
            group_of_.emplace(item, i);
}

void SharedCaptions::Clear() noexcept
{
    groups_.clear();
    group_of_.clear();
}

// The span points into groups_ and holds only until the next Take or Clear.
std::span<node* const> SharedCaptions::GroupOf(const node* item) const
{
    const auto found = group_of_.find(item);
    if (found == group_of_.end())
        return {};
    return groups_[found->second];
}

void TLumivant_MainForm::AdoptCaptions()
{
    // Decoding runs first, so the groups are compared on the text it leaves.
    DecodeEightBitCaptions(FSession);
    FSharedCaptions.Take(FSession, ReadCaptionText);
    FCaptionLineBreaks.Clear();
}

void TLumivant_MainForm::ShareCaptionEdit(node* item)
{
    const std::span<node* const> group = FSharedCaptions.GroupOf(item);
    if (group.empty())
        return;
    // The group holds the item itself, for which CopyCaption returns at once.
    for (node* sibling : group)
        CopyCaption(*item, *sibling);
    // The rows that show a sibling show the edit at once; text set this way is no edit.
    const trovix::u16string shown = trovix::to_utf16(ItemText(item, "info_text"));
    // The edited item's own row already shows the edit, so only the other rows are set.
    for (TItemView* view : FItemViews)
        if (view != nullptr && view->FItem != item &&
            std::find(group.begin(), group.end(), view->FItem) != group.end())
            view->SetInfoText(shown);
}
