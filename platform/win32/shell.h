#pragma once
// Known folders of the shell, mapped to the XDG directories of the user:
//   profile                 $HOME, else the home folder of the user's account
//   local application data  $XDG_DATA_HOME, else ~/.local/share
//   documents, desktop      XDG_DOCUMENTS_DIR / XDG_DESKTOP_DIR of user-dirs.dirs,
//                           else ~/Documents, ~/Desktop

#include "win32/base.h"
#include "win32/task_memory.h"

using KNOWNFOLDERID = GUID;
using REFKNOWNFOLDERID = const GUID&;
using PWSTR = char16_t*;

constexpr KNOWNFOLDERID FOLDERID_Desktop{
    0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
constexpr KNOWNFOLDERID FOLDERID_Documents{
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
constexpr KNOWNFOLDERID FOLDERID_Profile{
    0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
constexpr KNOWNFOLDERID FOLDERID_LocalAppData{
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

enum KNOWN_FOLDER_FLAG : DWORD {
    KF_FLAG_DEFAULT = 0x0,
    KF_FLAG_DONT_VERIFY = 0x4000,
    KF_FLAG_CREATE = 0x8000
};

// Gives the folder's absolute path (no trailing separator) in memory to be freed with
// CoTaskMemFree; *path is null on failure. A folder that does not exist is created, with
// its missing parents, only with KF_FLAG_CREATE; without it the result is
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). KF_FLAG_DONT_VERIFY gives the path without
// looking at what is there (and without creating anything). An unknown id gives E_INVALIDARG; a
// folder whose path the library could not name again (not UTF-8, holding a backslash) gives
// HRESULT_FROM_WIN32(ERROR_INVALID_NAME). The token is ignored.
HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path);

namespace win32::test_hooks {
// While set to a failure code, SHGetKnownFolderPath gives it without looking anything up;
// S_OK switches the failure off.
void set_known_folder_failure(HRESULT result);
} // namespace win32::test_hooks
