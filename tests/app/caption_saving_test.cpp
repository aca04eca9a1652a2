// Saving captions: the bytes of each encoding, what counts as saved, the history, shared
// caption files, captions that must not be written, and the save through the window.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/caption_saving.h"
#include "app_fixture.h"
#include "session_items.h"
#include "trovix/json/binary.h"
#include "trovix/path.h"
#include "vcl/gui_environment.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

const std::set<trovix::path_t> nothing_unreadable;

struct EncodingCase {
    int setting;
    std::string abc;   // "abc" as written
    std::string empty; // "" as written
};

const EncodingCase encoding_cases[] = {
    {0,
     "\xEF\xBB\xBF"
     "abc",
     "\xEF\xBB\xBF"},
    {1, "abc", ""},
    {2,
     std::string("\xFF\xFE"
                 "a\0b\0c\0",
                 8),
     "\xFF\xFE"},
    {3, std::string("\xFE\xFF\0a\0b\0c", 8), "\xFE\xFF"},
    {7,
     "\xEF\xBB\xBF"
     "abc",
     "\xEF\xBB\xBF"}, // never from the menu: UTF-8 with mark
};

TEST(CaptionSaving, EachSettingWritesItsBytesAndAnEmptyCaptionCountsAsSaved)
{
    for (const EncodingCase& c : encoding_cases) {
        SCOPED_TRACE(c.setting);
        PictureFolder folder;
        folder.caption("a.txt", "old text that is longer");
        folder.caption("b.txt", "old");
        json::node session;
        AddItem(session, Utf8(folder.path() / "a.png"), "abc", true);
        AddItem(session, Utf8(folder.path() / "b.png"), "", true);

        const SaveOutcome outcome = SaveModifiedCaptions(session, c.setting, nothing_unreadable);

        EXPECT_EQ(folder.read("a.txt"), c.abc);
        EXPECT_EQ(folder.read("b.txt"), c.empty);
        EXPECT_EQ(outcome.saved, 2u);
        EXPECT_EQ(outcome.failed, 0u);
        EXPECT_FALSE(ItemModified(ItemAt(session, 0)));
        EXPECT_FALSE(ItemModified(ItemAt(session, 1)));
    }
}

TEST(CaptionSaving, SaveItemTextWritesTheSameBytes)
{
    for (const EncodingCase& c : encoding_cases) {
        SCOPED_TRACE(c.setting);
        PictureFolder folder;
        json::node session;
        json::node* caption = AddString(&session, "info_text", "abc");
        EXPECT_TRUE(SaveItemText(Lib(folder.path() / "a.txt"), c.setting, caption));
        EXPECT_EQ(folder.read("a.txt"), c.abc);
        // No caption node, or one that is no string, is the empty caption.
        EXPECT_TRUE(SaveItemText(Lib(folder.path() / "b.txt"), c.setting, nullptr));
        EXPECT_EQ(folder.read("b.txt"), c.empty);
    }
    EXPECT_FALSE(SaveItemText(trovix::path_t(), 1, nullptr));
}

TEST(CaptionSaving, TheMenuItemsGiveTheSaveSetting)
{
    EXPECT_EQ(SaveSettingOf(false, false, false), 1); // "UTF-8"
    EXPECT_EQ(SaveSettingOf(true, false, false), 0);
    EXPECT_EQ(SaveSettingOf(false, true, false), 2);
    EXPECT_EQ(SaveSettingOf(false, false, true), 3);
}

TEST(CaptionSaving, TheCaptionFileCutsAtTheFirstDotOfTheName)
{
    const struct {
        std::string image;
        std::u16string caption;
    } cases[] = {
        {"/p/a.png", u"/p\\a.txt"},
        {"/p/x.y.png", u"/p\\x.txt"},
        {"/p.d/a", u"/p.d\\a.txt"},
        {"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const trovix::path_t got = CaptionPathOf(c.image);
        // Either separator may be written; compare in the user's form.
        EXPECT_EQ(std::u16string(trovix::display_path(got)),
                  std::u16string(trovix::display_path(trovix::path_t(c.caption))));
    }
}

TEST(CaptionSaving, EveryModifiedCaptionGoesIntoItsHistoryWhichStaysBounded)
{
    PictureFolder folder;
    json::node session;
    AddItem(session, Utf8(folder.path() / "a.png"), "new", true, 0);
    AddItem(session, Utf8(folder.path() / "b.png"), "new", true, 10);
    AddItem(session, Utf8(folder.path() / "c.png"), "new", true, 12);
    AddItem(session, Utf8(folder.path() / "d.png"), "kept", false, 3);

    SaveModifiedCaptions(session, 1, nothing_unreadable);

    EXPECT_EQ(MemoryOf(ItemAt(session, 0)), std::vector<std::string>{"new"});
    const std::vector<std::string> ten = MemoryOf(ItemAt(session, 1));
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.front(), "m1");
    EXPECT_EQ(ten.back(), "new");
    EXPECT_EQ(MemoryOf(ItemAt(session, 2)).size(), 12u);
    EXPECT_EQ(MemoryOf(ItemAt(session, 3)).size(), 3u);
    EXPECT_FALSE(fs::exists(folder.path() / "d.txt")); // not modified: not touched
}

TEST(CaptionSaving, PicturesSharingACaptionFileLeaveTheLaterCaption)
{
    PictureFolder folder;
    json::node session;
    AddItem(session, Utf8(folder.path() / "a.png"), "from png", true);
    AddItem(session, Utf8(folder.path() / "a.jpg"), "from jpg", true);
    AddItem(session, Utf8(folder.path() / "x.y.png"), "xy", true);

    EXPECT_EQ(SaveModifiedCaptions(session, 1, nothing_unreadable).saved, 3u);

    EXPECT_EQ(folder.read("a.txt"), "from jpg");
    EXPECT_EQ(folder.read("x.txt"), "xy");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(ItemModified(ItemAt(session, i))) << i;
}

TEST(CaptionSaving, CaptionsThatCannotOrMustNotBeWrittenStayModified)
{
    PictureFolder folder;
    fs::create_directory(folder.path() / "dir.txt"); // a directory where the caption goes
    folder.caption("secret.txt", "never shown");     // existed but could not be read
    json::node session;
    AddItem(session, Utf8(folder.path() / "dir.png"), "x", true);
    AddItem(session, Utf8(folder.path() / "missing" / "m.png"), "x", true);
    AddItem(session, "", "no picture", true);
    AddItem(session, Utf8(folder.path() / "secret.png"), "", true);
    AddItem(session, Utf8(folder.path() / "fine.png"), "fine", true);
    const std::set<trovix::path_t> unreadable{CaptionPathOf(Utf8(folder.path() / "secret.png"))};

    const SaveOutcome outcome = SaveModifiedCaptions(session, 1, unreadable);

    EXPECT_EQ(outcome.failed, 4u);
    EXPECT_EQ(outcome.saved, 1u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(ItemModified(ItemAt(session, i))) << i;
        EXPECT_EQ(MemoryOf(ItemAt(session, i)).size(), 1u) << i; // pushed all the same
    }
    EXPECT_FALSE(ItemModified(ItemAt(session, 4)));
    EXPECT_TRUE(fs::is_directory(folder.path() / "dir.txt"));
    EXPECT_EQ(folder.read("secret.txt"), "never shown");
    EXPECT_EQ(folder.read("fine.txt"), "fine");

    const UnsavedCaptions unsaved = FindUnsavedCaptions(session, NamedFilesLimit);
    EXPECT_EQ(unsaved.count, 4u);
    EXPECT_EQ(unsaved.first_files.size(), 3u); // the item without picture is only counted
}

TEST(CaptionSaving, TheMessageNamesTheCountAndTheFirstFiles)
{
    json::node session;
    for (int i = 0; i < 8; ++i)
        AddItem(session, "/pics/p" + std::to_string(i) + ".png", "x", true);
    AddItem(session, "/pics/p0.jpg", "x", true); // the same caption file is named once
    const UnsavedCaptions unsaved = FindUnsavedCaptions(session, NamedFilesLimit);
    ASSERT_EQ(unsaved.count, 9u);
    ASSERT_EQ(unsaved.first_files.size(), NamedFilesLimit);

    const std::string text = UnsavedCaptionsMessage(unsaved).utf8();
    EXPECT_NE(text.find("9 Texte"), std::string::npos) << text;
    EXPECT_NE(text.find("/pics/p0.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("/pics/p4.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find("/pics/p5.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;

    json::node one;
    AddItem(one, "/pics/a.png", "x", true);
    EXPECT_NE(UnsavedCaptionsMessage(FindUnsavedCaptions(one, 5)).utf8().find("1 Text "),
              std::string::npos);
}

// Through the window: the menu command, the encoding menu, the notice and the session file.
struct SaveWindow : MainWindowTest {
    PictureFolder folder;

    trovix::path_t SessionFile() const
    {
        return trovix::path_t((folder.path() / "session.json.bin").u16string());
    }
    UnicodeString Notice() const { return form->statStatus->Panels->Items[1]->Text; }
};

TEST_F(SaveWindow, WithoutAFolderNothingIsWrittenAndTheNoticeStays)
{
    form->statStatus->Panels->Items[1]->Text = u"Inhalt wurde geändert";
    form->FModifiedShown = true;
    form->nderungspeichern1->Click();
    EXPECT_EQ(Notice(), UnicodeString(u"Inhalt wurde geändert"));
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(SaveWindow, TheMenuSavesInTheCheckedEncodingAndClearsTheNotice)
{
    AddItem(form->FSession, Utf8(folder.path() / "a.png"), "abc", true);
    AddItem(form->FSession, Utf8(folder.path() / "b.png"), "same", false);
    folder.caption("b.txt", "untouched");
    form->UTF16BE1->Checked = true;
    form->UpdateModifiedStatus();
    ASSERT_TRUE(form->FModifiedShown);
    ASSERT_EQ(Notice(), UnicodeString(u"Inhalt wurde geändert"));

    ScriptedMessages messages;
    form->nderungspeichern1->Click();

    EXPECT_EQ(folder.read("a.txt"), std::string("\xFE\xFF\0a\0b\0c", 8));
    EXPECT_EQ(folder.read("b.txt"), "untouched");
    EXPECT_FALSE(form->FModifiedShown);
    EXPECT_EQ(Notice(), UnicodeString());
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(SaveWindow, AFailedCaptionKeepsTheNoticeAndIsNamedOnce)
{
    fs::create_directory(folder.path() / "a.txt");
    AddItem(form->FSession, Utf8(folder.path() / "a.png"), "x", true);
    AddItem(form->FSession, Utf8(folder.path() / "b.png"), "y", true);
    form->UpdateModifiedStatus();

    ScriptedMessages messages({mrOk});
    form->nderungspeichern1->Click();

    EXPECT_TRUE(form->FModifiedShown);
    EXPECT_EQ(Notice(), UnicodeString(u"Inhalt wurde geändert"));
    ASSERT_EQ(messages.asked.size(), 1u);
    const std::string text = messages.asked[0].utf8();
    EXPECT_NE(text.find("1 Text"), std::string::npos) << text;
    EXPECT_NE(text.find(Utf8(folder.path() / "a.txt")), std::string::npos) << text;
    EXPECT_EQ(folder.read("b.txt"), "y");
}

TEST_F(SaveWindow, TheSessionFileIsRewrittenFirstAndOnlyWhenItExists)
{
    AddItem(form->FSession, Utf8(folder.path() / "a.png"), "abc", true);
    form->FSessionFile = SessionFile();
    form->nderungspeichern1->Click();
    EXPECT_FALSE(fs::exists(folder.path() / "session.json.bin")); // never created here

    json::node* item = ItemAt(form->FSession, 0);
    *find_child(item, json::node_search::by_name("info_text"))->data.string_ptr() = "second";
    find_child(item, json::node_search::by_name("modified"))->data.value.boolean = true;
    folder.caption("session.json.bin", "");
    form->nderungspeichern1->Click();

    // Written before the captions: it still holds the item as modified, with the old text.
    json::node stored;
    ASSERT_TRUE(json::load_json_binary(SessionFile(), &stored));
    EXPECT_TRUE(ItemModified(ItemAt(stored, 0)));
    EXPECT_EQ(ItemText(ItemAt(stored, 0), "info_text"), trovix::u8string("second"));
    EXPECT_EQ(MemoryOf(ItemAt(stored, 0)).size(), 1u);
    EXPECT_EQ(folder.read("a.txt"), "second");
}

} // namespace
