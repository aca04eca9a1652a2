// A folder whose name holds a backslash: the library's paths take the '\' for a separator
// and would reach another folder, so such a folder is refused, from the dialog and from
// "last_open", and nothing is read or written anywhere.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "session_items.h"
#include "trovix/json/binary.h"
#include "vcl/gui_environment.h"
#include "vcl/winuser.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// 'x\y' with a picture, and beside it 'x/y' with another: the folder the layers would
// reach instead.
struct LookAlikeFolders {
    lumivant_test::scratch_folder base;
    fs::path named() const { return base.path() / "x\\y"; }
    fs::path other() const { return base.path() / "x" / "y"; }

    explicit LookAlikeFolders(bool with_named = true)
    {
        fs::create_directories(other());
        EXPECT_TRUE(picture_files::write_picture((other() / "b.png").string(), 8, 8));
        if (with_named) {
            fs::create_directories(named());
            EXPECT_TRUE(picture_files::write_picture((named() / "a.png").string(), 8, 8));
        }
    }
    static std::set<std::string> Names(const fs::path& folder)
    {
        std::set<std::string> names;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                names.insert(entry.path().filename().string());
        return names;
    }
    void ExpectUntouched(bool with_named = true) const
    {
        EXPECT_EQ(Names(other()), std::set<std::string>{"b.png"});
        if (with_named) {
            EXPECT_EQ(Names(named()), std::set<std::string>{"a.png"});
        }
    }
};

bool TimerRunning(TLumivant_MainForm& form)
{
    const bool running = KillTimer(form.Handle, AutosaveTimerId) != FALSE;
    if (running)
        SetTimer(form.Handle, AutosaveTimerId, AutosaveInterval, nullptr);
    return running;
}

using BackslashFolder = MainWindowTest;

TEST_F(BackslashFolder, ChosenInTheDialogItIsRefusedAndTheOpenFolderStays)
{
    PictureFolder open;
    open.picture("p.png");
    form->OpenFolder(open.library_path());
    json::node* item = ItemAt(form->FSession, 0);
    *MakeTypedNode(item, "info_text", json::jt_string)->data.string_ptr() = "kept edit";
    MakeTypedNode(item, "modified", json::jt_boolean)->data.value.boolean = true;

    const LookAlikeFolders folders;
    ScriptedMessages messages({mrNo, mrOk});
    const vcl::scoped_folder_dialog dialog([&](const TFileOpenDialog&) {
        return std::optional(UnicodeString(folders.named().u16string()));
    });
    form->Ordnerffnen1->Click();

    ASSERT_EQ(messages.asked.size(), 2u); // the save question, then the refusal
    EXPECT_NE(messages.asked[1].utf8().find(folders.named().string()), std::string::npos)
        << messages.asked[1].utf8();
    folders.ExpectUntouched();
    EXPECT_EQ(form->FFolder, open.library_path());
    EXPECT_EQ(ItemText(ItemAt(form->FSession, 0), "info_text"), trovix::u8string("kept edit"));
    EXPECT_TRUE(fs::is_regular_file(open.path() / "session.json.bin"));
    EXPECT_TRUE(TimerRunning(*form));
}

// From "last_open": refused with the message when the folder is there; a name that is no
// folder as written (only its look-alike exists) opens nothing and says nothing, like any
// folder that has gone.
TEST(BackslashFolderAtStart, LastOpenIsRefused)
{
    for (const bool named_exists : {true, false}) {
        SCOPED_TRACE(named_exists ? "the folder exists" : "only its look-alike exists");
        TempHome home;
        const LookAlikeFolders folders(named_exists);
        fs::create_directories(home.options_file().parent_path());
        std::string json_path;
        for (const char ch : folders.named().string())
            json_path += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        lumivant_test::put_file(home.options_file(), R"({"last_open": ")" + json_path + "\"}");

        ScriptedMessages messages({mrOk});
        auto form = std::make_unique<TLumivant_MainForm>(Application);
        Lumivant_MainForm = form.get();
        ASSERT_EQ(messages.asked.size(), named_exists ? 1u : 0u);
        if (named_exists) {
            EXPECT_NE(messages.asked[0].utf8().find(folders.named().string()), std::string::npos);
        }
        EXPECT_TRUE(form->FFolder.empty());
        EXPECT_EQ(form->FItemCount, 0);
        EXPECT_FALSE(TimerRunning(*form));
        form.reset();
        Lumivant_MainForm = nullptr;
        folders.ExpectUntouched(named_exists);
    }
}

} // namespace
