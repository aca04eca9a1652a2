// Known folders mapped to the XDG directories, with creation only on request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "common/scratch_folder.h"
#include "win32/shell.h"

namespace {

// Each test gets a scratch folder whose "home" subdirectory becomes HOME. Both XDG_DATA_HOME and
// XDG_CONFIG_HOME are cleared, so the defaults under HOME apply unless a test sets them.
struct KnownFolder : ::testing::Test {
    lumivant_test::scratch_folder folder;
    std::filesystem::path home = folder.path() / "home";

    KnownFolder()
    {
        std::filesystem::create_directory(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // The folder's path, or nothing; checks that a failure leaves no string behind.
    static std::optional<std::string> lookup(REFKNOWNFOLDERID id, DWORD flags, HRESULT& hr)
    {
        // Seeded with a non-null sentinel so the check below can tell that a failing call wrote
        // nullptr, rather than leaving the value untouched.
        PWSTR path = reinterpret_cast<PWSTR>(1);
        hr = SHGetKnownFolderPath(id, flags, nullptr, &path);
        if (hr != S_OK) {
            EXPECT_EQ(path, nullptr);
            return std::nullopt;
        }
        // The UTF-16 result is turned into a native string for comparison, then freed with
        // CoTaskMemFree before returning.
        std::string result = std::filesystem::path(std::u16string(path)).string();
        CoTaskMemFree(path);
        return result;
    }
};

} // namespace

TEST_F(KnownFolder, LocalAppDataIsCreatedOnlyOnRequest)
{
    // The data home is set with trailing slashes; the expected results show they are not part of
    // the returned path.
    const auto data = folder.path() / "data" / "deeper";
    ::setenv("XDG_DATA_HOME", (data.string() + "//").c_str(), 1);
    HRESULT hr = S_OK;

    // KF_FLAG_DEFAULT verifies that the folder exists. Here it does not, so the call fails with
    // the error below and creates nothing.
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, hr), std::nullopt);
    EXPECT_EQ(hr, HRESULT(0x80070002u));
    EXPECT_FALSE(std::filesystem::exists(data));
    // Without verifying: the path alone, nothing looked at or made.
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, hr), data.string());
    EXPECT_FALSE(std::filesystem::exists(data));

    // KF_FLAG_CREATE makes every missing level, including "deeper"; afterwards even the verifying
    // default lookup succeeds.
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_CREATE, hr), data.string());
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, hr), data.string());
}

TEST_F(KnownFolder, DefaultsUnderHome)
{
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    // A relative XDG_DATA_HOME is ignored, so local app data falls back to .local/share under
    // HOME; Profile is HOME itself.
    HRESULT hr = S_OK;
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_CREATE, hr), (home / ".local/share").string());
    EXPECT_EQ(lookup(FOLDERID_Documents, KF_FLAG_CREATE, hr), (home / "Documents").string());
    EXPECT_EQ(lookup(FOLDERID_Desktop, KF_FLAG_CREATE, hr), (home / "Desktop").string());
    EXPECT_EQ(lookup(FOLDERID_Profile, KF_FLAG_DEFAULT, hr), home.string());
}

TEST_F(KnownFolder, UserDirectoriesFromTheXdgConfiguration)
{
    const auto config = folder.path() / "config";
    std::filesystem::create_directory(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The name holds a space and double quotes, which the configuration line escapes with
    // backslashes; the expected path has them unescaped.
    const auto desktop = folder.path() / "Schreib \"tisch\"";
    // The file holds a comment line, leading spaces and a key that only begins with
    // XDG_DESKTOP_DIR. The expectations show that only exact keys count and that $HOME is
    // expanded.
    std::ofstream(config / "user-dirs.dirs")
        << "# written by the desktop\n"
        << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        << "  XDG_DESKTOP_DIR=\"" << folder.path().string() << "/Schreib \\\"tisch\\\"\"\n"
        << "XDG_DESKTOP_DIR_BROKEN=\"/elsewhere\"\n";
    HRESULT hr = S_OK;
    EXPECT_EQ(lookup(FOLDERID_Documents, KF_FLAG_CREATE, hr), (home / "Dokumente").string());
    EXPECT_EQ(lookup(FOLDERID_Desktop, KF_FLAG_CREATE, hr), desktop.string());
    EXPECT_TRUE(std::filesystem::is_directory(desktop));
}

TEST_F(KnownFolder, Failures)
{
    HRESULT hr = S_OK;
    // A folder id the layer does not know is refused as an invalid argument, and so is a null
    // output pointer.
    const KNOWNFOLDERID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(lookup(unknown, KF_FLAG_CREATE, hr), std::nullopt);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, nullptr), E_INVALIDARG);

    // A file where a level should be.
    std::ofstream(folder.path() / "file") << "x";
    ::setenv("XDG_DATA_HOME", (folder.path() / "file" / "data").c_str(), 1);
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_CREATE, hr), std::nullopt);
    EXPECT_EQ(hr, HRESULT(0x80070003u));

    // A name the library would split at its backslash.
    ::setenv("XDG_DATA_HOME", (folder.path() / "back\\slash").c_str(), 1);
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_CREATE, hr), std::nullopt);
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "back\\slash"));

    ::unsetenv("XDG_DATA_HOME");
    // The hook makes the lookup fail with the given result. Setting it back to S_OK restores
    // normal lookups for later tests.
    win32::test_hooks::set_known_folder_failure(E_FAIL);
    EXPECT_EQ(lookup(FOLDERID_LocalAppData, KF_FLAG_CREATE, hr), std::nullopt);
    EXPECT_EQ(hr, E_FAIL);
    win32::test_hooks::set_known_folder_failure(S_OK);
    EXPECT_NE(lookup(FOLDERID_LocalAppData, KF_FLAG_CREATE, hr), std::nullopt);
}
