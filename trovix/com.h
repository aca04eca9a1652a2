#pragma once
// COM on the calling thread (a counted guard), owning holders of interface pointers, and
// files opened as streams.

#include <cstdint>
#include <utility>

#include "com/objbase.h"
#include "com/shlwapi.h"
#include "trovix/not_copyable.h"
#include "trovix/path_t.h"

namespace trovix::windows {

// Outcome of raising or lowering a bounded use count: raising gives first (0 -> 1),
// further, or refused (at the limit, unchanged); lowering gives last (1 -> 0), further, or
// empty (was 0, unchanged).
enum class count_change { first, further, refused, last, empty };
count_change raise_count(std::uint32_t& count, std::uint32_t limit) noexcept;
count_change lower_count(std::uint32_t& count) noexcept;

// One count per thread and per owner type, starting at 0 on every thread.
template <typename Owner, std::uint32_t Limit> class share_counter : public not_copyable {
public:
    static constexpr std::uint32_t limit = Limit;

    // The calling thread's count.
    static std::uint32_t count() noexcept { return count_; }

protected:
    share_counter() = default;
    ~share_counter() = default;

    static count_change raise() noexcept { return raise_count(count_, Limit); }
    static count_change lower() noexcept { return lower_count(count_); }

private:
    static inline thread_local std::uint32_t count_ = 0;
};

// The first guard alive on a thread initialises COM there, the last one to go
// uninitialises it; at most 32752 guards per thread.
class com : public share_counter<com, 32752> {
public:
    // Raises error_hresult when initialize() does not give S_OK; the count is then as
    // before.
    explicit com(DWORD coinit);
    ~com();

    // S_OK, or E_FAIL at the limit, or RPC_E_CHANGED_MODE when the thread's apartment is
    // of the other mode; every other result of CoInitializeEx counts as initialised.
    static HRESULT initialize(DWORD coinit);
    static void uninitialize();
};

// The interface id of an interface type; specialised beside every interface that the
// library creates.
template <typename Interface> struct interface_id;
template <> struct interface_id<IUnknown> {
    static constexpr IID value = IID_IUnknown;
};
template <> struct interface_id<IStream> {
    static constexpr IID value = IID_IStream;
};

namespace _intern {

template <typename Interface> struct default_deleter {
    void operator()(Interface* pointer) const noexcept { pointer->Release(); }
};

// Owns one reference to an interface, or nothing.
template <typename Interface, typename Deleter = default_deleter<Interface>>
class com_ptr : public not_copyable {
public:
    com_ptr() = default;
    com_ptr(com_ptr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    com_ptr& operator=(com_ptr&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.pointer_, nullptr));
        return *this;
    }
    ~com_ptr() { reset(); }

    Interface* get() const noexcept { return pointer_; }
    Interface* operator->() const noexcept { return pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }

    // The address of the (emptied) pointer, for a platform call's out-parameter.
    Interface** put() noexcept
    {
        reset();
        return &pointer_;
    }

    // Stores the new pointer first, then releases the old one.
    void reset(Interface* pointer = nullptr) noexcept
    {
        Interface* const old = std::exchange(pointer_, pointer);
        if (old != nullptr)
            deleter_(old);
    }

private:
    [[no_unique_address]] Deleter deleter_;
    Interface* pointer_ = nullptr;
};

} // namespace _intern

// CoCreateInstance of an in-process class; on success the target holds the new object
// (its previous one released), on failure it keeps what it held.
template <typename Interface, typename Deleter>
HRESULT create_instance(_intern::com_ptr<Interface, Deleter>& target, REFCLSID clsid)
{
    void* created = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER,
                                        interface_id<Interface>::value, &created);
    if (SUCCEEDED(hr) && created != nullptr)
        target.reset(static_cast<Interface*>(created));
    return hr;
}

using stream_t = _intern::com_ptr<IStream>;

// Low byte: access (bit 0 read, bit 1 write, bit 2 create); high byte: sharing 1 deny
// write, 2 deny read, 3 deny none, 4 exclusive.
using stream_flags = std::uint16_t;

DWORD to_stgm_mode(stream_flags flags) noexcept;

// Opens the file as a stream into `result`; E_INVALIDARG for an empty path or one holding
// U+0000, else what the shell gives. On failure `result` keeps what it held.
HRESULT create_stream_on_file(const path_t& filename, stream_flags flags, stream_t& result);
// The same, raising error_hresult instead of giving a failure.
stream_t create_stream_on_file(const path_t& filename, stream_flags flags);

} // namespace trovix::windows
