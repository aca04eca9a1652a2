/*
 * A COM class for tests whose objects answer only IUnknown and, when destroyed, increment an
 * optional shared counter. create_probe is the factory, and register_probe enters it in the class
 * registry under clsid_probe.
 */
#pragma once
// A registered COM class whose objects count how often they are released.

#include <atomic>

#include "com/object.h"
#include "com/registry.h"

namespace lumivant_test {

constexpr CLSID clsid_probe{0x1A2B3C4D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

class probe final : public com::object<IUnknown> {
public:
    explicit probe(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }

private:
    ~probe() override
    {
        if (destroyed_ != nullptr)
            ++*destroyed_;
    }

    std::atomic<int>* destroyed_;
};

// The new object starts with one reference and QueryInterface adds one on success. The Release
// then drops the creation reference, so success leaves the caller exactly one reference and
// failure frees the object.
inline HRESULT create_probe(REFIID iid, void** object)
{
    IUnknown* const created = new probe;
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

inline void register_probe()
{
    com::register_class(clsid_probe, create_probe);
}

} // namespace lumivant_test
