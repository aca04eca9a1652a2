/*
 * Shows message boxes, the folder or file picker and the exception box through Qt, unless a
 * replacement function is installed; when one is, that function runs and its result is returned
 * instead. The replacements live in one function-local static that the set_ functions swap.
 * Message boxes map the requested buttons through a fixed table to captions, results and Qt roles.
 * Every window takes the application name as its title.
 */
#include "vcl/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include "vcl/detail.h"

namespace {

using vcl::detail::to_qstring;

// The dialogs that stand in for the real ones (tests script them).
struct Replacements {
    vcl::message_dialog_fn message;
    vcl::folder_dialog_fn folder;
    vcl::exception_display_fn exception;
};

// Created on first use and shared by all dialog entry points and the setters.
Replacements& replacements()
{
    static Replacements instance;
    return instance;
}

QString title()
{
    return QCoreApplication::applicationName();
}

struct ButtonText {
    TMsgDlgBtn button;
    const char16_t* caption;
    int result;
    QMessageBox::ButtonRole role;
};

// Table order decides the order in which buttons are added and, among equal Escape ranks, which
// one wins Escape.
constexpr ButtonText button_texts[] = {
    {mbYes, u"&Ja", mrYes, QMessageBox::YesRole},
    {mbNo, u"&Nein", mrNo, QMessageBox::NoRole},
    {mbOK, u"OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, u"Abbrechen", mrCancel, QMessageBox::RejectRole},
    {mbAbort, u"&Abbrechen", mrAbort, QMessageBox::RejectRole},
    {mbRetry, u"&Wiederholen", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, u"&Ignorieren", mrIgnore, QMessageBox::AcceptRole},
    {mbAll, u"&Alle", mrAll, QMessageBox::AcceptRole},
    {mbClose, u"&Schließen", mrClose, QMessageBox::RejectRole},
};

int show_message_box(const vcl::message_request& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title());
    box.setText(to_qstring(request.message));
    switch (request.type) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case mtCustom:
        break;
    }
    // Pairs each added button with its result, so the clicked button can be mapped back after
    // exec.
    std::vector<std::pair<QAbstractButton*, int>> results;
    QAbstractButton* escape = nullptr;
    int escape_rank = 0;
    for (const ButtonText& text : button_texts) {
        if (!request.buttons.Contains(text.button))
            continue;
        QPushButton* const button =
            box.addButton(to_qstring(UnicodeString(text.caption)), text.role);
        results.emplace_back(button, text.result);
        if (text.button == request.default_button)
            box.setDefaultButton(button);
        // Escape: Cancel when offered, else Abort, else No, else the last button.
        const int rank = text.button == mbCancel  ? 4
                         : text.button == mbAbort ? 3
                         : text.button == mbNo    ? 2
                                                  : 1;
        // With >= a later button of the same rank wins: for Yes and OK, both rank 1, OK gets
        // Escape; for Yes and No, No wins with rank 2.
        if (rank >= escape_rank) {
            escape = button;
            escape_rank = rank;
        }
    }
    // Escape stays null when no button was requested.
    box.setEscapeButton(escape);
    box.exec();
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    // Reached when the clicked button is none of the added ones.
    return mrCancel;
}

} // namespace

int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons,
               int /*help_context*/, TMsgDlgBtn default_button)
{
    const vcl::message_request request{message, type, buttons, default_button};
    // An installed replacement answers instead of a real box.
    if (replacements().message)
        return replacements().message(request);
    return show_message_box(request);
}

int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons,
               int help_context)
{
    // The first match in this order wins: for {mbYes, mbNo} the default is mbYes, and with no
    // match it stays mbOK.
    TMsgDlgBtn default_button = mbOK;
    for (const TMsgDlgBtn candidate : {mbOK, mbYes, mbRetry, mbAll, mbNo, mbCancel, mbAbort}) {
        if (buttons.Contains(candidate)) {
            default_button = candidate;
            break;
        }
    }
    return MessageDlg(message, type, buttons, help_context, default_button);
}

void ShowMessage(const UnicodeString& message)
{
    // A plain box without an icon and with one OK button, which is both default and Escape.
    MessageDlg(message, mtCustom, TMsgDlgButtons{mbOK}, 0, mbOK);
}

bool TFileOpenDialog::Execute()
{
    std::optional<UnicodeString> chosen;
    // The replacement's result is used as is; an empty optional makes Execute return false.
    if (replacements().folder) {
        chosen = replacements().folder(*this);
    } else {
        QFileDialog dialog(QApplication::activeWindow(), to_qstring(title_),
                           to_qstring(default_folder_));
        // fdoPickFolders lists folders only; otherwise the user must pick an existing file.
        if (options_.Contains(fdoPickFolders)) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        // Qt's default column widths cut the German texts ("Verzeichnis", the dates): the
        // columns follow their contents and the name takes the rest. The dialog lists
        // folders only, so measuring them stays cheap.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.resize(760, 480);
        // Only the non-native dialog has this tree view to tune; when none is found, Qt's widths
        // stay.
        if (auto* const view = dialog.findChild<QTreeView*>()) {
            QHeaderView* const header = view->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(QHeaderView::ResizeToContents);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
        }
        // A name given beforehand is the entry the user finds selected.
        if (!file_name_.IsEmpty())
            dialog.selectFile(to_qstring(file_name_));
        // Only an accepted dialog with a selection sets the choice, and the first selected path is
        // taken.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = vcl::detail::from_qstring(dialog.selectedFiles().constFirst());
    }
    // On cancel file_name_ keeps its earlier value.
    if (!chosen)
        return false;
    file_name_ = *chosen;
    return true;
}

namespace vcl {

// Each setter returns the previous function so a test can restore it; an empty function brings
// back the Qt dialog.
message_dialog_fn set_message_dialog(message_dialog_fn fn)
{
    return std::exchange(replacements().message, std::move(fn));
}

folder_dialog_fn set_folder_dialog(folder_dialog_fn fn)
{
    return std::exchange(replacements().folder, std::move(fn));
}

exception_display_fn set_exception_display(exception_display_fn fn)
{
    return std::exchange(replacements().exception, std::move(fn));
}

// Without a replacement, shows a critical box with a single OK button.
void display_exception(const UnicodeString& message)
{
    if (replacements().exception) {
        replacements().exception(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title(), to_qstring(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace vcl
