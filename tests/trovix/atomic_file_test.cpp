#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "trovix/atomic_batch.h"
#include "trovix/atomic_file.h"
#include "trovix/stale_temporaries.h"
#include "trovix/temporary_name.h"
#include "trovix/text_file.h"
#include "win32/native_path.h"

using trovix::_intern::atomic_file_fault;

namespace {

std::size_t entries(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

mode_t mode_of(const std::filesystem::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(AtomicFile, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary)
{
    lumivant_test::scratch_folder folder;
    for (const auto fault :
         {atomic_file_fault::open, atomic_file_fault::disk_full, atomic_file_fault::rename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        lumivant_test::put_file(folder.path() / "c.txt", "old");
        trovix::_intern::inject_atomic_file_fault(fault);
        EXPECT_FALSE(trovix::write_text_file("new text", folder / "c.txt", 1, false));
        EXPECT_EQ(lumivant_test::file_content(folder.path() / "c.txt"), "old");
        EXPECT_EQ(entries(folder.path()), 1u);
    }
    // The fault is used up: the next write works.
    EXPECT_TRUE(trovix::write_text_file("new", folder / "c.txt", 0, false));
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "c.txt"), "new");
}

TEST(AtomicFile, UncommittedFileIsDiscarded)
{
    lumivant_test::scratch_folder folder;
    lumivant_test::put_file(folder.path() / "c.txt", "old");
    {
        trovix::atomic_file file(folder / "c.txt");
        ASSERT_TRUE(file.is_open());
        std::fputs("half", file.file());
    }
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "c.txt"), "old");
    EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(AtomicFile, KeepsPermissionBits)
{
    lumivant_test::scratch_folder folder;
    lumivant_test::put_file(folder.path() / "p.txt", "old");
    ::chmod((folder.path() / "p.txt").c_str(), 0640);
    ASSERT_TRUE(trovix::write_text_file("new", folder / "p.txt", 0, false));
    EXPECT_EQ(mode_of(folder.path() / "p.txt"), 0640u);

    // A new file gets the usual mode under the umask, not a private temporary's 0600.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(trovix::write_text_file("x", folder / "fresh.txt", 0, false));
    ::umask(mask);
    EXPECT_EQ(mode_of(folder.path() / "fresh.txt"), 0644u);
}

TEST(AtomicFile, WritesThroughSymbolicLinks)
{
    lumivant_test::scratch_folder folder;
    std::filesystem::create_directory(folder.path() / "real");
    lumivant_test::put_file(folder.path() / "real" / "t.txt", "old");
    std::filesystem::create_symlink("real/t.txt", folder.path() / "link.txt");
    std::filesystem::create_symlink("link.txt", folder.path() / "link2.txt");
    ASSERT_TRUE(trovix::write_text_file("new", folder / "link2.txt", 0, false));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link2.txt"));
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "real" / "t.txt"), "new");

    // A dangling link is not followed to create a file elsewhere.
    std::filesystem::create_symlink("real/new.txt", folder.path() / "dangling.txt");
    EXPECT_FALSE(trovix::write_text_file("made", folder / "dangling.txt", 0, false));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "real" / "new.txt"));

    // A loop is refused.
    std::filesystem::create_symlink("loop2", folder.path() / "loop1");
    std::filesystem::create_symlink("loop1", folder.path() / "loop2");
    EXPECT_FALSE(trovix::write_text_file("x", folder / "loop1", 0, false));
}

TEST(AtomicFile, RefusesTargetsThatAreNoRegularFiles)
{
    lumivant_test::scratch_folder folder;
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path() / "dir");
    std::filesystem::create_symlink("/dev/null", folder.path() / "null");
    for (const char* name : {"fifo", "dir", "null"}) {
        SCOPED_TRACE(name);
        trovix::atomic_file file(folder / name);
        EXPECT_FALSE(file.is_open());
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(entries(folder.path()), 3u);
}

TEST(AtomicFile, TargetsWithTheLongestNamesAreWritten)
{
    // The temporary's name must fit the file system's limit of 255 bytes even when the
    // target's name uses all of it, existing or new.
    lumivant_test::scratch_folder folder;
    std::string umlauts;
    for (int i = 0; i < 125; ++i)
        umlauts += "\xC3\xA4";
    const std::string names[] = {std::string(251, 'a') + ".txt", "x" + umlauts + ".txt"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(name.size(), 255u);
        const std::filesystem::path target = folder.path() / name;
        EXPECT_TRUE(trovix::write_text_file("new", target.u16string(), 0, false));
        EXPECT_EQ(lumivant_test::file_content(target), "new");
        EXPECT_TRUE(trovix::write_text_file("again", target.u16string(), 0, false));
        EXPECT_EQ(lumivant_test::file_content(target), "again");
    }
    EXPECT_EQ(entries(folder.path()), std::size(names));
}

// A save cut short leaves its temporary beside the target. Its name keeps a part of the
// target's name whatever bytes that holds (bytes that are not UTF-8 are cut one by one,
// characters whole), and the clean-up at the next opening takes it for one of its own.
TEST(AtomicFile, EveryTemporaryACrashLeavesIsCleanedUp)
{
    std::string umlauts = "x";
    for (int i = 0; i < 125; ++i)
        umlauts += "\xC3\xA4";
    struct name_case {
        std::string target;
        std::string kept; // the start of the temporary's name after the '.'
    };
    const name_case cases[] = {
        {std::string(251, '\x80') + ".txt", std::string(237, '\x80')},
        {std::string(251, '\xFC') + ".txt", std::string(237, '\xFC')},
        {umlauts + ".txt", umlauts.substr(0, 237)},
        {std::string(236, 'a') + "\xE2\x82\xAC" + std::string(12, 'b') + ".txt",
         std::string(236, 'a')},
        {std::string(236, 'a') + "\xE2\x82" + std::string(13, 'b') + ".txt",
         std::string(236, 'a') + "\xE2"},
        {"M\xFCller.txt", "M\xFCller.txt"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.target.size());
        lumivant_test::scratch_folder folder;
        trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::crash);
        const std::string target = (folder.path() / c.target).string();
        EXPECT_FALSE(trovix::write_text_file("new", win32::from_native_name(target), 0, false));
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            left.push_back(entry.path().filename().string());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_LE(left[0].size(), 255u);
        EXPECT_EQ(left[0].substr(1, c.kept.size() + 1), c.kept + ".");
        EXPECT_TRUE(trovix::is_temporary_name(left[0]));
        trovix::remove_stale_temporaries(trovix::path_t(folder.path().u16string()));
        EXPECT_EQ(entries(folder.path()), 0u);
    }
}

TEST(AtomicFile, RefusesReadOnlyFilesAndDanglingLinksAlsoForRoot)
{
    // Read-only is told by the permission bits, so root (for whom every file is writable)
    // keeps such files too. A link to nothing must not create the file it names.
    lumivant_test::scratch_folder folder;
    const auto root = folder.path();
    std::filesystem::create_directory(root / "elsewhere");
    const std::string absolute = (root / "elsewhere" / "absolute.txt").string();
    struct refused_case {
        const char* name;
        mode_t mode;      // of the file, or of the file the link leads to
        std::string link; // empty for a plain file
        bool link_to_file;
    };
    const refused_case cases[] = {
        {"r--r--r--", 0444, "", false},
        {"r--------", 0400, "", false},
        {"---------", 0000, "", false},
        {"r-xr-xr-x", 0555, "", false},
        {"link to read-only", 0444, "read-only.real", true},
        {"dangling", 0, "elsewhere/made.txt", false},
        {"dangling absolute", 0, absolute, false},
        {"chain to nothing", 0, "dangling", false},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = root / c.name;
        const std::filesystem::path file = c.link_to_file ? root / c.link : path;
        if (c.link.empty() || c.link_to_file) {
            lumivant_test::put_file(file, "old");
            ::chmod(file.c_str(), c.mode);
        }
        if (!c.link.empty())
            std::filesystem::create_symlink(c.link, path);
    }
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    trovix::atomic_batch batch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string target = folder / c.name;
        EXPECT_FALSE(trovix::write_text_file("new", target, 0, false));
        EXPECT_FALSE(trovix::atomic_file(target).is_open());
        EXPECT_FALSE(batch.stage_text(target, "new", 1, false));
    }
    EXPECT_EQ(batch.size(), 0u);
    EXPECT_EQ(listing(), before);
    for (const auto& c : cases) {
        const auto path = root / c.name;
        if (std::filesystem::exists(path)) {
            EXPECT_EQ(lumivant_test::file_content(path), "old") << c.name;
        }
    }

    // A write bit of any class is enough: the file is the user's to change.
    lumivant_test::put_file(root / "writable", "old");
    ::chmod((root / "writable").c_str(), 0204);
    EXPECT_TRUE(trovix::write_text_file("new", folder / "writable", 0, false));
    EXPECT_EQ(mode_of(root / "writable"), 0204u);
}
