#pragma once
// A file opened as an IStream (Read, Write, Seek, SetSize, Commit, Stat).

#include "com/objidl.h"

// Opens `file` without ever blocking (a FIFO or device never hangs the caller) and only
// when it is a regular file: anything else gives E_ACCESSDENIED. Access comes from the
// STGM access bits; `create` makes a missing file (STGM_CREATE also truncates an existing
// one, without it an existing file is refused). Sharing bits and attributes are accepted
// and not enforced. errno maps to HRESULTs: ENOENT 0x80070002, ENOTDIR 0x80070003,
// EACCES/EPERM 0x80070005. *stream is null on failure.
HRESULT SHCreateStreamOnFileEx(LPCWSTR file, DWORD mode, DWORD attributes, BOOL create,
                               IStream* template_stream, IStream** stream);

namespace com::test_hooks {
// While set to a failure code, SHCreateStreamOnFileEx gives it and opens nothing; S_OK
// switches it off.
void set_stream_open_failure(HRESULT result);
} // namespace com::test_hooks
