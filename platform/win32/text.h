#pragma once
// Text conversion between UTF-8 and UTF-16 (code page 65001; the ANSI code page 0 is
// UTF-8 here as well). Malformed input becomes U+FFFD instead of failing.

#include "win32/base.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Counts with a null target and a capacity of 0; 0 when the target is too small for the
// whole text, for an unknown code page or for bad arguments (GetLastError tells which).
// A source length of -1 means a zero-terminated source, the terminator included.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR source, int source_length,
                        LPWSTR target, int target_capacity);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR source, int source_length,
                        LPSTR target, int target_capacity, LPCSTR default_char,
                        BOOL* used_default_char);
