// A session file that is there but may not be read (mode 000, for a user who is not root)
// is no missing one: it is set aside with a message and the folder scanned, so the run has
// its crash protection again; when it cannot be moved the folder stays closed. The window
// runs in a child process (this test program again) that drops to the user "nobody" when
// the tests run as root, since root reads every file.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session_file.h"
#include "app_fixture.h"
#include "common/self_child.h"
#include "session_items.h"
#include "trovix/json/binary.h"
#include "vcl/gui_environment.h"
#include "vcl/winuser.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

constexpr const char* folder_variable = "LUMIVANT_UNREADABLE_SESSION_FOLDER";
constexpr const char* case_variable = "LUMIVANT_UNREADABLE_SESSION_CASE";
// The child writes one byte here when its checks ran to the end.
constexpr const char* done_variable = "LUMIVANT_UNREADABLE_SESSION_DONE_FD";
constexpr uid_t nobody = 65534;

// Whether the folder may be written: the unreadable file can be set aside, or not.
enum class Folder { writable, read_only };

// The child: opens the folder through the window and checks what the user is shown.
class UnreadableSessionChild : public ::testing::Test {
public:
    UnreadableSessionChild(fs::path folder, Folder kind, int done)
        : folder_(std::move(folder)), kind_(kind), done_(done)
    {
    }

    void TestBody() override
    {
        ASSERT_NE(::access((folder_ / "session.json.bin").c_str(), R_OK), 0)
            << "the session file must not be readable here";
        TempHome home;
        auto form = std::make_unique<TLumivant_MainForm>(Application);
        Lumivant_MainForm = form.get();
        ScriptedMessages messages({mrOk});
        const trovix::path_t folder(folder_.u16string());
        form->OpenFolder(folder);

        ASSERT_EQ(messages.asked.size(), 1u);
        const std::string told = messages.asked[0].utf8();
        if (kind_ == Folder::writable) {
            const fs::path kept = folder_ / "session.json.bin.unreadable";
            EXPECT_NE(told.find(kept.string()), std::string::npos) << told;
            EXPECT_TRUE(fs::is_regular_file(kept));
            EXPECT_EQ(form->FFolder, folder);
            EXPECT_EQ(form->FItemCount, 2); // scanned
            // A new session file of this run, which the autosave keeps up to date.
            json::node stored;
            EXPECT_TRUE(json::load_json_binary(Lib(folder_ / "session.json.bin"), &stored));
            EXPECT_TRUE(KillTimer(form->Handle, AutosaveTimerId));
        } else {
            EXPECT_NE(told.find("nicht geöffnet"), std::string::npos) << told;
            EXPECT_TRUE(form->FFolder.empty());
            EXPECT_FALSE(KillTimer(form->Handle, AutosaveTimerId));
        }
        form.reset();
        Lumivant_MainForm = nullptr;
        const char byte = 1;
        EXPECT_EQ(::write(done_, &byte, 1), 1);
    }

private:
    fs::path folder_;
    Folder kind_;
    int done_;
};

const bool child_registered = [] {
    const char* folder = std::getenv(folder_variable);
    const char* kind = std::getenv(case_variable);
    const char* done = std::getenv(done_variable);
    if (folder == nullptr || kind == nullptr || done == nullptr)
        return false;
    const int done_fd = std::atoi(done);
    const fs::path folder_path(folder);
    const Folder folder_kind =
        std::string(kind) == "writable" ? Folder::writable : Folder::read_only;
    ::testing::RegisterTest("UnreadableSessionChild", "Opens", nullptr, nullptr, __FILE__, __LINE__,
                            [folder_path, folder_kind, done_fd]() -> ::testing::Test* {
                                return new UnreadableSessionChild(folder_path, folder_kind,
                                                                  done_fd);
                            });
    return true;
}();

// Runs the child over `folder`, as "nobody" when this process is root; true when its checks
// ran to the end and passed.
bool RunChild(const fs::path& folder, Folder kind)
{
    int done[2];
    if (::pipe(done) != 0)
        return false;
    lumivant_test::self_child_command command(
        "UnreadableSessionChild.Opens",
        {std::string(folder_variable) + "=" + folder.string(),
         std::string(case_variable) + "=" + (kind == Folder::writable ? "writable" : "read_only"),
         std::string(done_variable) + "=" + std::to_string(done[1])});
    const bool root = ::geteuid() == 0;

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(done[0]);
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(126);
        command.exec();
        ::_exit(127);
    }
    ::close(done[1]);
    char byte = 0;
    const bool finished = child > 0 && ::read(done[0], &byte, 1) == 1;
    ::close(done[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(UnreadableSession, IsSetAsideOrKeepsTheFolderClosed)
{
    for (const Folder kind : {Folder::writable, Folder::read_only}) {
        SCOPED_TRACE(kind == Folder::writable ? "writable folder" : "read-only folder");
        lumivant_test::scratch_folder base;
        const fs::path folder = base.path() / "pictures";
        fs::create_directory(folder);
        ASSERT_TRUE(picture_files::write_picture((folder / "a.png").string(), 8, 8));
        ASSERT_TRUE(picture_files::write_picture((folder / "b.png").string(), 8, 8));
        // The earlier run's edit, not saved: the only copy is in this file.
        json::node earlier;
        AddItem(earlier, (folder / "a.png").string(), "earlier edit", true);
        const fs::path session = folder / "session.json.bin";
        ASSERT_TRUE(json::save_json_binary(Lib(session), &earlier));
        const std::string bytes = lumivant_test::file_content(session);

        fs::permissions(base.path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(session, fs::perms::none);
        if (kind == Folder::read_only)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        else if (::geteuid() == 0)
            ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
        else
            fs::permissions(folder, fs::perms::owner_all);

        EXPECT_TRUE(RunChild(folder, kind));

        fs::permissions(folder, fs::perms::owner_all);
        const fs::path kept =
            kind == Folder::writable ? folder / "session.json.bin.unreadable" : session;
        std::error_code missing;
        fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write, missing);
        EXPECT_EQ(lumivant_test::file_content(kept), bytes);
    }
}

} // namespace
