/*
 * Exercises trovix::atomic_batch, which stages text replacements with stage_text and applies them
 * together with commit. Staging writes a hidden temporary (a name starting with '.') beside each
 * target. Commit returns one bool per staged entry and empties the batch, and destroying an
 * uncommitted batch removes its temporaries. The tests compare against single writes by
 * write_text_file, inject faults through trovix::_intern, and check refused targets, permission
 * bits and symbolic links. A forked writer killed at random times must leave every file holding
 * either its old content or its new content in full.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/file_content.h"
#include "common/folder_names.h"
#include "common/scratch_folder.h"
#include "trovix/atomic_batch.h"
#include "trovix/atomic_file.h"
#include "trovix/stale_temporaries.h"
#include "trovix/text_file.h"

using trovix::_intern::atomic_file_fault;
namespace fs = std::filesystem;
using lumivant_test::names_in;

namespace {

std::size_t hidden_entries(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& name : names_in(folder))
        count += name.front() == '.' ? 1 : 0;
    return count;
}

mode_t mode_of(const fs::path& path)
{
    // info starts zeroed and the result of stat is ignored, so a path that cannot be read gives 0.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(AtomicBatch, WritesTheBytesOfASingleReplacement)
{
    // Every entry of one batch must hold exactly what write_text_file gives the same text.
    lumivant_test::scratch_folder folder;
    struct text_case {
        std::string text;
        int encoding;
        bool bom;
    };
    // A lone 0xFF byte is not valid UTF-8. Whether stage_text accepts it or refuses it, it must
    // decide exactly as write_text_file does.
    const std::string invalid_utf8 = "a\xFF";
    const text_case cases[] = {
        {"abc", 0, false},
        {"abc", 0, true},
        {"abc", 1, false},
        {"abc", 2, true},
        {"abc", 7, true},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80 \xC3\xA4\r\n", 1, false},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80 \xC3\xA4\r\n", 2, false},
        {"", 0, false},
        {"", 0, true},
        {"", 1, false},
        {"", 2, false},
        {std::string(100000, 'x'), 1, false},
        {invalid_utf8, 1, false},
        {invalid_utf8, 2, false},
    };
    trovix::atomic_batch batch;
    std::vector<bool> staged;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string index = std::to_string(i);
        // Both targets start with the same old content, so every case replaces an existing file
        // rather than creating one.
        lumivant_test::put_file(folder.path() / ("batch" + index), "old content");
        lumivant_test::put_file(folder.path() / ("single" + index), "old content");
        const bool single =
            trovix::write_text_file(c.text, folder / ("single" + index), c.encoding, c.bom);
        // A refused entry returns false and is not counted by size(), so staged keeps the flags
        // needed to know the commit result's length.
        staged.push_back(batch.stage_text(folder / ("batch" + index), c.text, c.encoding, c.bom));
        EXPECT_EQ(staged.back(), single) << i;
    }
    // Nothing is replaced before the commit.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lumivant_test::file_content(folder.path() / ("batch" + std::to_string(i))),
                  "old content");
    const auto staged_count =
        static_cast<std::size_t>(std::count(staged.begin(), staged.end(), true));
    EXPECT_EQ(batch.size(), staged_count);
    // Every entry staged here is expected to succeed, so commit must return one true per staged
    // entry.
    EXPECT_EQ(batch.commit(), std::vector<bool>(staged_count, true));
    EXPECT_EQ(batch.size(), 0u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string index = std::to_string(i);
        EXPECT_EQ(lumivant_test::file_content(folder.path() / ("batch" + index)),
                  lumivant_test::file_content(folder.path() / ("single" + index)))
            << i;
    }
    // Case 2, "abc" with encoding 1 and no bom flag, must come out as these eight bytes.
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "batch2"), std::string("\xFF\xFE"
                                                                                 "a\0b\0c\0",
                                                                                 8));
    EXPECT_EQ(hidden_entries(folder.path()), 0u);
}

TEST(AtomicBatch, UncommittedEntriesLeaveNoTrace)
{
    lumivant_test::scratch_folder folder;
    lumivant_test::put_file(folder.path() / "a.txt", "old");
    {
        trovix::atomic_batch batch;
        // b.txt does not exist yet, but it still gets a temporary, which is why two hidden entries
        // appear.
        ASSERT_TRUE(batch.stage_text(folder / "a.txt", "new", 0, false));
        ASSERT_TRUE(batch.stage_text(folder / "b.txt", "new", 0, false));
        EXPECT_EQ(hidden_entries(folder.path()), 2u);
    }
    // Leaving the block destroys the batch without a commit, which must delete both temporaries,
    // create no b.txt and leave a.txt untouched.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "a.txt"), "old");
}

TEST(AtomicBatch, FailedEntriesKeepTheirTargetsAndTheOthersAreWritten)
{
    // Each fault hits the entry staged right after it is injected. A failing sync stands
    // for a file system sync that fails: every entry then falls back to a sync of its own.
    lumivant_test::scratch_folder folder;
    struct fault_case {
        const char* name;
        atomic_file_fault fault;
        bool staged;
        bool written;
    };
    // open and disk_full make stage_text fail, so those entries are missing from the commit
    // result. rename and sync still stage, but commit reports false and the old content stays.
    // expected is therefore {true, true, false, false, true}.
    const fault_case cases[] = {
        {"ok1", atomic_file_fault::none, true, true},
        {"open", atomic_file_fault::open, false, false},
        {"full", atomic_file_fault::disk_full, false, false},
        {"ok2", atomic_file_fault::none, true, true},
        {"rename", atomic_file_fault::rename, true, false},
        {"sync", atomic_file_fault::sync, true, false},
        {"ok3", atomic_file_fault::none, true, true},
    };
    trovix::atomic_batch batch;
    std::vector<bool> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lumivant_test::put_file(folder.path() / c.name, "old");
        trovix::_intern::inject_atomic_file_fault(c.fault);
        EXPECT_EQ(batch.stage_text(folder / c.name, "new", 0, false), c.staged);
        if (c.staged)
            expected.push_back(c.written);
    }
    EXPECT_EQ(batch.commit(), expected);
    for (const auto& c : cases)
        EXPECT_EQ(lumivant_test::file_content(folder.path() / c.name), c.written ? "new" : "old")
            << c.name;
    EXPECT_EQ(hidden_entries(folder.path()), 0u);
}

TEST(AtomicBatch, RefusedTargetsAreNotStaged)
{
    lumivant_test::scratch_folder folder;
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder.path() / "dir");
    fs::create_symlink("/dev/null", folder.path() / "null");
    trovix::path_t with_zero = folder / "z.txt";
    // Inserts a NUL before ".txt", giving "z\0.txt", a name no file system call can take.
    with_zero.insert(with_zero.size() - 4, 1, u'\0');
    const trovix::path_t refused[] = {folder / "fifo",          folder / "dir", folder / "null",
                                      folder / "missing/x.txt", with_zero,      u""};
    trovix::atomic_batch batch;
    for (const auto& target : refused)
        EXPECT_FALSE(batch.stage_text(target, "x", 0, false));
    EXPECT_EQ(batch.size(), 0u);
    EXPECT_TRUE(batch.commit().empty());
    // None of the six refused targets left a file or temporary behind, so only the three entries
    // made above remain.
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"dir", "fifo", "null"}));
}

TEST(AtomicBatch, KeepsPermissionBitsAndFollowsSymbolicLinks)
{
    lumivant_test::scratch_folder folder;
    fs::create_directory(folder.path() / "real");
    lumivant_test::put_file(folder.path() / "p.txt", "old");
    ::chmod((folder.path() / "p.txt").c_str(), 0640);
    lumivant_test::put_file(folder.path() / "real" / "t.txt", "old");
    fs::create_symlink("real/t.txt", folder.path() / "link.txt");

    // The umask is fixed so that a newly created file's mode is predictable at 0644. It is
    // restored right after the commit so that later tests see the old mask.
    const mode_t mask = ::umask(022);
    trovix::atomic_batch batch;
    EXPECT_TRUE(batch.stage_text(folder / "p.txt", "new", 0, false));
    // Staging through link.txt must replace real/t.txt and keep link.txt a symbolic link, with no
    // temporary left in real/.
    EXPECT_TRUE(batch.stage_text(folder / "link.txt", "through", 0, false));
    EXPECT_TRUE(batch.stage_text(folder / "fresh.txt", "fresh", 0, false));
    EXPECT_EQ(batch.commit(), std::vector<bool>(3, true));
    ::umask(mask);

    EXPECT_EQ(mode_of(folder.path() / "p.txt"), 0640u);
    EXPECT_EQ(mode_of(folder.path() / "fresh.txt"), 0644u);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.txt"));
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "real" / "t.txt"), "through");
    EXPECT_EQ(hidden_entries(folder.path() / "real"), 0u);
}

TEST(AtomicBatch, TheLaterOfTwoEntriesForOneTargetWins)
{
    lumivant_test::scratch_folder folder;
    trovix::atomic_batch batch;
    EXPECT_TRUE(batch.stage_text(folder / "a.txt", "first", 0, false));
    // Both entries for one target stage and commit as true. Since they are applied in staging
    // order, "second" ends up in the file.
    EXPECT_TRUE(batch.stage_text(folder / "a.txt", "second", 0, false));
    EXPECT_EQ(batch.commit(), std::vector<bool>(2, true));
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "a.txt"), "second");
}

TEST(AtomicBatch, ManyEntriesInSeveralFolders)
{
    lumivant_test::scratch_folder folder;
    const std::string folders[] = {"one", "two", "three"};
    for (const auto& name : folders)
        fs::create_directory(folder.path() / name);
    constexpr int count = 3000;
    trovix::atomic_batch batch;
    for (int i = 0; i < count; ++i) {
        const std::string name = folders[i % 3] + "/" + std::to_string(i) + ".txt";
        if (i % 2 == 0)
            lumivant_test::put_file(folder.path() / name, "old");
        // Encodings cycle through 0, 1 and 2, and only even-numbered targets exist beforehand, so
        // one commit mixes new and replaced files in three folders.
        ASSERT_TRUE(batch.stage_text(folder / name, "caption " + std::to_string(i), i % 3, false));
    }
    EXPECT_EQ(batch.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(batch.commit(), std::vector<bool>(count, true));
    for (int i = 0; i < count; ++i) {
        const std::string name = folders[i % 3] + "/" + std::to_string(i) + ".txt";
        // Reading back through text_file decodes each encoding, so a match shows every entry went
        // to its own target.
        trovix::text_file file(folder / name);
        EXPECT_EQ(file.text, "caption " + std::to_string(i)) << name;
    }
    for (const auto& name : folders)
        EXPECT_EQ(names_in(folder.path() / name).size(), static_cast<std::size_t>(count / 3));
}

namespace {

// The content of file `index` in round `round`: its length varies so that a file cut short
// is told apart from a whole one.
std::string round_content(int index, int round)
{
    std::string text = "file " + std::to_string(index) + " round " + std::to_string(round) + "\n";
    // The length runs from 1 to 6000 and never cuts the header. Index 0 in round 0 asks for length
    // 1 but keeps "file 0 round 0\n", which is 15 characters.
    const std::size_t length = static_cast<std::size_t>(1 + (index * 7919 + round * 104729) % 6000);
    while (text.size() < length)
        text += static_cast<char>('a' + (index + round + static_cast<int>(text.size())) % 26);
    return text;
}

// Writes round `round` of every file in a child process, which is killed after `delay` (or
// ends by itself); gives how long it ran.
std::chrono::microseconds save_in_child(const fs::path& root, int files, int round,
                                        std::chrono::microseconds delay)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    // The child leaves with _exit so that it runs none of the gtest or static cleanup it
    // inherited. Exit 2 means a stage failed, and exit 3 means some entry was not written.
    if (child == 0) {
        trovix::atomic_batch batch;
        for (int i = 0; i < files; ++i) {
            const std::string name = std::to_string(i) + ".txt";
            if (!batch.stage_text((root / name).u16string(), round_content(i, round), 0, false))
                ::_exit(2);
        }
        const std::vector<bool> written = batch.commit();
        ::_exit(std::count(written.begin(), written.end(), false) == 0 ? 0 : 3);
    }
    // A failed fork returns a zero duration without waiting.
    if (child < 0)
        return {};
    int status = 0;
    // Polls every 200 µs. Once the delay has passed, SIGKILL stops the child wherever it is, and
    // the second waitpid reaps it.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start >= delay) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        ::usleep(200);
    }
    // A killed child is fine. A child that ended by itself must have written everything.
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

} // namespace

TEST(AtomicBatch, AKilledSaveLeavesEveryFileOldOrNewAndWhole)
{
    lumivant_test::scratch_folder folder;
    const fs::path root = folder.path();
    constexpr int files = 1000;
    // Round 0 writes every file without interruption and measures how long a save takes.
    const auto full = save_in_child(root, files, 0, std::chrono::minutes(5));
    std::vector<int> round_of(files, 0);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Delays are drawn from 0 to 1.25 times a full save. With a full save of 80000 µs, that is 0
    // to 100000 µs, so some rounds finish and others stop partway through the commit.
    std::uniform_int_distribution<long> delay(0, full.count() * 5 / 4);
    int interrupted = 0;
    int half_renamed = 0;
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        save_in_child(root, files, round, std::chrono::microseconds(delay(random)));
        int written = 0;
        for (int i = 0; i < files; ++i) {
            const std::string content =
                lumivant_test::file_content(root / (std::to_string(i) + ".txt"));
            if (content == round_content(i, round)) {
                round_of[i] = round;
                ++written;
            } else {
                // A file that does not hold this round's content must still hold, in full, the
                // content of the last round that reached it. A torn file stops the test here.
                ASSERT_EQ(content, round_content(i, round_of[i])) << i;
            }
        }
        interrupted += written != files ? 1 : 0;
        half_renamed += written != 0 && written != files ? 1 : 0;
        // Clears the temporaries a killed child left behind, after which exactly one name per file
        // must remain.
        trovix::remove_stale_temporaries(root.u16string());
        ASSERT_EQ(names_in(root).size(), static_cast<std::size_t>(files));
    }
    // These counts are only recorded, not asserted, since random timing may interrupt no round at
    // all.
    RecordProperty("interrupted_rounds", interrupted);
    RecordProperty("half_renamed_rounds", half_renamed);
}
