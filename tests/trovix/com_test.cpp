// The library's COM guard, interface holder, instance creation and file streams.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <thread>

#include "com/probe_class.h"
#include "common/scratch_folder.h"
#include "trovix/com.h"
#include "trovix/error.h"

namespace {

using guard = trovix::windows::com;

// Runs body on a fresh thread and waits for it to end, so each test starts on a thread whose COM
// state and guard count are its own, apart from the main thread's start-up guard.
template <typename F> void on_new_thread(F&& body)
{
    std::thread(std::forward<F>(body)).join();
}

// The message of the error that `action` raises, or "" when it raises none.
template <typename F> std::string raised(F&& action)
{
    // Only error_hresult is caught; any other exception escapes and fails the test, so an empty
    // result means nothing was thrown at all.
    try {
        action();
    } catch (const trovix::windows::error_hresult& e) {
        return e.what();
    }
    return "";
}

// The apartment's own initialisation count as the probe module reports it, which shows how many
// CoInitializeEx calls are still open, apart from the guard's count.
ULONG apartment_count()
{
    return ::com::current_apartment().count;
}

using probe_ptr = trovix::windows::_intern::com_ptr<IUnknown>;

} // namespace

// Two nested guards on one thread should make the guard count 2 but keep one real initialisation,
// which is undone only when the outer guard goes.
TEST(ComGuard, NestedGuardsInitialiseOnce)
{
    // The main thread holds the default factory's guard, built at start-up.
    const std::uint32_t main_count = guard::count();
    on_new_thread([] {
        {
            const guard outer(COINIT_APARTMENTTHREADED);
            EXPECT_EQ(apartment_count(), 1u);
            {
                const guard inner(COINIT_APARTMENTTHREADED);
                EXPECT_EQ(guard::count(), 2u);
                EXPECT_EQ(apartment_count(), 1u) << "one CoInitializeEx only";
            }
            EXPECT_EQ(apartment_count(), 1u) << "no CoUninitialize before the last guard";
        }
        EXPECT_EQ(guard::count(), 0u);
        EXPECT_EQ(apartment_count(), 0u);
    });
    // main_count was read before the thread ran, so an unchanged value shows the worker's guards
    // never touched the main thread's count.
    EXPECT_EQ(guard::count(), main_count) << "each thread counts for itself";
}

TEST(ComGuard, LimitOfGuardsPerThread)
{
    on_new_thread([] {
        // A deque builds each guard in place and never relocates the others as it grows, so no
        // existing guard is moved or copied.
        std::deque<guard> guards;
        for (std::uint32_t i = 0; i < guard::limit; ++i)
            guards.emplace_back(COINIT_APARTMENTTHREADED);
        // One guard past the limit must raise and must not change the count; after one guard is
        // popped, a new one fits again without error.
        const std::string message =
            raised([] { const guard one_too_many(COINIT_APARTMENTTHREADED); });
        EXPECT_NE(message.find("failed with: 0x80004005"), std::string::npos) << message;
        EXPECT_EQ(guard::count(), 32752u);
        guards.pop_back();
        EXPECT_EQ(raised([&] { guards.emplace_back(COINIT_APARTMENTTHREADED); }), "");
        EXPECT_EQ(guard::count(), 32752u);
        // Destroying every guard must leave the thread uninitialised, so the last destructor is
        // the one that undoes the initialisation.
        guards.clear();
        EXPECT_EQ(apartment_count(), 0u);
    });
}

TEST(ComGuard, ThreadInTheOtherMode)
{
    on_new_thread([] {
        // The thread is first initialised by hand in the multithreaded mode, so an
        // apartment-threaded guard meets a mode clash that it must report without counting itself.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(raised([] { const guard guard(COINIT_APARTMENTTHREADED); }),
                  "an com error has occurred:\n"
                  "  [(\"ERROR: RPC_E_CHANGED_MODE\", initialize(coinit))] failed with: "
                  "0x80010106\n"
                  "  file: com.h\n"
                  "  function: com::com\n"
                  "  line: 390");
        EXPECT_EQ(guard::count(), 0u);
        EXPECT_EQ(apartment_count(), 1u) << "the outside initialisation is untouched";
        // More uninitialising than guards: nothing happens, COM is not left.
        guard::uninitialize();
        EXPECT_EQ(apartment_count(), 1u);
        // Balances the test's own CoInitializeEx, so the thread ends with COM left.
        CoUninitialize();
    });
}

// With the hook set, E_OUTOFMEMORY from initialisation still counts as one guard and returns S_OK,
// while RPC_E_CHANGED_MODE raises and counts none.
TEST(ComGuard, OtherInitialisationFailuresCountAsInitialised)
{
    on_new_thread([] {
        ::com::test_hooks::set_initialize_failure(E_OUTOFMEMORY);
        EXPECT_EQ(guard::initialize(COINIT_APARTMENTTHREADED), S_OK);
        ::com::test_hooks::set_initialize_failure(S_OK);
        EXPECT_EQ(guard::count(), 1u);
        guard::uninitialize();
        EXPECT_EQ(guard::count(), 0u);

        ::com::test_hooks::set_initialize_failure(RPC_E_CHANGED_MODE);
        EXPECT_NE(raised([] { const guard guard(COINIT_APARTMENTTHREADED); }), "");
        ::com::test_hooks::set_initialize_failure(S_OK);
        EXPECT_EQ(guard::count(), 0u);
    });
}

// Each probe raises destroyed when its last reference goes, so the counter tells exactly when the
// holder releases: the move-assignment releases 1, reset releases 2, and the object stored through
// put() is released at scope end, giving 3.
TEST(ComPtr, OwnsOneReference)
{
    std::atomic<int> destroyed{0};
    {
        probe_ptr holder;
        holder.reset(new lumivant_test::probe(&destroyed));
        probe_ptr moved(std::move(holder));
        EXPECT_FALSE(holder);
        EXPECT_TRUE(moved);
        probe_ptr& alias = moved;
        // Moving an object onto itself through an alias must neither release nor empty the
        // pointer.
        moved = std::move(alias);
        EXPECT_TRUE(moved) << "a move onto itself keeps the pointer";
        EXPECT_EQ(destroyed, 0);

        probe_ptr other;
        other.reset(new lumivant_test::probe(&destroyed));
        other = std::move(moved);
        EXPECT_EQ(destroyed, 1) << "the target's previous object is released";
        other.reset();
        EXPECT_EQ(destroyed, 2);
        *other.put() = new lumivant_test::probe(&destroyed);
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(ComPtr, CreateInstance)
{
    // Registers the probe class so that clsid_probe can be created on the worker thread.
    lumivant_test::register_probe();
    on_new_thread([] {
        const guard guard(COINIT_APARTMENTTHREADED);
        probe_ptr target;
        ASSERT_EQ(trovix::windows::create_instance(target, lumivant_test::clsid_probe), S_OK);
        IUnknown* const created = target.get();
        ASSERT_NE(created, nullptr);

        ::com::test_hooks::set_create_instance_failure(E_OUTOFMEMORY);
        // Failed creation, whether from the hook or from the made-up CLSID below, returns the
        // failure code and leaves the target holding the object it had before.
        EXPECT_EQ(trovix::windows::create_instance(target, lumivant_test::clsid_probe),
                  E_OUTOFMEMORY);
        ::com::test_hooks::set_create_instance_failure(S_OK);
        EXPECT_EQ(target.get(), created) << "a failure leaves the target as it was";
        const CLSID unknown{9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
        EXPECT_EQ(trovix::windows::create_instance(target, unknown), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(target.get(), created);
    });
}

// Each flag word maps to one STGM combination; several words, such as 0xFF08, come out as plain
// STGM_READ.
TEST(StreamFlags, ToStgmMode)
{
    const struct {
        trovix::windows::stream_flags flags;
        DWORD mode;
    } cases[] = {
        {0x301, STGM_READ | STGM_SHARE_DENY_NONE},
        {0x000, STGM_READ},
        {0x102, STGM_WRITE | STGM_SHARE_DENY_WRITE},
        {0x203, STGM_READWRITE | STGM_SHARE_DENY_READ},
        {0x406, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE},
        {0x007, STGM_CREATE | STGM_READWRITE},
        {0x004, STGM_READ},
        {0x505, STGM_READ},
        {0xFF08, STGM_READ},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trovix::windows::to_stgm_mode(c.flags), c.mode) << std::hex << c.flags;
}

TEST(CreateStreamOnFile, OpensAndReports)
{
    using trovix::windows::create_stream_on_file;
    lumivant_test::scratch_folder folder;
    std::ofstream(folder.path() / "a.png", std::ios::binary) << "AB";
    std::ofstream(folder.path() / "b.png", std::ios::binary) << "CDE";

    trovix::windows::stream_t stream;
    ASSERT_EQ(create_stream_on_file(folder / "a.png", 0x301, stream), S_OK);
    IStream* const first = stream.get();

    // An empty path, a missing file, the folder itself and a path with an embedded NUL each give
    // their own HRESULT.
    const struct {
        trovix::path_t path;
        HRESULT expected;
    } failures[] = {
        {trovix::path_t(), E_INVALIDARG},
        {trovix::path_t(folder / "missing.png"), HRESULT(0x80070002u)},
        {trovix::path_t(folder.path().u16string()), E_ACCESSDENIED},
        {trovix::path_t(folder / "b.png" + u'\0' + u"x"), E_INVALIDARG},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(create_stream_on_file(f.path, 0x301, stream), f.expected);
        EXPECT_EQ(stream.get(), first) << "a failure keeps the stream held before";
    }
    ::com::test_hooks::set_stream_open_failure(E_OUTOFMEMORY);
    EXPECT_EQ(create_stream_on_file(folder / "b.png", 0x301, stream), E_OUTOFMEMORY);
    ::com::test_hooks::set_stream_open_failure(S_OK);
    EXPECT_EQ(stream.get(), first);

    // The raising form.
    const std::string empty = raised([] { create_stream_on_file(trovix::path_t(), 0x301); });
    // The raising form puts the call expression, the code as eight hex digits, and the file and
    // function into its message.
    EXPECT_NE(empty.find("[create_stream_on_file(filename, flags, result)] failed with: "
                         "0x80070057\n  file: _com.cpp\n  function: create_stream_on_file\n"
                         "  line: 116"),
              std::string::npos)
        << empty;
    EXPECT_NE(
        raised([&] { create_stream_on_file(folder / "missing.png", 0x301); }).find("0x80070002"),
        std::string::npos);

    // The raising form returns the stream; assigning it replaces the one held, and reading three
    // bytes gives b.png's content.
    stream = create_stream_on_file(folder / "b.png", 0x301);
    char text[4] = {};
    ULONG got = 0;
    EXPECT_EQ(stream->Read(text, 3, &got), S_OK);
    EXPECT_EQ(std::string(text, got), "CDE");
}
