// Inserting text into every caption, and the undo.
#include "app/bulk_edit.h"

#include "app/Lumivant_MainUnit.h"
#include "app/line_breaks.h"
#include "app/session_document.h"
#include "app/shared_captions.h"
#include "trovix/encoding.h"

using namespace trovix::json;

namespace {

// An element of "items" that is an object; anything else in the list is passed by.
bool is_item_object(const node* item)
{
    // An object holds nodes without the array flag; a null element, a scalar or a nested array
    // fails the test.
    return item != nullptr && item->data.holds_nodes() && !item->data.check_state_flags(sf_array);
}

void mark_modified(node* item)
{
    // When the flag cannot be made, the item stays unmarked.
    if (node* flag = MakeTypedNode(item, "modified", jt_boolean))
        flag->data.value.boolean = true;
}

} // namespace

// Each object item gets the old caption pushed onto its memory first, then the text inserted. Each
// call therefore adds one memory entry per item, and that entry is exactly what one UndoCaptions
// takes back.
void InsertIntoCaptions(node& session, const trovix::u8string& text, bool at_end,
                        const CaptionLineBreakOf& kind_of)
{
    node* items = SessionItems(session);
    if (items == nullptr)
        return;
    // By index: next_sibling restarts at the front and would make the walk quadratic.
    for (node* item : items->data.nodes_ptr()->items) {
        if (!is_item_object(item))
            continue;
        // The history is bounded by CaptionHistoryLimit, so the oldest entries give way first.
        PushLimitedBytes(ItemText(item, "info_text"), ItemMemory(item), CaptionHistoryLimit);
        node* caption = MakeTypedNode(item, "info_text", jt_string);
        if (caption != nullptr) {
            trovix::u8string& bytes = *caption->data.string_ptr();
            // The inserted breaks take the caption's own kind (CR LF when it has none yet).
            const LineBreak kind =
                kind_of ? kind_of(*item, bytes) : LineBreakOf(bytes).value_or(LineBreak::crlf);
            // WithLineBreak gives the inserted text the caption's own kind of line break, so one
            // caption never mixes CR LF and LF.
            const trovix::u8string piece = WithLineBreak(text, kind);
            if (at_end)
                bytes.append(piece);
            else
                bytes.insert(0, piece);
        }
        mark_modified(item);
    }
}

// Gives false only when the session or its item list is missing or empty; items without memory are
// passed by, and the result is then still true.
bool UndoCaptions(node& session)
{
    if (!session.data.holds_nodes() || session.data.nodes_ptr()->empty())
        return false;
    node* items = SessionItems(session);
    if (items == nullptr || items->data.nodes_ptr()->empty())
        return false;
    for (node* item : items->data.nodes_ptr()->items) {
        if (!is_item_object(item))
            continue;
        node* memory = ItemMemory(item);
        if (memory == nullptr || memory->data.nodes_ptr()->empty())
            continue;
        auto& entries = memory->data.nodes_ptr()->items;
        // An entry that is not a string restores an empty caption.
        trovix::u8string newest = string_or_empty(entries.back());
        if (node* caption = MakeTypedNode(item, "info_text", jt_string))
            *caption->data.string_ptr() = std::move(newest);
        // The node is freed before pop_back drops its pointer; the other order would lose the node
        // and leak it.
        delete_nodes(entries.end() - 1, entries.end());
        entries.pop_back();
        mark_modified(item);
    }
    return true;
}

void TLumivant_MainForm::InsertText(bool at_end)
{
    const UnicodeString inserted = mmoInsert->Text;
    // An empty memo changes nothing and adds no undo step.
    if (inserted.IsEmpty())
        return;
    trovix::u8string text;
    trovix::utf16_to_utf8(trovix::u16string(inserted.str()), text);
    // The line break kind comes from FCaptionLineBreaks, keyed by the caption key of the item's
    // "image" value.
    InsertIntoCaptions(FSession, text, at_end, [this](const node& item, std::string_view caption) {
        return FCaptionLineBreaks.KindOf(CaptionKeyOf(ItemText(&item, "image")), caption);
    });
    ShowItems(scrlbrItems->Position, FItemCount, false);
    // An insert always marks items modified, so the status is updated only when the notice is not
    // shown yet; an undo updates it every time.
    if (!FModifiedShown)
        UpdateModifiedStatus();
}

void TLumivant_MainForm::btnInsertClick(TObject*)
{
    // The plain button inserts at the start, the same as the "am Anfang" menu entry.
    InsertText(false);
}

void TLumivant_MainForm::amAnfang1Click(TObject*)
{
    InsertText(false);
}

void TLumivant_MainForm::amEnde1Click(TObject*)
{
    InsertText(true);
}

void TLumivant_MainForm::Rck1Click(TObject*)
{
    if (!UndoCaptions(FSession))
        return;
    ShowItems(scrlbrItems->Position, FItemCount, false);
    UpdateModifiedStatus();
}
