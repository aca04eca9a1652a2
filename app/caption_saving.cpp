// Saving the modified captions and the modified notice.
#include "app/caption_saving.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/Lumivant_MainUnit.h"
#include "app/caption_text.h"
#include "app/folder_scan.h"
#include "app/session_document.h"
#include "app/shared_captions.h"
#include "app/shown_name.h"
#include "trovix/atomic_batch.h"
#include "trovix/encoding.h"
#include "trovix/filesystem.h"
#include "trovix/json/binary.h"
#include "trovix/path.h"
#include "trovix/text_file.h"
#include "win32/error_text.h"

using namespace trovix::json;

namespace {

constexpr const char16_t* ModifiedNotice = u"Inhalt wurde geändert";
// Marks an item or staged file with no batch slot; the largest size_t never equals a real index.
constexpr std::size_t not_written = static_cast<std::size_t>(-1);
// A caption file that existed but could not be read: its text was never shown.
constexpr const char16_t* UnreadableReason = u"nicht lesbar";

// One caption file of the save and the caption it receives (the last item's).
struct StagedCaption {
    trovix::path_t target;
    // Points at an item's "info_text" or into `decoded`, and must stay valid until the batch is
    // staged.
    const trovix::u8string* text;
};

// Does nothing when MakeTypedNode gives no node.
void SetModified(node* item, bool modified)
{
    if (node* flag = MakeTypedNode(item, "modified", jt_boolean))
        flag->data.value.boolean = modified;
}

} // namespace

// The first checked box wins, in the order BOM, LE, BE: with both UTF-16 boxes checked the result
// is 2; with none checked it is 1.
int SaveSettingOf(bool utf8_with_bom, bool utf16le, bool utf16be)
{
    if (utf8_with_bom)
        return 0;
    if (utf16le)
        return 2;
    if (utf16be)
        return 3;
    return 1;
}

// Any unknown setting, 0 included, falls to encoding id 0 with a mark.
CaptionEncoding CaptionEncodingOf(int setting)
{
    switch (setting) {
    case 1:
        return {0, false};
    case 2:
        return {1, true};
    case 3:
        return {2, true};
    default:
        return {0, true};
    }
}

CaptionEncoding CaptionEncodingFor(int setting, const trovix::u8string& text)
{
    CaptionEncoding encoding = CaptionEncodingOf(setting);
    // Only setting 1 can change here: a text for which StartsLikeAMark holds is written with a
    // mark after all.
    if (encoding.id == 0 && !encoding.bom && StartsLikeAMark(text))
        encoding.bom = true;
    return encoding;
}

trovix::path_t CaptionPathOf(const trovix::u8string& image)
{
    // An empty path means the item has no caption file; callers treat it as not writable.
    if (image.empty())
        return {};
    return trovix::replace_extension(trovix::path_t(trovix::path_from_utf8(image)),
                                     trovix::u16string(u".txt"));
}

std::set<trovix::path_t> UnreadableCaptionsOf(const node& session)
{
    std::set<trovix::path_t> captions;
    const node* items = SessionItems(session);
    if (items == nullptr)
        return captions;
    // Non-object entries (array nodes or nodes without children) are skipped.
    for (const node* item : items->data.nodes_ptr()->items) {
        if (!item->data.holds_nodes() || item->data.check_state_flags(sf_array))
            continue;
        const node* mark = find_child(item, node_search::by_name("unreadable"));
        if (mark != nullptr && mark->data.is_type(jt_boolean) && mark->data.value.boolean)
            captions.insert(CaptionPathOf(ItemText(item, "image")));
    }
    return captions;
}

SaveOutcome SaveModifiedCaptions(node& session, int setting,
                                 const std::set<trovix::path_t>& unreadable)
{
    SaveOutcome outcome;
    node* items = SessionItems(session);
    if (items == nullptr)
        return outcome;

    UnifySharedCaptions(session);

    // The plan: every modified item with the caption file it goes to (or none), each
    // caption file once. By index: the walk stays linear.
    std::vector<std::pair<node*, std::size_t>> planned;
    std::vector<StagedCaption> staged;
    std::deque<trovix::u8string> decoded; // the texts of captions kept as 8-bit bytes
    std::unordered_map<std::u16string, std::size_t> file_index;
    for (node* item : items->data.nodes_ptr()->items) {
        if (!ItemModified(item))
            continue;
        const trovix::u8string* text = &ItemText(item, "info_text");
        // The text is pushed onto the item's "memory", bounded by MemoryLimit, before anything is
        // written, so it is recorded even when the write later fails.
        PushLimitedBytes(*text, find_child(item, node_search::by_name("memory")), MemoryLimit);
        // The converted text goes into the deque, whose elements keep their addresses on
        // emplace_back, so `text` stays valid for the whole save.
        if (!IsUtf8(*text))
            text = &decoded.emplace_back(Windows1252ToUtf8(*text));
        trovix::path_t target = CaptionPathOf(ItemText(item, "image"));
        // Items with no caption file or an unreadable one are planned as not_written, so they stay
        // modified and count as failed.
        if (target.empty() || unreadable.contains(target)) {
            if (!target.empty())
                outcome.reasons[target] = UnreadableReason;
            planned.emplace_back(item, not_written);
            continue;
        }
        // A second item with the same file reuses the slot and replaces its text pointer: items A
        // then B sharing one file both map to slot 0, which holds B's text.
        const auto [slot, fresh] = file_index.try_emplace(target, staged.size());
        if (fresh)
            staged.push_back({std::move(target), text});
        else
            staged[slot->second].text = text; // the later item wins
        planned.emplace_back(item, slot->second);
    }

    // Every caption file is written beside its target first, then all are put in place.
    trovix::atomic_batch batch;
    // batch_slot maps a staged index to its batch position; staged_of_slot maps back, filled only
    // for files actually staged.
    std::vector<std::size_t> batch_slot(staged.size(), not_written);
    std::vector<std::size_t> staged_of_slot;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        const trovix::u8string& text = *staged[i].text;
        const CaptionEncoding encoding = CaptionEncodingFor(setting, text);
        // A file the next open would refuse as unreadable is not written at all.
        if (trovix::encoded_text_size(text, encoding.id, encoding.bom) > CaptionSizeLimit) {
            outcome.reasons[staged[i].target] = TooLargeReason;
            continue;
        }
        if (batch.stage_text(staged[i].target, text, encoding.id, encoding.bom)) {
            // The file just staged is the batch's last entry.
            batch_slot[i] = batch.size() - 1;
            staged_of_slot.push_back(i);
        } else {
            outcome.reasons[staged[i].target] = win32::errno_text(batch.last_error());
        }
    }
    std::vector<int> commit_errors;
    // Both results are indexed by batch slot, so staged_of_slot turns a failed slot into its
    // file's reason.
    const std::vector<bool> committed = batch.commit(&commit_errors);
    for (std::size_t slot = 0; slot < committed.size(); ++slot)
        if (!committed[slot])
            outcome.reasons[staged[staged_of_slot[slot]].target] =
                win32::errno_text(commit_errors[slot]);

    // An item counts as written only when its file was staged and that slot committed; the size
    // check keeps a short result from being read past its end.
    for (const auto& [item, file] : planned) {
        const bool written = file != not_written && batch_slot[file] != not_written &&
                             batch_slot[file] < committed.size() && committed[batch_slot[file]];
        SetModified(item, !written);
        ++(written ? outcome.saved : outcome.failed);
    }
    return outcome;
}

// Each item without a caption file counts on its own; a file shared by several items counts once,
// and only the first `limit` names are kept.
UnsavedCaptions FindUnsavedCaptions(const node& session, std::size_t limit)
{
    UnsavedCaptions unsaved;
    const node* items = SessionItems(session);
    if (items == nullptr)
        return unsaved;
    // Pictures sharing a caption file are one caption: each file counts once.
    std::unordered_set<std::u16string> counted;
    for (const node* item : items->data.nodes_ptr()->items) {
        if (!ItemModified(item))
            continue;
        trovix::path_t file = CaptionPathOf(ItemText(item, "image"));
        if (file.empty()) {
            ++unsaved.count;
            continue;
        }
        if (!counted.insert(file).second)
            continue;
        ++unsaved.count;
        if (unsaved.first_files.size() < limit)
            unsaved.first_files.push_back(std::move(file));
    }
    return unsaved;
}

UnicodeString UnsavedCaptionsMessage(const UnsavedCaptions& unsaved,
                                     const std::map<trovix::path_t, std::u16string>& reasons)
{
    UnicodeString text = unsaved.count == 1
                             ? UnicodeString(u"1 Text konnte nicht gespeichert werden:")
                             : Format(u"%d Texte konnten nicht gespeichert werden:",
                                      {static_cast<long long>(unsaved.count)});
    for (const trovix::path_t& file : unsaved.first_files) {
        text += UnicodeString(u"\n") + UnicodeString(ShownName(trovix::display_path(file)));
        if (const auto reason = reasons.find(file); reason != reasons.end())
            text += UnicodeString(u" (") + UnicodeString(reason->second) + UnicodeString(u")");
    }
    // Items without a file raise the count but add no name, so the ellipsis can appear even when
    // fewer than `limit` names are listed.
    if (unsaved.count > unsaved.first_files.size())
        text += UnicodeString(u"\n…");
    text += UnicodeString(u"\n\nDie Änderungen bleiben erhalten.");
    return text;
}

bool SaveItemText(const trovix::path_t& path, int setting, const node* caption)
{
    try {
        // A node that is not an initialized string saves as empty_string.
        const trovix::u8string text =
            CaptionTextOf(caption != nullptr && caption->data.is_type(jt_string) &&
                                  caption->data.check_state_flags(sf_initialized)
                              ? *caption->data.string_ptr()
                              : empty_string);
        // Checked after the text is built, so a throw while building it also ends in false through
        // the catch.
        if (path.empty())
            return false;
        const CaptionEncoding encoding = CaptionEncodingFor(setting, text);
        if (trovix::encoded_text_size(text, encoding.id, encoding.bom) > CaptionSizeLimit)
            return false;
        return trovix::write_text_file(text, path, encoding.id, encoding.bom);
    } catch (...) {
        return false;
    }
}

void TLumivant_MainForm::nderungspeichern1Click(TObject*)
{
    // The reasons of this save end up in FSaveFailures, which the message below reads.
    SaveAll(FSession);
    // The user asked for the save: captions that stay unsaved are named, not hidden.
    if (IsAnyItemModified())
        MessageDlg(
            UnsavedCaptionsMessage(FindUnsavedCaptions(FSession, NamedFilesLimit), FSaveFailures),
            mtError, {mbOK}, 0);
}

void TLumivant_MainForm::SaveAll(node& session)
{
    // The session is written only when it holds something and its file already exists.
    if (!session.data.nodes_ptr()->empty() && trovix::is_file(FSessionFile))
        save_json_binary(FSessionFile, &session);
    // Without "items" there are no captions to save, and FSaveFailures keeps the previous save's
    // reasons.
    if (find_child(&session, node_search::by_name("items")) == nullptr)
        return;
    const int setting = SaveSettingOf(UTF8mitBOM1->Checked, UTF16LE1->Checked, UTF16BE1->Checked);
    FSaveFailures = SaveModifiedCaptions(session, setting, FUnreadableCaptions).reasons;
    // The status is left alone only while the notice is shown and something is still modified.
    if (!FModifiedShown || !IsAnyItemModified())
        UpdateModifiedStatus();
}

void TLumivant_MainForm::UpdateModifiedStatus()
{
    FModifiedShown = IsAnyItemModified();
    // Panel 1 of the status bar shows the notice while any item is modified, and is cleared
    // otherwise.
    statStatus->Panels->Items[1]->Text = FModifiedShown ? ModifiedNotice : u"";
}
