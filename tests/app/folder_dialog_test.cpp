// Where "&Ordner öffnen" starts its dialog: beside the folder the user was in, else at home.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/folder_dialog.h"
#include "app_fixture.h"
#include "trovix/path.h"
#include "vcl/gui_environment.h"
#include "win32/native_path.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// What the folder dialog was asked to show; it is cancelled every time.
struct SeenDialog {
    int shown = 0;
    std::string folder;
    std::string selected;
};

class WatchedFolderDialog {
public:
    WatchedFolderDialog()
        : guard_([this](const TFileOpenDialog& dialog) -> std::optional<UnicodeString> {
              ++seen.shown;
              seen.folder = UnicodeString(dialog.DefaultFolder).utf8();
              seen.selected = UnicodeString(dialog.FileName).utf8();
              return std::nullopt;
          })
    {
    }
    SeenDialog seen;

private:
    vcl::scoped_folder_dialog guard_;
};

trovix::path_t Lib(const fs::path& path)
{
    return trovix::path_t(path.u16string());
}

// The window as the user meets it, with "last_open" of an earlier run (or none).
struct FolderDialog : ::testing::Test {
    TempHome home;
    std::unique_ptr<TLumivant_MainForm> form;

    void Start(const std::optional<fs::path>& last_open)
    {
        if (last_open) {
            fs::create_directories(home.options_file().parent_path());
            std::ofstream(home.options_file())
                << R"({"last_open": ")" << last_open->string() << R"("})";
        }
        form = std::make_unique<TLumivant_MainForm>(Application);
        Lumivant_MainForm = form.get();
    }
    SeenDialog OpenFolderCommand()
    {
        ScriptedMessages messages;
        WatchedFolderDialog dialog;
        form->Ordnerffnen1->Click();
        return dialog.seen;
    }
    void TearDown() override
    {
        form.reset();
        Lumivant_MainForm = nullptr;
    }
};

TEST_F(FolderDialog, BesideTheOpenFolderWithItSelected)
{
    PictureFolder pictures;
    pictures.picture("a.png");
    Start(std::nullopt);
    form->OpenFolder(pictures.library_path());
    const SeenDialog seen = OpenFolderCommand();
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.folder, pictures.path().parent_path().string());
    EXPECT_EQ(seen.selected, pictures.path().string());
}

TEST_F(FolderDialog, WithNoFolderOpenBesideTheLastOpenedOneWhenItIsThere)
{
    // The folder was away when the program started (a drive plugged in later).
    lumivant_test::scratch_folder scratch;
    const fs::path later = scratch.path() / "Urlaub 2024";
    Start(later);
    ASSERT_TRUE(form->FFolder.empty());
    fs::create_directory(later);
    const SeenDialog seen = OpenFolderCommand();
    EXPECT_EQ(seen.folder, scratch.path().string());
    EXPECT_EQ(seen.selected, later.string());
}

TEST_F(FolderDialog, AtHomeWhenNoFolderWasOpenedOrItIsGone)
{
    for (const std::optional<fs::path>& last_open :
         {std::optional<fs::path>(), std::optional<fs::path>("/nowhere/gone")}) {
        Start(last_open);
        const SeenDialog seen = OpenFolderCommand();
        EXPECT_EQ(seen.folder, std::string(std::getenv("HOME")));
        EXPECT_EQ(seen.selected, "");
        TearDown();
    }
}

// The dialog names files by UTF-8 text: it starts in the nearest folder it can reach and
// selects only what it can reach.
TEST_F(FolderDialog, BesideAFolderOfAnEightBitNameWhereTheDialogCanReach)
{
    lumivant_test::scratch_folder scratch;
    const fs::path eight_bit = scratch.path() / "Fotos M\xFC"
                                                "ller";
    const struct {
        fs::path open;
        fs::path folder;
        std::string selected;
    } cases[] = {
        {eight_bit, scratch.path(), ""},
        {eight_bit / "Sommer", scratch.path(), ""},
        {scratch.path() / "Sommer", scratch.path(), (scratch.path() / "Sommer").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open.string());
        fs::create_directories(c.open);
        ASSERT_TRUE(picture_files::write_picture((c.open / "a.png").string(), 64, 48));
        Start(std::nullopt);
        form->OpenFolder(trovix::path_t(win32::from_native_name(c.open.string())));
        ASSERT_FALSE(form->FFolder.empty());
        const SeenDialog seen = OpenFolderCommand();
        EXPECT_EQ(seen.folder, c.folder.string());
        EXPECT_EQ(seen.selected, c.selected);
        TearDown();
    }
}

TEST(FolderDialogStartOf, PathsAtTheEdges)
{
    lumivant_test::scratch_folder scratch;
    const fs::path inner = scratch.path() / "inner";
    fs::create_directory(inner);
    const trovix::path_t home(u"/home/u");
    struct Case {
        trovix::path_t open;
        std::u16string folder;
        std::u16string selected;
    };
    const Case cases[] = {
        // A trailing separator and the library's backslashes: the same folder.
        {Lib(inner) + u"/", scratch.path().u16string(), inner.u16string()},
        {trovix::path_t(Lib(scratch.path()) + u"\\inner"), scratch.path().u16string(),
         inner.u16string()},
        // Right below the root: the root with it selected; the root itself: only the root.
        {trovix::path_t(u"/tmp"), u"/", u"/tmp"},
        {trovix::path_t(u"/"), u"/", u""},
    };
    for (const Case& c : cases) {
        const ::FolderDialogStart start = FolderDialogStartOf(c.open, {}, home);
        EXPECT_EQ(std::u16string(trovix::display_path(start.folder)), c.folder);
        EXPECT_EQ(std::u16string(trovix::display_path(start.selected)), c.selected);
    }
}

} // namespace
