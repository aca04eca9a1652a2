/*
 * Declares the stream interfaces, their interface ids, the STGM mode values, seek origins, stat
 * flags and the STG_E codes that the file stream returns.
 */
#pragma once
// Stream interfaces of the COM subset.

#include "com/unknwn.h"

constexpr IID IID_ISequentialStream{
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
constexpr IID IID_IStream{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Storage modes: access in the low bits, sharing, and creation.
enum STGM : DWORD {
    STGM_READ = 0x00000000,
    STGM_WRITE = 0x00000001,
    STGM_READWRITE = 0x00000002,
    // The sharing modes are values, not independent bits: STGM_SHARE_DENY_READ (0x30) equals
    // STGM_SHARE_EXCLUSIVE|STGM_SHARE_DENY_WRITE, so they must be compared whole rather than
    // tested bit by bit.
    STGM_SHARE_EXCLUSIVE = 0x00000010,
    STGM_SHARE_DENY_WRITE = 0x00000020,
    STGM_SHARE_DENY_READ = 0x00000030,
    STGM_SHARE_DENY_NONE = 0x00000040,
    // Zero like STGM_READ, so it is only the absence of STGM_CREATE and cannot be tested for as a
    // bit.
    STGM_FAILIFTHERE = 0x00000000,
    STGM_CREATE = 0x00001000,
};

// Spelled as unsigned hex and converted to std::int32_t, which gives the negative values whose top
// bit marks a failure.
constexpr HRESULT STG_E_INVALIDFUNCTION = std::int32_t(0x80030001u);
constexpr HRESULT STG_E_ACCESSDENIED = std::int32_t(0x80030005u);
constexpr HRESULT STG_E_INVALIDPOINTER = std::int32_t(0x80030009u);
constexpr HRESULT STG_E_SEEKERROR = std::int32_t(0x80030019u);
constexpr HRESULT STG_E_WRITEFAULT = std::int32_t(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = std::int32_t(0x8003001Eu);
constexpr HRESULT STG_E_MEDIUMFULL = std::int32_t(0x80030070u);
constexpr HRESULT STG_E_INVALIDFLAG = std::int32_t(0x800300FFu);

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STATFLAG : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2 };

struct STATSTG {
    LPWSTR pwcsName; // CoTaskMemAlloc'd unless STATFLAG_NONAME
    DWORD type;
    ULARGE_INTEGER cbSize;
    DWORD grfMode;
};

struct ISequentialStream : IUnknown {
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;

protected:
    // Protected like IUnknown's destructor, so a stream cannot be deleted through this interface
    // either.
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

protected:
    ~IStream() = default;
};
