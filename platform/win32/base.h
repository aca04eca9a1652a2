/*
 * Defines the fixed-width Win32 scalar, handle and GUID types, the HRESULT and Win32 error code
 * constants, and the per-thread last-error accessors that the rest of the layer builds on. An
 * HRESULT is a signed 32-bit value whose sign bit marks failure, and HRESULT_FROM_WIN32 folds a
 * Win32 code into that space so both kinds of code can travel in one type.
 */
#pragma once
// Base types and result codes of the Win32 subset.

#include <bit>
#include <cstdint>

// The LARGE_INTEGER and ULARGE_INTEGER unions read LowPart as the first four bytes of QuadPart,
// which is correct only when the low half is stored first.
static_assert(std::endian::native == std::endian::little,
              "the Win32 subset assumes a little-endian host");

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using HRESULT = std::int32_t;
using WCHAR = char16_t;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using HANDLE = void*;
using HWND = void*;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// All bits set, so it never equals a null handle; the file and find functions return it on
// failure.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(std::intptr_t(-1));

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

// Two GUIDs are equal only when Data1, Data2, Data3 and each of the eight Data4 bytes agree.
constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Result codes. Failure codes are negative 32-bit values.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
// A success code as well, since it is not negative: code that must tell it apart from S_OK has to
// compare for it directly rather than use SUCCEEDED.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = std::int32_t(0x80004001u);
constexpr HRESULT E_NOINTERFACE = std::int32_t(0x80004002u);
constexpr HRESULT E_POINTER = std::int32_t(0x80004003u);
constexpr HRESULT E_ABORT = std::int32_t(0x80004004u);
constexpr HRESULT E_FAIL = std::int32_t(0x80004005u);
constexpr HRESULT E_UNEXPECTED = std::int32_t(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = std::int32_t(0x80070005u);
constexpr HRESULT E_HANDLE = std::int32_t(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = std::int32_t(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = std::int32_t(0x80070057u);
constexpr HRESULT RPC_E_CHANGED_MODE = std::int32_t(0x80010106u);
constexpr HRESULT CLASS_E_NOAGGREGATION = std::int32_t(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = std::int32_t(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = std::int32_t(0x800401F0u);

// The file and find functions report only these two attributes: FILE_ATTRIBUTE_DIRECTORY for a
// directory, FILE_ATTRIBUTE_NORMAL for a regular file.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Win32 error codes and their HRESULT form.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// Keeps only the low 16 bits and adds the failure bit and Win32 facility, so ERROR_ACCESS_DENIED
// (5) becomes 0x80070005, equal to E_ACCESSDENIED, and ERROR_INVALID_PARAMETER (87, 0x57) becomes
// E_INVALIDARG; ERROR_SUCCESS maps to S_OK rather than 0x80070000.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code)
{
    return code == 0 ? S_OK : std::int32_t((code & 0x0000FFFFu) | 0x80070000u);
}

// The calling thread's last error, as set by the layer's functions.
DWORD GetLastError();
// The functions in file.cpp and find.cpp call this just before returning FALSE or
// INVALID_HANDLE_VALUE.
void SetLastError(DWORD code);
