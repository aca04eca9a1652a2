#pragma once
// Where the folder dialog of "&Ordner öffnen" starts: beside the folder the user was in.

#include "trovix/path_t.h"

class TFileOpenDialog;

struct FolderDialogStart {
    trovix::path_t folder;   // the folder the dialog shows
    trovix::path_t selected; // the entry selected in it; empty for none
};

// In the parent of the open folder with that folder selected; with no folder open (or one
// that is gone), the same for `last_open` when it is a folder; else in `home`. For a
// folder at the root the dialog shows the root itself.
FolderDialogStart FolderDialogStartOf(const trovix::path_t& open_folder,
                                      const trovix::path_t& last_open, const trovix::path_t& home);

// The user's home folder; empty when there is none.
trovix::path_t HomeFolder();

// Hands the start to the dialog, in the system's form ('/' separators).
void PrepareFolderDialog(TFileOpenDialog& dialog, const FolderDialogStart& start);
