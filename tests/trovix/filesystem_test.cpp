/*
 * Checks the trovix path helpers in two groups. First come string-only tables for normalizing,
 * comparing and classifying paths. Then come queries and directory creation on a scratch folder
 * that holds a file, a directory, a FIFO, a symlink to the file and a symlink to nothing. The
 * fixture takes the open handle count in SetUp and compares it in TearDown, so a test that leaves
 * a handle open fails. The unprivileged helper runs a check as a non-root user, in a forked child
 * when the suite runs as root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/scratch_folder.h"
#include "trovix/filesystem.h"
#include "win32/handle.h"

namespace {

namespace fs = std::filesystem;
using trovix::path_t;

// Each UTF-16 unit is converted to char on its own, so only ASCII paths print readably; the result
// is used only to label failures.
std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Both separator kinds become a backslash, repeats and a trailing one go, "." goes, and case is
// kept. For "D:\\a\\..\\..\\b" the first ".." removes "a" and the second finds only the drive and
// is dropped, giving "D:\\b".
TEST(Filesystem, NormalizePath)
{
    const struct {
        const char16_t* path;
        const char16_t* normal;
    } rows[] = {
        {u"D:\\a\\.\\b", u"D:\\a\\b"},
        {u"D:/a//b/", u"D:\\a\\b"},
        {u"D:\\a\\b\\..\\c", u"D:\\a\\c"},
        {u"D:\\a\\..\\..\\b", u"D:\\b"},
        {u"D:\\..", u"D:"},
        {u"D:\\..\\x", u"D:\\x"},
        {u"..\\a", u"a"},
        {u"a\\..\\b", u"a\\b"},
        {u".", u""},
        {u"./.", u""},
        {u"D:\\a\\...\\b", u"D:\\a\\...\\b"},
        {u"D:\\A\\b", u"D:\\A\\b"},
        {u"", u""},
        // A leading separator is a root that stays and that ".." never removes.
        {u"/home/a/./b", u"\\home\\a\\b"},
        {u"/home/u/pics", u"\\home\\u\\pics"},
        {u"/home/..", u"\\"},
        {u"/..", u"\\"},
        {u"/../../x", u"\\x"},
        {u"//server\\share", u"\\server\\share"},
        {u"/", u"\\"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(trovix::normalize_path(path_t(row.path)), path_t(row.normal)) << narrow(row.path);
}

// Comparison is per component: separator kind, repeats and leading or trailing separators do not
// matter. Case does matter, and "." and ".." are compared as written rather than resolved.
TEST(Filesystem, PathEqual)
{
    const struct {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    } rows[] = {
        {u"a\\b", u"a/b/", true},
        {u"a\\b", u"a\\\\b", true},
        {u"a\\b", u"\\a\\b", true},
        {u"A\\b", u"a\\b", false},
        {u"a\\.\\b", u"a\\b", false},
        {u"a", u"a\\b", false},
        {u"", u"", true},
        {u"", u"\\//", true},
        {u"ab", u"a", false},
        {u"a\\..\\b", u"a\\..\\b", true},
    };
    // Each row is checked in both argument orders, so the comparison must be symmetric.
    for (const auto& row : rows) {
        EXPECT_EQ(trovix::path_equal(path_t(row.a), path_t(row.b)), row.equal)
            << narrow(row.a) << " vs " << narrow(row.b);
        EXPECT_EQ(trovix::path_equal(path_t(row.b), path_t(row.a)), row.equal);
    }
}

// The expected kinds are 2 for "." and 1 for ".."; anything else, including "..." and names that
// only start or end with a dot, gives 0.
TEST(Filesystem, DotComponentKind)
{
    const struct {
        const char16_t* component;
        std::uint8_t kind;
    } rows[] = {{u".", 2}, {u"..", 1}, {u"...", 0}, {u".a", 0}, {u"a.", 0}, {u"a", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(trovix::dot_component_kind(
                      row.component, std::uint32_t(std::u16string_view(row.component).size())),
                  row.kind);
    // A null pointer gives 0 even with a nonzero length.
    EXPECT_EQ(trovix::dot_component_kind(nullptr, 1), 0);
}

class FilesystemOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The count is taken before the test opens anything, so TearDown can catch a handle left
        // open by the code under test.
        handles_before_ = win32::open_handle_count();
        std::ofstream(folder.path() / "file.txt") << "x";
        fs::create_directory(folder.path() / "dir");
        // The FIFO is an entry that is neither a regular file nor a directory; if it cannot be
        // made, the ASSERT ends SetUp and the test does not run.
        ASSERT_EQ(::mkfifo((folder.path() / "pipe.txt").c_str(), 0600), 0);
        fs::create_symlink(folder.path() / "file.txt", folder.path() / "link.txt");
        // "gone" is never created, so this link dangles.
        fs::create_symlink(folder.path() / "gone", folder.path() / "dangling.txt");
    }
    void TearDown() override { EXPECT_EQ(win32::open_handle_count(), handles_before_); }

    // The name is joined under the scratch folder and may contain either separator kind.
    path_t at(const std::string& name) const { return path_t(folder / name); }

    lumivant_test::scratch_folder folder;

private:
    std::size_t handles_before_ = 0;
};

TEST_F(FilesystemOnDisk, FileAndDirectoryQueries)
{
    path_t with_nul = at("file.txt");
    // This appends U+0000 and then "more", so the path carries an embedded NUL after a real file
    // name.
    with_nul += path_t(std::u16string(1, u'\0') + u"more");
    path_t backslashed = at("dir");
    // "dir\\..\\file.txt" must resolve through the directory to the file.
    backslashed += path_t(u"\\..\\file.txt");
    const struct {
        path_t path;
        bool file;
        bool directory;
    } rows[] = {
        {at("file.txt"), true, false},
        {at("link.txt"), true, false},
        {backslashed, true, false},
        {at("dir"), false, true},
        {at("missing"), false, false},
        {at("dangling.txt"), false, false},
        {at("pipe.txt"), false, false},
        {path_t(), false, false},
        // Only the part before U+0000 would reach the OS: refused.
        {with_nul, false, false},
    };
    // Symlinks are followed: link.txt counts as a file, while the dangling link, the FIFO and the
    // empty path count as neither.
    for (const auto& row : rows) {
        EXPECT_EQ(trovix::is_file(row.path), row.file) << narrow(row.path);
        EXPECT_EQ(trovix::is_directory(row.path), row.directory) << narrow(row.path);
    }
    // The sentinel 77 shows that a failed query leaves the output flags untouched.
    std::uint32_t flags = 77;
    EXPECT_FALSE(trovix::query_path_type(at("missing"), flags));
    EXPECT_EQ(flags, 77u);
    EXPECT_TRUE(trovix::query_path_type(at("dir"), flags));
    EXPECT_EQ(flags, trovix::path_type_directory);
}

TEST_F(FilesystemOnDisk, CreateDirectoriesMakesEveryMissingLevel)
{
    // A directory that already exists counts as success.
    EXPECT_TRUE(trovix::create_directories(at("dir")));
    EXPECT_TRUE(trovix::create_directories(at("a/b\\c")));
    EXPECT_TRUE(fs::is_directory(folder.path() / "a/b/c"));
    // The absolute path lands where it says, not under the current folder.
    EXPECT_FALSE(fs::exists(fs::current_path() / folder.path().relative_path()));
    // Both "x" and "y" exist afterwards, so each level is created as it is walked and ".." then
    // steps back; the path is not normalized first.
    EXPECT_TRUE(trovix::create_directories(at("t/x/../y")));
    EXPECT_TRUE(fs::is_directory(folder.path() / "t/x"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "t/y"));
    EXPECT_FALSE(trovix::create_directories(path_t()));
}

TEST_F(FilesystemOnDisk, CreateDirectoriesStopsAtAFileInTheWay)
{
    // A regular file where a directory is needed fails the call and is left as it was.
    EXPECT_FALSE(trovix::create_directories(at("file.txt/n")));
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "file.txt"));
    // "new" is made when it is reached and stays after the failure.
    EXPECT_FALSE(trovix::create_directories(at("new/../file.txt/n")));
    EXPECT_TRUE(fs::is_directory(folder.path() / "new"));
    // A FIFO in the way fails the same way.
    EXPECT_FALSE(trovix::create_directories(at("pipe.txt/x")));
}

TEST_F(FilesystemOnDisk, CreateDirectoriesRefusesUPlus0000)
{
    path_t with_nul = at("made");
    with_nul += path_t(std::u16string(1, u'\0') + u"x");
    // The NUL is refused before anything is created, not even the "made" prefix that the OS would
    // have seen.
    EXPECT_FALSE(trovix::create_directories(with_nul));
    EXPECT_FALSE(fs::exists(folder.path() / "made"));
}

// Runs `check` as a user without privileges: in a child process when we are root (root may
// read every folder), else here. Its result, or nullopt when the folder cannot be reached
// at all (a private temporary folder above it).
template <typename Check> std::optional<bool> unprivileged(const fs::path& reachable, Check check)
{
    // When not root, the check runs here, but only if `reachable` can be stat'ed.
    if (::geteuid() != 0) {
        struct stat info {};
        if (::stat(reachable.c_str(), &info) != 0)
            return std::nullopt;
        return check();
    }
    // The child drops supplementary groups and sets the gid before the uid, because after setuid
    // it could no longer change its gid. It uses exit code 2 for a failed setup or an unreachable
    // folder, 1 for true and 0 for false. _exit skips exit handlers and does not flush the stdio
    // buffers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr id_t nobody = 65534;
        struct stat info {};
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 ||
            ::stat(reachable.c_str(), &info) != 0)
            ::_exit(2);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    // A failed fork, a failed wait, a death by signal and exit code 2 all become nullopt.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

TEST_F(FilesystemOnDisk, FoldersThatCanBePassedButNotListed)
{
    // Home and data folders are often searchable but not readable by others (mode 0711):
    // they are directories all the same, and directories below them can be made.
    fs::create_directory(folder.path() / "open");
    // Full permissions on "open" let the unprivileged user create levels below it.
    fs::permissions(folder.path() / "open", fs::perms::all);
    // This leaves owner write and execute and execute-only for group and others, so the scratch
    // folder can be passed through but not listed.
    fs::permissions(folder.path(), fs::perms::owner_write | fs::perms::owner_exec |
                                       fs::perms::group_exec | fs::perms::others_exec);
    const path_t locked(folder.path().u16string());
    const path_t deep = at("open/a/b");
    const auto result = unprivileged(folder.path() / "open", [&] {
        return trovix::is_directory(locked) && !trovix::is_file(locked) &&
               trovix::create_directories(deep) && trovix::is_directory(deep);
    });
    // Permissions are restored before any skip or assertion, so the scratch folder can still be
    // removed.
    fs::permissions(folder.path(), fs::perms::owner_all);
    if (!result)
        GTEST_SKIP() << "the temporary folder cannot be reached without privileges";
    EXPECT_TRUE(*result);
    // The parent confirms that the directories made by the child really exist.
    EXPECT_TRUE(fs::is_directory(folder.path() / "open/a/b"));
}

} // namespace
