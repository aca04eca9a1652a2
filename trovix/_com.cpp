/*
 * Implements the COM guard and file streams of trovix::windows. raise() and lower() report count
 * changes. Only a first raise calls CoInitializeEx, and only a lower to zero calls CoUninitialize;
 * a mode mismatch takes the raise back. Opening a stream maps the flag word to STGM bits,
 * normalizes the path and calls SHCreateStreamOnFileEx. One overload returns the HRESULT and the
 * other throws error_hresult.
 */
#include "trovix/com.h"

#include "trovix/error.h"
#include "trovix/filesystem.h"

namespace trovix::windows {
namespace {

// Where the guard's and the raising stream open's errors say they come from.
constexpr unsigned line_com_guard = 390;
constexpr unsigned line_create_stream = 116;

} // namespace

// Counts up unless the limit is reached. With limit 2, a count of 0 gives first, 1 gives further,
// and 2 gives refused and stays at 2.
count_change raise_count(std::uint32_t& count, std::uint32_t limit) noexcept
{
    if (count >= limit)
        return count_change::refused;
    return ++count == 1 ? count_change::first : count_change::further;
}

// Counts down and returns last on reaching zero; an already zero count stays zero and returns
// empty.
count_change lower_count(std::uint32_t& count) noexcept
{
    if (count == 0)
        return count_change::empty;
    return --count == 0 ? count_change::last : count_change::further;
}

com::com(DWORD coinit)
{
    const HRESULT hr = initialize(coinit);
    if (hr != S_OK)
        throw error_hresult("(\"ERROR: RPC_E_CHANGED_MODE\", initialize(coinit))", hr, "com.h",
                            "com::com", line_com_guard);
}

com::~com()
{
    uninitialize();
}

HRESULT com::initialize(DWORD coinit)
{
    switch (raise()) {
    case count_change::refused:
        return E_FAIL;
    case count_change::first:
        // If the apartment mode clashes, the raise is taken back so that a later call starts from
        // the same count.
        if (CoInitializeEx(nullptr, coinit) == RPC_E_CHANGED_MODE) {
            lower();
            return RPC_E_CHANGED_MODE;
        }
        return S_OK;
    default:
        return S_OK;
    }
}

void com::uninitialize()
{
    if (lower() == count_change::last)
        CoUninitialize();
}

DWORD to_stgm_mode(stream_flags flags) noexcept
{
    DWORD mode = STGM_READ;
    // The low byte picks the access: 2 is write, 3 is read-write, 6 and 7 add create, and anything
    // else reads. The bits above pick sharing, so 0x107 gives create, read-write and deny write.
    switch (flags & 0xFF) {
    case 2:
        mode = STGM_WRITE;
        break;
    case 3:
        mode = STGM_READWRITE;
        break;
    case 6:
        mode = STGM_CREATE | STGM_WRITE;
        break;
    case 7:
        mode = STGM_CREATE | STGM_READWRITE;
        break;
    default:
        break;
    }
    switch (flags >> 8) {
    case 1:
        mode |= STGM_SHARE_DENY_WRITE;
        break;
    case 2:
        mode |= STGM_SHARE_DENY_READ;
        break;
    case 3:
        mode |= STGM_SHARE_DENY_NONE;
        break;
    case 4:
        mode |= STGM_SHARE_EXCLUSIVE;
        break;
    default:
        break;
    }
    return mode;
}

HRESULT create_stream_on_file(const path_t& filename, stream_flags flags, stream_t& result)
{
    // A U+0000 would cut the zero-terminated path short and open another file.
    if (filename.empty() || filename.find(u'\0') != path_t::npos)
        return E_INVALIDARG;
    const DWORD mode = to_stgm_mode(flags);
    // Bit 0x4 marks creation, which also passes normal attributes and TRUE as the create argument.
    const bool create = (flags & 0x4) != 0;
    const path_t normalized = normalize_path(filename);
    stream_t opened;
    const HRESULT hr =
        SHCreateStreamOnFileEx(normalized.c_str(), mode, create ? FILE_ATTRIBUTE_NORMAL : 0,
                               create ? TRUE : FALSE, nullptr, opened.put());
    // result changes only on success, so a failure leaves the caller's stream as it was.
    if (hr == S_OK)
        result = std::move(opened);
    return hr;
}

stream_t create_stream_on_file(const path_t& filename, stream_flags flags)
{
    stream_t result;
    const HRESULT hr = create_stream_on_file(filename, flags, result);
    if (hr != S_OK)
        throw error_hresult("create_stream_on_file(filename, flags, result)", hr, "_com.cpp",
                            "create_stream_on_file", line_create_stream);
    return result;
}

} // namespace trovix::windows
