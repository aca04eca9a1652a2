#pragma once
// The folder dialog and the question dialog, both replaceable for tests.

#include <functional>
#include <optional>

#include "vcl/classes.h"

enum TFileDialogOption { fdoPickFolders, fdoPathMustExist, fdoFileMustExist, fdoForceFileSystem };
using TFileDialogOptions = Set<TFileDialogOption, fdoPickFolders, fdoForceFileSystem>;

class TFileOpenDialog : public TComponent {
public:
    explicit TFileOpenDialog(TComponent* owner) : TComponent(owner) {}

    TFileDialogOptions GetOptions() const { return options_; }
    void SetOptions(TFileDialogOptions options) { options_ = options; }
    UnicodeString GetFileName() const { return file_name_; }
    void SetFileName(UnicodeString name) { file_name_ = std::move(name); }
    UnicodeString GetTitle() const { return title_; }
    void SetTitle(UnicodeString title) { title_ = std::move(title); }
    UnicodeString GetDefaultFolder() const { return default_folder_; }
    void SetDefaultFolder(UnicodeString folder) { default_folder_ = std::move(folder); }

    vcl::property<TFileOpenDialog, TFileDialogOptions, &TFileOpenDialog::GetOptions,
                  &TFileOpenDialog::SetOptions>
        Options{this};
    vcl::property<TFileOpenDialog, UnicodeString, &TFileOpenDialog::GetFileName,
                  &TFileOpenDialog::SetFileName>
        FileName{this};
    vcl::property<TFileOpenDialog, UnicodeString, &TFileOpenDialog::GetTitle,
                  &TFileOpenDialog::SetTitle>
        Title{this};
    vcl::property<TFileOpenDialog, UnicodeString, &TFileOpenDialog::GetDefaultFolder,
                  &TFileOpenDialog::SetDefaultFolder>
        DefaultFolder{this};

    // Shows the dialog, opened in DefaultFolder with FileName (a name in it, or a full path)
    // selected when given; true with FileName set to the choice, false when cancelled.
    bool Execute();

private:
    TFileDialogOptions options_;
    UnicodeString file_name_;
    UnicodeString title_;
    UnicodeString default_folder_;
};

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbClose };
using TMsgDlgButtons = Set<TMsgDlgBtn, mbYes, mbClose>;

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;
constexpr int mrAll = 12;

// Asks a question with buttons captioned "&Ja", "&Nein", "&Abbrechen" ...; gives the result
// of the chosen button. Escape and the close box give Cancel when offered, else Abort.
int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons,
               int help_context, TMsgDlgBtn default_button);
int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons,
               int help_context);
// An information box with one OK button.
void ShowMessage(const UnicodeString& message);

namespace vcl {

struct message_request {
    UnicodeString message;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    TMsgDlgBtn default_button;
};

// What stands in for the dialogs; an empty function means the real dialog.
using message_dialog_fn = std::function<int(const message_request&)>;
using folder_dialog_fn = std::function<std::optional<UnicodeString>(const TFileOpenDialog&)>;
using exception_display_fn = std::function<void(const UnicodeString& message)>;

// Each setter returns the function it replaced.
message_dialog_fn set_message_dialog(message_dialog_fn fn);
folder_dialog_fn set_folder_dialog(folder_dialog_fn fn);
exception_display_fn set_exception_display(exception_display_fn fn);

// Shows an exception's message (TApplication::ShowException uses it).
void display_exception(const UnicodeString& message);

// Replaces a dialog for the lifetime of the guard.
template <class Fn, Fn (*Set)(Fn)> class scoped_dialog {
public:
    explicit scoped_dialog(Fn fn) : previous_(Set(std::move(fn))) {}
    ~scoped_dialog() { Set(std::move(previous_)); }
    scoped_dialog(const scoped_dialog&) = delete;
    scoped_dialog& operator=(const scoped_dialog&) = delete;

private:
    Fn previous_;
};

using scoped_message_dialog = scoped_dialog<message_dialog_fn, &set_message_dialog>;
using scoped_folder_dialog = scoped_dialog<folder_dialog_fn, &set_folder_dialog>;
using scoped_exception_display = scoped_dialog<exception_display_fn, &set_exception_display>;

} // namespace vcl
