// Known folders and the configuration folder below the local application data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/scratch_folder.h"
#include "trovix/com.h"
#include "trovix/error.h"
#include "trovix/known_folders.h"
#include "win32/shell.h"

namespace {

// HOME and XDG_DATA_HOME point into the scratch folder, so every lookup resolves there. The data
// folder itself is not created; the tests make it only where they need it.
struct KnownFolders : ::testing::Test {
    lumivant_test::scratch_folder folder;
    std::filesystem::path data = folder.path() / "data";

    KnownFolders()
    {
        ::setenv("HOME", folder.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    // The injected COM and known-folder failures are reset here, so neither carries into the next
    // test.
    ~KnownFolders() override
    {
        ::com::test_hooks::set_initialize_failure(S_OK);
        win32::test_hooks::set_known_folder_failure(S_OK);
    }

    // The message of what `action` raises as std::exception, or "".
    template <typename F> static std::string raised(F&& action)
    {
        // Only std::exception is caught; a throw of any other type still propagates, and no throw
        // at all gives "".
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

using trovix::path_t;

} // namespace

TEST_F(KnownFolders, ConfigurationFolderIsMadeWithBothLevels)
{
    // The expected path is the OS data path with the relative part appended using backslashes,
    // while its leading '/' is kept.
    const path_t expected = path_t(data.u16string()) + path_t(u"\\Lumivant\\config");
    // The guard count must be the same after the call, showing that the lookup's COM guard was
    // released.
    const std::uint32_t guards_before = trovix::windows::com::count();
    const path_t made = trovix::make_os_path(trovix::local_app_data, u"Lumivant\\config", true);
    EXPECT_EQ(made, expected);
    EXPECT_EQ(made.front(), u'/') << "the root is kept";
    EXPECT_TRUE(std::filesystem::is_directory(data / "Lumivant" / "config"));
    // A second call on folders that already exist succeeds and returns the same path.
    EXPECT_EQ(trovix::make_os_path(trovix::local_app_data, u"Lumivant\\config", true), expected);
    EXPECT_EQ(trovix::windows::com::count(), guards_before) << "the guard is gone again";

    EXPECT_EQ(trovix::get_os_path(trovix::local_app_data, false),
              path_t(data.u16string()) + path_t(u"\\"));
}

TEST_F(KnownFolders, NothingIsMadeWithoutCreate)
{
    // Without create, a missing data folder makes get_os_path throw, and make_os_path passes on
    // the same message.
    EXPECT_EQ(raised([] { trovix::get_os_path(trovix::local_app_data, false); }),
              "trovix::get_os_path failed");
    EXPECT_EQ(raised([] { trovix::make_os_path(trovix::local_app_data, u"Lumivant", false); }),
              "trovix::get_os_path failed");
    EXPECT_FALSE(std::filesystem::exists(data));

    std::filesystem::create_directory(data);
    // Once the base exists, make_os_path without create returns the joined path but creates no
    // levels.
    EXPECT_EQ(trovix::make_os_path(trovix::local_app_data, u"Lumivant\\config", false),
              path_t(data.u16string()) + path_t(u"\\Lumivant\\config"));
    EXPECT_FALSE(std::filesystem::exists(data / "Lumivant"));
}

TEST_F(KnownFolders, Failures)
{
    std::filesystem::create_directory(data);
    // A regular file named "Lumivant" blocks creation of the "config" level below it.
    std::ofstream(data / "Lumivant") << "in the way";
    // The message shows the path as the user knows it: '/' only.
    const std::string joined = data.string() + "/Lumivant/config";
    EXPECT_EQ(
        raised([] { trovix::make_os_path(trovix::local_app_data, u"Lumivant\\config", true); }),
        "cannot create directory: " + joined);
    // An empty relative part with create fails with nothing after the colon; without create it
    // returns an empty path instead.
    EXPECT_EQ(raised([] { trovix::make_os_path(trovix::local_app_data, u"", true); }),
              "cannot create directory: ");
    EXPECT_EQ(trovix::make_os_path(trovix::local_app_data, u"", false), path_t());

    // On a thread of its own, where the lookup's guard is the first: an invalid id is
    // refused before COM is touched, a thread in the other mode makes the guard raise.
    std::thread([] {
        ::com::test_hooks::set_initialize_failure(RPC_E_CHANGED_MODE);
        // The invalid id is rejected before COM is touched, so the injected mode failure does not
        // apply to it.
        EXPECT_EQ(raised([] { trovix::get_os_path(static_cast<trovix::os_path_id>(3), true); }),
                  "invalid os path id in trovix::get_os_path");
        // A valid id does reach COM, and the injected RPC_E_CHANGED_MODE surfaces as
        // error_hresult.
        EXPECT_THROW(trovix::get_os_path(trovix::desktop, true), trovix::windows::error_hresult);
        ::com::test_hooks::set_initialize_failure(S_OK);
        // After the throw, no guard is left on this thread.
        EXPECT_EQ(trovix::windows::com::count(), 0u);
    }).join();

    const std::uint32_t guards_before = trovix::windows::com::count();
    // A failing known-folder lookup throws but leaves the guard count where it was.
    win32::test_hooks::set_known_folder_failure(E_FAIL);
    EXPECT_EQ(raised([] { trovix::get_os_path(trovix::documents, true); }),
              "trovix::get_os_path failed");
    EXPECT_EQ(trovix::windows::com::count(), guards_before);
}

TEST_F(KnownFolders, OnAWorkerThreadCOMIsBalanced)
{
    std::thread([&] {
        // Documents resolves under HOME as "/Documents" followed by a backslash.
        EXPECT_EQ(trovix::get_os_path(trovix::documents, true),
                  path_t(folder.path().u16string()) + path_t(u"/Documents\\"));
        EXPECT_EQ(trovix::windows::com::count(), 0u);
        // The apartment count returns to zero, so the COM initialization on the worker thread was
        // matched by its release.
        EXPECT_EQ(::com::current_apartment().count, 0u);
    }).join();
}
