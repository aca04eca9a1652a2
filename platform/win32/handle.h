#pragma once
// Kernel objects of the Win32 subset. A HANDLE is the address of a heap object that the
// layer keeps in one table, so a stale or made-up handle is refused instead of followed.

#include <cstddef>
#include <memory>

#include "win32/base.h"

namespace win32 {

// Base of every object that a HANDLE can name (threads, open files, ...).
class kernel_object {
public:
    kernel_object() = default;
    kernel_object(const kernel_object&) = delete;
    kernel_object& operator=(const kernel_object&) = delete;
    virtual ~kernel_object() = default;
};

// Enters the object into the table and gives its handle; null for a null object.
HANDLE open_handle(std::shared_ptr<kernel_object> object);

// The object a handle names, or null for an unknown or closed handle. The caller's
// reference keeps the object alive even if another thread closes the handle meanwhile.
std::shared_ptr<kernel_object> find_handle(HANDLE handle);

template <typename T> std::shared_ptr<T> find_handle_as(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(find_handle(handle));
}

// Removes the handle from the table and gives its object back (null when unknown).
std::shared_ptr<kernel_object> take_handle(HANDLE handle);

// Handles currently open, for tests that check nothing leaks.
std::size_t open_handle_count();

} // namespace win32

// Closes a handle of any kind; FALSE with ERROR_INVALID_HANDLE for an unknown one.
BOOL CloseHandle(HANDLE handle);
