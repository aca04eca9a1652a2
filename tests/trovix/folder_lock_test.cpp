// The folder lock a replacement holds while its temporary exists: when it is held, how
// many descriptors it takes, and that a folder held by someone else delays a save only
// briefly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "trovix/atomic_batch.h"
#include "trovix/atomic_file.h"
#include "trovix/descriptor.h"

using trovix::_intern::atomic_file_fault;
namespace fs = std::filesystem;

namespace {

trovix::descriptor open_folder(const fs::path& folder)
{
    return trovix::descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Whether a writer holds `folder`: a clean-up could not have it alone.
bool held_by_a_writer(const fs::path& folder)
{
    const trovix::descriptor fd = open_folder(folder);
    return fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
}

std::size_t open_descriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

TEST(FolderLock, IsHeldFromTheTemporarysCreationUntilItIsGone)
{
    struct end_case {
        const char* name;
        atomic_file_fault fault;
        bool commit;
        std::string content; // of the target afterwards
    };
    const end_case cases[] = {
        {"renamed", atomic_file_fault::none, true, "new"},
        {"dropped", atomic_file_fault::none, false, "old"},
        {"rename failed", atomic_file_fault::rename, true, "old"},
        {"sync failed", atomic_file_fault::sync, true, "old"},
        {"cut short", atomic_file_fault::crash, true, "old"},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.name);
        lumivant_test::scratch_folder folder;
        lumivant_test::put_file(folder.path() / "a.txt", "old");
        EXPECT_FALSE(held_by_a_writer(folder.path()));
        {
            trovix::_intern::inject_atomic_file_fault(c.fault);
            trovix::atomic_file file(folder / "a.txt");
            ASSERT_TRUE(file.is_open());
            EXPECT_TRUE(held_by_a_writer(folder.path()));
            std::fputs("new", file.file());
            if (c.commit) {
                file.commit();
                EXPECT_FALSE(held_by_a_writer(folder.path()));
            }
        }
        EXPECT_FALSE(held_by_a_writer(folder.path()));
        EXPECT_EQ(lumivant_test::file_content(folder.path() / "a.txt"), c.content);
    }
}

TEST(FolderLock, EachFolderIsHeldThroughOneDescriptorWhateverTheTemporariesInIt)
{
    lumivant_test::scratch_folder root;
    const fs::path folders[] = {root.path() / "one", root.path() / "two"};
    for (const fs::path& folder : folders)
        fs::create_directory(folder);
    const std::size_t before = open_descriptors();
    trovix::atomic_batch batch;
    for (int i = 0; i < 2000; ++i) {
        const fs::path target = folders[i % 2] / (std::to_string(i) + ".txt");
        ASSERT_TRUE(batch.stage_text(target.u16string(), "caption", 0, false)) << i;
    }
    trovix::atomic_file single((folders[0] / "single.txt").u16string());
    ASSERT_TRUE(single.is_open());
    // The open temporary file and one descriptor per folder.
    EXPECT_EQ(open_descriptors(), before + 3);
    for (const fs::path& folder : folders)
        EXPECT_TRUE(held_by_a_writer(folder)) << folder;
    EXPECT_EQ(batch.commit(), std::vector<bool>(2000, true));
    EXPECT_TRUE(held_by_a_writer(folders[0]));
    EXPECT_FALSE(held_by_a_writer(folders[1]));
    EXPECT_TRUE(single.commit());
    EXPECT_EQ(open_descriptors(), before);
}

// A clean-up that was stopped while it held the folder: the save waits for it only a few
// seconds, then writes without the lock.
TEST(FolderLock, AFolderHeldByAStoppedCleanUpDelaysASaveOnlyBriefly)
{
    lumivant_test::scratch_folder folder;
    const trovix::descriptor clean_up = open_folder(folder.path());
    ASSERT_EQ(::flock(clean_up.get(), LOCK_EX | LOCK_NB), 0);
    trovix::atomic_file file(folder / "a.txt");
    ASSERT_TRUE(file.is_open());
    std::fputs("new", file.file());
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "a.txt"), "new");
}

// Without read permission the folder cannot be opened for the lock: the save goes on.
TEST(FolderLock, AFolderThatCannotBeOpenedIsWrittenWithoutTheLock)
{
    lumivant_test::scratch_folder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0300), 0);
    trovix::atomic_file file(folder / "a.txt");
    ASSERT_TRUE(file.is_open());
    std::fputs("new", file.file());
    EXPECT_TRUE(file.commit());
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "a.txt"), "new");
}
