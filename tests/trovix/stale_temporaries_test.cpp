// The clean-up of temporaries: what it removes, in the folder and beside the targets of the
// links there, and that it leaves alone the temporaries of a save that is still running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/file_content.h"
#include "common/folder_names.h"
#include "common/scratch_folder.h"
#include "common/signal_pipe.h"
#include "trovix/atomic_batch.h"
#include "trovix/atomic_file.h"
#include "trovix/stale_temporaries.h"
#include "trovix/temporary_name.h"

using trovix::_intern::atomic_file_fault;
namespace fs = std::filesystem;
using lumivant_test::names_in;

namespace {

std::vector<std::string> temporaries_in(const fs::path& folder)
{
    std::vector<std::string> names = names_in(folder);
    std::erase_if(names, [](const std::string& name) { return !trovix::is_temporary_name(name); });
    return names;
}

void clean(const fs::path& folder)
{
    trovix::remove_stale_temporaries(folder.u16string());
}

// Stages `text` for `target` and leaves its temporary behind, as a save killed before the
// rename does.
void save_cut_short(const fs::path& target, const std::string& text)
{
    trovix::atomic_batch batch;
    trovix::_intern::inject_atomic_file_fault(atomic_file_fault::crash);
    ASSERT_TRUE(batch.stage_text(target.u16string(), text, 0, false)) << target;
    ASSERT_EQ(batch.commit(), std::vector<bool>{false});
}

} // namespace

TEST(StaleTemporaries, AreRemovedAndNothingElse)
{
    lumivant_test::scratch_folder folder;
    const fs::path root = folder.path();
    // Real temporaries of an interrupted save...
    lumivant_test::put_file(root / "a.txt", "x");
    save_cut_short(root / "a.txt", "new");
    save_cut_short(root / ".hidden.txt", "new");
    EXPECT_EQ(temporaries_in(root).size(), 2u);
    // ...and look-alikes that are not ours.
    const std::string kept_files[] = {
        "a.txt",
        "a.txt.0123456789ab.tmp",   // not hidden
        ".a.txt.0123456789AB.tmp",  // upper case
        ".a.txt.0123456789a.tmp",   // too short
        ".a.txt.0123456789abc.tmp", // too long
        ".a.txt.0123456789ab.tmp~", // another ending
        ".0123456789ab.tmp",        // no name
        ".a.txt-0123456789ab.tmp",  // no dot before the random part
    };
    for (const auto& name : kept_files)
        lumivant_test::put_file(root / name, "x");
    lumivant_test::put_file(root / "elsewhere.txt", "x");
    fs::create_directory(root / ".d.txt.0123456789ab.tmp");
    fs::create_symlink("elsewhere.txt", root / ".l.txt.0123456789ab.tmp");
    lumivant_test::put_file(root / ".c.txt.0123456789ab.tmp", "left by a crash");
    // Earlier versions cut a long 8-bit name to nothing.
    lumivant_test::put_file(root / "..0123456789ab.tmp", "left by a crash");

    trovix::remove_stale_temporaries(folder / "");
    std::vector<std::string> expected(std::begin(kept_files), std::end(kept_files));
    expected.insert(expected.end(),
                    {"elsewhere.txt", ".d.txt.0123456789ab.tmp", ".l.txt.0123456789ab.tmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(root), expected);
    EXPECT_EQ(lumivant_test::file_content(root / "a.txt"), "x");

    trovix::remove_stale_temporaries(folder / "missing");
    trovix::remove_stale_temporaries(u"");
}

// A caption that is a symbolic link is written beside its final target, in another folder:
// what a save cut short left there goes too, and nothing else there.
TEST(StaleTemporaries, BesideTheTargetsOfLinksTheirOwnAreRemoved)
{
    lumivant_test::scratch_folder root;
    const fs::path pictures = root.path() / "pictures";
    const fs::path targets = root.path() / "targets";
    const fs::path hops = root.path() / "hops";
    for (const fs::path& folder : {pictures, targets, hops})
        fs::create_directory(folder);
    const std::string long_name = std::string(250, 'l') + ".txt";
    struct link_case {
        const char* link;
        std::string points_to; // as the link holds it
        std::string target;    // the final file in `targets`
    };
    const link_case cases[] = {
        {"relative.txt", "../targets/echt.txt", "echt.txt"},
        {"absolute.txt", (targets / "absolut.txt").string(), "absolut.txt"},
        {"chain.txt", "../hops/zwischen.txt", "ende.txt"},
        {"long.txt", "../targets/" + long_name, long_name},
        {"eight_bit.txt", "../targets/M\xFCller.txt", "M\xFCller.txt"},
    };
    fs::create_symlink("../targets/ende.txt", hops / "zwischen.txt");
    for (const link_case& c : cases) {
        lumivant_test::put_file(targets / c.target, "old");
        fs::create_symlink(c.points_to, pictures / c.link);
        save_cut_short(pictures / c.link, "new");
    }
    ASSERT_EQ(temporaries_in(targets).size(), std::size(cases));
    // Temporaries of other names stay, also in the folder a link passes through, and so
    // does a folder with a temporary's name.
    const std::string others[] = {".fremd.txt.0123456789ab.tmp", ".echt.tx.0123456789ab.tmp"};
    for (const std::string& name : others)
        lumivant_test::put_file(targets / name, "not ours");
    lumivant_test::put_file(hops / ".zwischen.txt.0123456789ab.tmp", "not ours");
    fs::create_directory(targets / ".echt.txt.0123456789ab.tmp");

    clean(pictures);
    std::vector<std::string> expected(std::begin(others), std::end(others));
    expected.push_back(".echt.txt.0123456789ab.tmp");
    for (const link_case& c : cases) {
        expected.push_back(c.target);
        EXPECT_EQ(lumivant_test::file_content(pictures / c.link), "old") << c.link;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(targets), expected);
    EXPECT_EQ(names_in(hops),
              (std::vector<std::string>{".zwischen.txt.0123456789ab.tmp", "zwischen.txt"}));
}

// A second program opening the folder while a save runs there: the running save's
// temporaries, beside its captions and beside a linked caption's target, stay and it
// finishes; those of a program that died are removed.
TEST(StaleTemporaries, OnlyThoseOfAProgramThatNoLongerRunsAreRemoved)
{
    const struct {
        const char* name;
        bool lives;
    } cases[] = {{"running", true}, {"died", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lumivant_test::scratch_folder pictures;
        lumivant_test::scratch_folder elsewhere;
        lumivant_test::put_file(pictures.path() / "a.txt", "old");
        lumivant_test::put_file(elsewhere.path() / "echt.txt", "old");
        fs::create_symlink(elsewhere.path() / "echt.txt", pictures.path() / "link.txt");
        lumivant_test::signal_pipe staged;
        lumivant_test::signal_pipe go_on;

        const pid_t child = ::fork();
        if (child == 0) {
            staged.notifier_side();
            go_on.waiter_side();
            trovix::atomic_batch batch;
            const bool all_staged = batch.stage_text(pictures / "a.txt", "new", 0, false) &&
                                    batch.stage_text(pictures / "b.txt", "new", 0, false) &&
                                    batch.stage_text(pictures / "link.txt", "new", 0, false);
            if (!all_staged || !staged.notify())
                ::_exit(2);
            if (!c.lives)
                ::_exit(0); // dies with its temporaries in place
            go_on.wait();
            const std::vector<bool> written = batch.commit();
            ::_exit(std::count(written.begin(), written.end(), false) == 0 ? 0 : 3);
        }
        ASSERT_GT(child, 0);
        staged.waiter_side();
        go_on.notifier_side();
        ASSERT_TRUE(staged.wait());
        int status = -1;
        if (!c.lives) {
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        ASSERT_EQ(temporaries_in(pictures.path()).size(), 2u);
        ASSERT_EQ(temporaries_in(elsewhere.path()).size(), 1u);

        clean(pictures.path());
        EXPECT_EQ(temporaries_in(pictures.path()).size(), c.lives ? 2u : 0u);
        EXPECT_EQ(temporaries_in(elsewhere.path()).size(), c.lives ? 1u : 0u);
        if (c.lives) {
            go_on.notify();
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string expected = c.lives ? "new" : "old";
        EXPECT_EQ(lumivant_test::file_content(pictures.path() / "a.txt"), expected);
        EXPECT_EQ(lumivant_test::file_content(elsewhere.path() / "echt.txt"), expected);
        EXPECT_EQ(fs::exists(pictures.path() / "b.txt"), c.lives);
        clean(pictures.path());
        EXPECT_TRUE(temporaries_in(pictures.path()).empty());
        EXPECT_TRUE(temporaries_in(elsewhere.path()).empty());
    }
}

// The program's own clean-up, when it opens a folder it is writing into, neither waits for
// itself nor removes what its own save still needs.
TEST(StaleTemporaries, ThoseOfThisProgramsRunningSaveStay)
{
    lumivant_test::scratch_folder folder;
    trovix::atomic_batch batch;
    ASSERT_TRUE(batch.stage_text(folder / "a.txt", "new", 0, false));
    trovix::atomic_file single(folder / "b.txt");
    ASSERT_TRUE(single.is_open());
    clean(folder.path());
    EXPECT_EQ(temporaries_in(folder.path()).size(), 2u);
    EXPECT_EQ(batch.commit(), std::vector<bool>{true});
    EXPECT_TRUE(single.commit());
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}
