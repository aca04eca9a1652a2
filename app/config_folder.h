#pragma once
// The configuration folder, "Lumivant/config" below the user's local application data.

#include "trovix/path_t.h"
#include "vcl/core/ustring.h"

// Makes the folder with every missing parent and gives its path. Raises Exception with a
// German message naming the folder and the system's reason when it cannot be made.
trovix::path_t MakeConfigFolder();

// "Der Ordner für die Einstellungen kann nicht angelegt werden: <folder> (<reason>)".
UnicodeString ConfigFolderMessage(const trovix::path_t& folder, unsigned error_code);
