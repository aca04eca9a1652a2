// A save killed at any moment: a child process (this test program again) saves 1,000
// captions through the window and is killed with SIGKILL at random points of the save;
// every caption file then holds its old or its new text, whole, and the session file
// still reads.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "common/self_child.h"
#include "session_items.h"
#include "trovix/json/binary.h"
#include "vcl/gui_environment.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int caption_count = 1000;
constexpr const char* folder_variable = "LUMIVANT_CRASH_SAVE_FOLDER";
constexpr const char* ready_variable = "LUMIVANT_CRASH_SAVE_READY_FD";

std::string Name(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "c%04d", index);
    return name;
}

// About 60 bytes each, different in every file and between old and new.
std::string OldText(int index)
{
    return "old caption of picture " + Name(index) + ", a beach at dusk, two boats";
}
std::string NewText(int index)
{
    return "NEW caption " + Name(index) + ": harbour in the morning light, gulls";
}

// The child: builds the session of the folder as a scan would, with every caption edited,
// and saves through the window. Registered only in the process that the test below starts.
class CrashSaveChild : public ::testing::Test {
public:
    CrashSaveChild(fs::path folder, int ready) : folder_(std::move(folder)), ready_(ready) {}

    void TestBody() override
    {
        TempHome home;
        TLumivant_MainForm form(Application);
        Lumivant_MainForm = &form;
        for (int i = 0; i < caption_count; ++i)
            AddItem(form.FSession, Utf8(folder_ / (Name(i) + ".png")), NewText(i), true, 3);
        form.FSessionFile = Lib(folder_ / "session.json.bin");
        form.UTF81->Checked = true;

        const char signal_byte = 1;
        ASSERT_EQ(::write(ready_, &signal_byte, 1), 1);
        ::close(ready_);
        form.SaveAll(form.FSession);
        Lumivant_MainForm = nullptr;
    }

private:
    fs::path folder_;
    int ready_;
};

const bool child_registered = [] {
    const char* folder = std::getenv(folder_variable);
    const char* ready = std::getenv(ready_variable);
    if (folder == nullptr || ready == nullptr)
        return false;
    const fs::path folder_path(folder);
    const int ready_fd = std::atoi(ready);
    ::testing::RegisterTest("CrashSaveChild", "SavesEveryCaption", nullptr, nullptr, __FILE__,
                            __LINE__, [folder_path, ready_fd]() -> ::testing::Test* {
                                return new CrashSaveChild(folder_path, ready_fd);
                            });
    return true;
}();

class CrashSave : public ::testing::Test {
protected:
    PictureFolder folder;

    void Reset() const
    {
        for (int i = 0; i < caption_count; ++i)
            folder.caption(Name(i) + ".txt", OldText(i));
        json::node session;
        for (int i = 0; i < caption_count; ++i)
            AddItem(session, Utf8(folder.path() / (Name(i) + ".png")), OldText(i), false);
        ASSERT_TRUE(json::save_json_binary(Lib(folder.path() / "session.json.bin"), &session));
    }

    // Starts the child and waits until it is about to save; gives its pid.
    pid_t StartChild() const
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        lumivant_test::self_child_command command(
            "CrashSaveChild.SavesEveryCaption",
            {std::string(folder_variable) + "=" + folder.path().string(),
             std::string(ready_variable) + "=" + std::to_string(ready[1])});

        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            command.exec();
            ::_exit(127);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        return started ? child : -1;
    }

    // Every caption old or new, whole; gives how many are new.
    int CheckCaptions() const
    {
        int fresh = 0;
        for (int i = 0; i < caption_count; ++i) {
            const std::string text = folder.read(Name(i) + ".txt");
            if (text == NewText(i))
                ++fresh;
            else
                EXPECT_EQ(text, OldText(i)) << Name(i);
        }
        json::node stored;
        EXPECT_TRUE(json::load_json_binary(Lib(folder.path() / "session.json.bin"), &stored));
        EXPECT_EQ(SessionItems(stored)->data.nodes_ptr()->size(), std::size_t(caption_count));
        return fresh;
    }
};

TEST_F(CrashSave, EveryCaptionIsOldOrNewWholeAfterAKillAtAnyMoment)
{
    // One save to the end tells how long a save takes here.
    Reset();
    const pid_t whole = StartChild();
    ASSERT_GT(whole, 0);
    const auto begin = clock_type::now();
    int status = 0;
    ASSERT_EQ(::waitpid(whole, &status, 0), whole);
    const auto save_time = clock_type::now() - begin;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(CheckCaptions(), caption_count);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(save_time).count();
    std::uniform_int_distribution<long long> moment(0, span + span / 5);
    std::vector<int> fresh_counts;
    for (int run = 0; run < 10; ++run) {
        Reset();
        const pid_t child = StartChild();
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        fresh_counts.push_back(CheckCaptions());
    }
    std::string counts;
    for (const int count : fresh_counts)
        counts += std::to_string(count) + " ";
    RecordProperty("new_captions_per_kill", counts);
    std::printf("save of %d captions: %lld ms; new captions at each kill: %s\n", caption_count,
                static_cast<long long>(span / 1000), counts.c_str());
}

} // namespace
