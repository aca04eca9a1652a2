// Per-thread apartments and object creation through the class registry.
#include <gtest/gtest.h>

#include <thread>

#include "com/objbase.h"
#include "com/probe_class.h"

namespace {

// Runs the body on a fresh thread and joins it, so each check starts on a thread without an
// apartment and leaves the calling thread's state alone.
template <typename F> void on_new_thread(F&& body)
{
    std::thread(std::forward<F>(body)).join();
}

using lumivant_test::clsid_probe;
using lumivant_test::create_probe;
// Shares its first fields with clsid_probe and differs only in the trailing bytes, so finding no
// class shows the whole id is compared.
constexpr CLSID clsid_unknown{0x1A2B3C4D, 0x1111, 0x2222, {8, 7, 6, 5, 4, 3, 2, 1}};

} // namespace

TEST(ComApartment, ResultsPerThreadAndMode)
{
    on_new_thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // Initializing again in the same mode gives S_FALSE but still counts. The changed mode is
        // refused and not counted, so the count is 2.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        EXPECT_EQ(com::current_apartment().count, 2u);
        // Another thread has an apartment of its own.
        on_new_thread([] {
            // The nested thread sees its own, still empty apartment, not the outer thread's count
            // of 2.
            EXPECT_EQ(com::current_apartment().count, 0u);
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            CoUninitialize();
        });
        CoUninitialize();
        CoUninitialize();
        // Two calls balance the two counted initializations; the third finds nothing to undo, and
        // the count stays 0.
        CoUninitialize(); // one too many is ignored
        EXPECT_EQ(com::current_apartment().count, 0u);
        // Once fully left, the thread may choose the other mode.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(com::current_apartment().mode, DWORD(COINIT_MULTITHREADED));
        CoUninitialize();
    });
}

TEST(ComApartment, InjectedInitializeFailureLeavesTheApartmentAlone)
{
    on_new_thread([] {
        // The injected code makes the next initialization fail. It is reset before the following
        // checks so they succeed, and a count of 0 shows the failed call left no apartment behind.
        com::test_hooks::set_initialize_failure(RPC_E_CHANGED_MODE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
        com::test_hooks::set_initialize_failure(S_OK);
        EXPECT_EQ(com::current_apartment().count, 0u);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
    });
}

TEST(ComCreateInstance, Outcomes)
{
    // Registered from the test's own thread, yet the new thread finds it, so the registry is
    // shared by all threads.
    lumivant_test::register_probe();
    on_new_thread([] {
        // A non-null starting value, so the checks after failures prove the call writes nullptr.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(
            CoCreateInstance(clsid_probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CO_E_NOTINITIALIZED);
        EXPECT_EQ(object, nullptr);

        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(
            CoCreateInstance(clsid_unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
        EXPECT_EQ(
            CoCreateInstance(clsid_probe, nullptr, CLSCTX_INPROC_SERVER, IID_IStream, &object),
            E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(
            CoCreateInstance(clsid_probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr),
            E_POINTER);

        com::test_hooks::set_create_instance_failure(E_OUTOFMEMORY);
        EXPECT_EQ(
            CoCreateInstance(clsid_probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            E_OUTOFMEMORY);
        EXPECT_EQ(object, nullptr);
        com::test_hooks::set_create_instance_failure(S_OK);

        ASSERT_EQ(
            CoCreateInstance(clsid_probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            S_OK);
        auto* const created = static_cast<IUnknown*>(object);
        // Creation hands back one reference, so AddRef gives 2 and two Releases reach 0 and free
        // the object.
        EXPECT_EQ(created->AddRef(), 2u);
        EXPECT_EQ(created->Release(), 1u);
        EXPECT_EQ(created->Release(), 0u);
        CoUninitialize();
    });
}

TEST(ComObject, ReferenceCountIsAtomic)
{
    IUnknown* object = nullptr;
    ASSERT_EQ(create_probe(IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    // Two threads each add and drop 10000 references at once. Unless the count is updated
    // atomically, lost updates would leave the final Release above 0.
    const auto churn = [object] {
        for (int i = 0; i < 10000; ++i) {
            object->AddRef();
            object->Release();
        }
    };
    std::thread a(churn);
    std::thread b(churn);
    a.join();
    b.join();
    EXPECT_EQ(object->Release(), 0u);
}
