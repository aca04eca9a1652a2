/*
 * Keeps a process-wide list of class ids and their factory functions behind a mutex;
 * register_class fills it and CoCreateInstance searches it. CoCreateInstance refuses aggregation,
 * contexts without in-process servers and threads without an open apartment before the lookup,
 * then lets the factory create the object for iid.
 */
#include "com/registry.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "com/objbase.h"

namespace {

struct registered_class {
    CLSID clsid;
    com::class_factory factory;
};

struct class_registry {
    std::mutex mutex;
    std::vector<registered_class> classes;
};

class_registry& registry()
{
    // Built on first use, so registrations made from other static initialisers do not depend on
    // initialisation order.
    static class_registry instance;
    return instance;
}

com::class_factory find_factory(REFCLSID clsid)
{
    class_registry& r = registry();
    const std::lock_guard lock(r.mutex);
    for (const registered_class& entry : r.classes)
        if (entry.clsid == clsid)
            return entry.factory;
    return nullptr;
}

std::atomic<HRESULT> injected_failure{S_OK};

} // namespace

namespace com {

void register_class(REFCLSID clsid, class_factory factory)
{
    class_registry& r = registry();
    const std::lock_guard lock(r.mutex);
    // Replacing in place keeps each class id in the list at most once.
    for (registered_class& entry : r.classes)
        if (entry.clsid == clsid) {
            entry.factory = factory;
            return;
        }
    r.classes.push_back({clsid, factory});
}

} // namespace com

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    // A thread that never called CoInitializeEx, or balanced every call with CoUninitialize, has
    // count 0.
    if (com::current_apartment().count == 0)
        return CO_E_NOTINITIALIZED;
    if (const HRESULT injected = injected_failure.load(); injected != S_OK)
        return injected;
    const com::class_factory factory = find_factory(clsid);
    if (factory == nullptr)
        return REGDB_E_CLASSNOTREG;
    // find_factory has already released the lock, so a factory may itself register classes or call
    // CoCreateInstance without deadlocking.
    return factory(iid, object);
}

namespace com::test_hooks {
void set_create_instance_failure(HRESULT result)
{
    injected_failure.store(result);
}
} // namespace com::test_hooks
