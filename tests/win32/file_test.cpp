/*
 * Exercises the program's Win32 file calls against real entries in a scratch folder: opening files
 * and directories with CreateFileW, describing them with GetFileInformationByHandle, creating
 * directories and deleting files. Before each test the fixture builds a five-byte file, a
 * subdirectory, a FIFO, a symlink to the file and a dangling symlink. After each test it compares
 * the library's open-handle count with the count taken before, so every test must close each
 * handle it opens. Paths reach the calls as UTF-16 from folder / name, while setup works on native
 * paths through std::filesystem.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "common/scratch_folder.h"
#include "win32/file.h"
#include "win32/find.h"
#include "win32/handle.h"

namespace {

namespace fs = std::filesystem;

// Opens read-only and shares read, write and delete. The default flag is what lets a directory
// open; the "sub" row in RefusesWhatCannotBeOpened shows that with flags 0 it fails.
HANDLE open_for_query(const std::u16string& path, DWORD flags = FILE_FLAG_BACKUP_SEMANTICS)
{
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counted before anything else is made, so any handle left open afterwards shows up in
        // TearDown.
        handles_before_ = win32::open_handle_count();
        std::ofstream(folder.path() / "a.txt") << "hello";
        fs::create_directory(folder.path() / "sub");
        ASSERT_EQ(::mkfifo((folder.path() / "pipe.png").c_str(), 0600), 0);
        fs::create_symlink(folder.path() / "a.txt", folder.path() / "link.txt");
        // The target "gone" is never created.
        fs::create_symlink(folder.path() / "gone", folder.path() / "dangling.txt");
    }
    void TearDown() override { EXPECT_EQ(win32::open_handle_count(), handles_before_); }

    lumivant_test::scratch_folder folder;

private:
    std::size_t handles_before_ = 0;
};

TEST_F(FileTest, OpensFilesAndDirectoriesAndDescribesThem)
{
    // The link.txt row expects its target's attributes and five bytes, so opening a symlink
    // follows it to the file.
    const struct {
        std::u16string path;
        DWORD attributes;
        DWORD size;
    } rows[] = {
        {folder / "a.txt", FILE_ATTRIBUTE_NORMAL, 5},
        {folder / "link.txt", FILE_ATTRIBUTE_NORMAL, 5},
        {folder / "sub", FILE_ATTRIBUTE_DIRECTORY, 0},
    };
    for (const auto& row : rows) {
        HANDLE const file = open_for_query(row.path);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info{};
        ASSERT_TRUE(GetFileInformationByHandle(file, &info));
        EXPECT_EQ(info.dwFileAttributes, row.attributes);
        // Size is compared only for files; the directory row's 0 is never checked.
        if (row.attributes == FILE_ATTRIBUTE_NORMAL) {
            EXPECT_EQ(info.nFileSizeLow, row.size);
        }
        EXPECT_GE(info.nNumberOfLinks, 1u);
        EXPECT_TRUE(CloseHandle(file));
    }
}

TEST_F(FileTest, BackslashesSeparateLikeSlashes)
{
    std::u16string path = folder / "sub";
    // sub\..\a.txt must resolve to a.txt, so backslashes split the path and ".." steps back out of
    // sub.
    path += u"\\..\\a.txt";
    HANDLE const file = open_for_query(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileTest, RefusesWhatCannotBeOpened)
{
    const struct {
        std::u16string path;
        DWORD flags;
        DWORD error;
    } rows[] = {
        {folder / "missing", FILE_FLAG_BACKUP_SEMANTICS, ERROR_FILE_NOT_FOUND},
        {folder / "dangling.txt", FILE_FLAG_BACKUP_SEMANTICS, ERROR_FILE_NOT_FOUND},
        // A FIFO must neither block nor open.
        {folder / "pipe.png", FILE_FLAG_BACKUP_SEMANTICS, ERROR_ACCESS_DENIED},
        {folder / "sub", 0, ERROR_ACCESS_DENIED},
        {u"", FILE_FLAG_BACKUP_SEMANTICS, ERROR_PATH_NOT_FOUND},
        {folder / "a" + std::u16string(1, char16_t(0xD800)), FILE_FLAG_BACKUP_SEMANTICS,
         ERROR_INVALID_NAME},
    };
    // Each row must fail and leave its own error code. The name with a lone high surrogate
    // (0xD800) gives ERROR_INVALID_NAME, and the empty path gives ERROR_PATH_NOT_FOUND.
    for (const auto& row : rows) {
        EXPECT_EQ(CreateFileW(row.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, row.flags, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }
    // Asking for write access with no sharing on an existing file must fail with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(CreateFileW((folder / "a.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A null path must fail; its error code is not checked.
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, InformationNeedsAFileHandle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_FALSE(GetFileInformationByHandle(nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    WIN32_FIND_DATAW data{};
    const std::u16string pattern = folder / "*";
    HANDLE const search = FindFirstFileW(pattern.c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // A search handle is refused as well. It is then closed with FindClose so the handle count
    // balances at TearDown.
    EXPECT_FALSE(GetFileInformationByHandle(search, &info));
    EXPECT_TRUE(FindClose(search));
}

TEST_F(FileTest, CreateDirectory)
{
    const std::u16string fresh = folder / "fresh";
    EXPECT_TRUE(CreateDirectoryW(fresh.c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(folder.path() / "fresh"));
    EXPECT_FALSE(CreateDirectoryW(fresh.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // "no/such" has a missing parent, and no parent is created along the way.
    EXPECT_FALSE(CreateDirectoryW((folder / "no/such").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The empty path must fail; its error code is not checked.
    EXPECT_FALSE(CreateDirectoryW(u"", nullptr));
}

TEST_F(FileTest, DeleteFile)
{
    EXPECT_TRUE(DeleteFileW((folder / "link.txt").c_str()));
    // symlink_status looks at the link itself, so this checks that the link is gone, not whether
    // its target still resolves.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() / "link.txt")));
    EXPECT_TRUE(fs::exists(folder.path() / "a.txt")); // the link went, not its target
    EXPECT_TRUE(DeleteFileW((folder / "a.txt").c_str()));
    EXPECT_FALSE(fs::exists(folder.path() / "a.txt"));
    // Deleting the file a second time reports it as not found.
    EXPECT_FALSE(DeleteFileW((folder / "a.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW((folder / "sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_directory(folder.path() / "sub"));
}

} // namespace
