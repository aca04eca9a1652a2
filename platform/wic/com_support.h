#pragma once
// Small helpers shared by the objects of the imaging layer.

#include <initializer_list>
#include <new>
#include <utility>

#include "com/unknwn.h"

namespace wic {

// Owns one reference to a COM object.
template <typename T> class ref {
public:
    ref() = default;
    explicit ref(T* adopted) noexcept : p_(adopted) {}
    ref(ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ref& operator=(ref&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ref(const ref&) = delete;
    ref& operator=(const ref&) = delete;
    ~ref() { reset(); }

    // Takes a further reference to `object`.
    static ref share(T* object) noexcept
    {
        if (object)
            object->AddRef();
        return ref(object);
    }

    void reset(T* adopted = nullptr) noexcept
    {
        T* old = std::exchange(p_, adopted);
        if (old)
            old->Release();
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    T** put() noexcept
    {
        reset();
        return &p_;
    }
    // Gives up ownership, e.g. to hand the reference out through an out-parameter.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

struct interface_entry {
    const IID* iid;
    IUnknown* pointer;
};

// QueryInterface over a table of the interfaces an object offers.
inline HRESULT answer_query(REFIID iid, void** out, std::initializer_list<interface_entry> table)
{
    if (!out)
        return E_POINTER;
    for (const auto& entry : table) {
        if (*entry.iid == iid) {
            entry.pointer->AddRef();
            *out = entry.pointer;
            return S_OK;
        }
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// Runs the body of an interface method; no exception leaves the layer.
template <typename Body> HRESULT guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace wic
