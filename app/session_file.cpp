// Opening a folder, the save question and the session file with its autosave.
#include "app/session_file.h"

#include <climits>

#include "app/Lumivant_MainUnit.h"
#include "app/caption_focus.h"
#include "app/caption_saving.h"
#include "app/folder_dialog.h"
#include "app/item_view.h"
#include "app/options_file.h"
#include "app/session_document.h"
#include "trovix/filesystem.h"
#include "trovix/json/binary.h"
#include "trovix/json/text_writer.h"
#include "trovix/stale_temporaries.h"
#include "trovix/unicode_string.h"
#include "vcl/winuser.h"
#include "win32/file.h"

using namespace trovix::json;

namespace {

// Sets a flag for its own lifetime, also when the restore raises.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

// No row keeps a pointer into a tree that is about to go, nor do the shared captions.
void DetachRows(TLumivant_MainForm& form)
{
    form.FSharedCaptions.Clear();
    for (TItemView* view : form.FItemViews)
        if (view != nullptr)
            view->FItem = nullptr;
}

// An empty list: no count, and a hidden bar that cannot scroll.
void ShowEmptyList(TLumivant_MainForm& form)
{
    form.FItemCount = 0;
    form.scrlbrItems->Position = 0;
    form.scrlbrItems->Max = 0;
    form.scrlbrItems->Hide();
}

// The filter controls as the session file stored them. Their handlers see FRestoringFilter
// and never apply the filter in the middle of an open.
void RestoreFilterControls(TLumivant_MainForm& form, const StoredFilter& stored)
{
    {
        const FlagGuard restoring(form.FRestoringFilter);
        form.chkUseRegex->Checked = stored.use_regex.value_or(form.chkUseRegex->Checked);
        form.edtFilter->Text =
            stored.filter ? trovix::utf8_to_unicode_string(*stored.filter) : form.edtFilter->Text;
        form.chkUseFilter->Checked = stored.use_filter.value_or(form.chkUseFilter->Checked);
    }
    const bool filtering = form.chkUseFilter->Checked;
    form.chkUseRegex->Enabled = filtering;
    form.btnFilter->Enabled = filtering;
    form.edtFilterChange(form.edtFilter);
}

} // namespace

void TLumivant_MainForm::OpenFolder(const trovix::path_t& requested)
{
    if (requested.empty())
        return;
    if (requested.find(u'\\') != trovix::path_t::npos) {
        // Every layer would take the '\' for a separator and read or write another folder.
        if (IsFolderNamedWithBackslash(requested))
            MessageDlg(BackslashFolderMessage(requested), mtError, {mbOK}, 0);
        return;
    }
    if (!trovix::is_directory(requested))
        return;
    const trovix::path_t folder = requested; // the caller may pass FFolder itself
    const trovix::path_t session_file = SessionFilePath(folder);
    trovix::remove_stale_temporaries(folder);

    // Read into a tree of its own: the window's document changes only when this worked.
    node read;
    const SessionFileState state = LoadSessionFile(session_file, read);
    if (state == SessionFileState::unreadable) {
        // Never written over: it may hold the only copy of edits from an earlier run.
        const trovix::path_t kept_as = SetAsideUnreadable(session_file);
        if (kept_as.empty()) {
            MessageDlg(UnmovableSessionMessage(session_file), mtError, {mbOK}, 0);
            return;
        }
        MessageDlg(UnreadableSessionMessage(kept_as), mtWarning, {mbOK}, 0);
    }

    // The items are read anew: a caption box with the focus finds its picture by its file.
    std::optional<CaptionFocus> focus = FocusedCaption(*this, FItemViews);
    if (focus)
        focus->item = nullptr;
    DetachRows(*this);
    clear_nodes(*FSession.data.nodes_ptr());
    try {
        if (state == SessionFileState::loaded) {
            MoveSessionTree(read, FSession);
            RebaseImagePaths(FSession, folder);
            FUnreadableCaptions = UnreadableCaptionsOf(FSession);
            RestoreFilterControls(*this, ReadStoredFilter(FSession));
        } else {
            ScanFolder(folder, trovix::path_t(PictureExtensions), FSession);
        }
        AdoptCaptions();
        if (SessionItems(FSession) != nullptr)
            ResetItemList();
        else
            ShowEmptyList(*this);
        RebuildItemViews();
        if (focus)
            GiveCaptionFocus(*focus, FItemViews);
        UpdateModifiedStatus();
    } catch (...) {
        // Nothing half-open stays: an empty list, no folder, no session file of ours (one that
        // was read stays on disk untouched and comes back with the next open).
        DetachRows(*this);
        clear_nodes(*FSession.data.nodes_ptr());
        ShowEmptyList(*this);
        try {
            ShowItems(0, 0, false);
        } catch (...) {
            // The rows are detached already; the first failure is the one to report.
        }
        FFolder.clear();
        FSessionFile.clear();
        KillTimer(Handle, AutosaveTimerId);
        FModifiedShown = false;
        statStatus->Panels->Items[1]->Text = u"";
        throw;
    }

    FFolder = folder;
    FSessionFile = session_file;
    if (trovix::is_directory(folder)) {
        save_json_binary(FSessionFile, &FSession);
        SetTimer(Handle, AutosaveTimerId, AutosaveInterval, nullptr);
    }
}

void TLumivant_MainForm::Ordnerffnen1Click(TObject*)
{
    if (!ConfirmSaveChanges())
        return;
    bool opened = false;
    PrepareFolderDialog(*flpndlgOpenDir,
                        FolderDialogStartOf(FFolder, ReadLastOpen(FOptions), HomeFolder()));
    if (flpndlgOpenDir->Execute()) {
        const UnicodeString chosen_name = flpndlgOpenDir->FileName;
        const trovix::path_t chosen(chosen_name.str());
        OpenFolder(chosen);
        opened = !FFolder.empty() && trovix::path_equal(FFolder, chosen) &&
                 FSessionFile == SessionFilePath(FFolder);
    }
    if (opened)
        return;
    // Cancelled, or the chosen folder could not be opened: the open folder keeps its
    // session file and autosave. With none open there is no session file at all.
    if (FFolder.empty()) {
        FSessionFile.clear();
        return;
    }
    FSessionFile = SessionFilePath(FFolder);
    if (trovix::is_directory(FFolder)) {
        save_json_binary(FSessionFile, &FSession);
        SetTimer(Handle, AutosaveTimerId, AutosaveInterval, nullptr);
    }
}

void TLumivant_MainForm::ResetItemList()
{
    const node* items = find_child(&FSession, node_search::by_name("items"));
    if (items == nullptr)
        return;
    const std::size_t count = items->data.holds_nodes() ? items->data.nodes_ptr()->size() : 0;
    FItemCount = count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    const int rows = static_cast<int>(FItemViews.size());
    scrlbrItems->Position = 0;
    if (FItemCount < 1 || rows >= FItemCount) {
        // Nothing to scroll: the wheel must not move past the end either.
        scrlbrItems->Max = 0;
        scrlbrItems->Hide();
    } else {
        scrlbrItems->Show();
        scrlbrItems->Max = FItemCount - rows;
    }
    if (FItemCount < 1)
        return;
    ShowItems(0, FItemCount, true);
}

bool TLumivant_MainForm::ConfirmSaveChanges()
{
    if (IsAnyItemModified()) {
        const SaveAnswer answer = SaveAnswerOf(
            MessageDlg(SaveQuestionText(), mtConfirmation, {mbYes, mbNo, mbAbort}, 0, mbAbort));
        if (answer == SaveAnswer::stay)
            return false;
        if (answer == SaveAnswer::save_then_go_on) {
            SaveAll(FSession);
            if (IsAnyItemModified()) {
                // The session file is the only other copy of these edits: it stays, now with
                // the outcome of this save, and nothing is replaced or closed.
                if (!FSessionFile.empty())
                    save_json_binary(FSessionFile, &FSession);
                MessageDlg(UnsavedCaptionsMessage(FindUnsavedCaptions(FSession, NamedFilesLimit),
                                                  FSaveFailures),
                           mtError, {mbOK}, 0);
                return false;
            }
        }
    }
    if (trovix::is_file(FSessionFile)) {
        KillTimer(Handle, AutosaveTimerId);
        DeleteFileW(FSessionFile.c_str());
        FSessionFile.clear();
    }
    return true;
}

void TLumivant_MainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    CanClose = ConfirmSaveChanges();
}

void TLumivant_MainForm::WMTimer(TMessage& Message)
{
    if (Message.WParam != AutosaveTimerId)
        return;
    if (!FSession.data.nodes_ptr()->empty() && trovix::is_file(FSessionFile))
        save_json_binary(FSessionFile, &FSession);
}

void TLumivant_MainForm::btnDebugClick(TObject*)
{
    save_json_text(trovix::path_t(u"test.json"), &FSession, false);
}
