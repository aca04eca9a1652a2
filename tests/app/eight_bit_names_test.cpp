// Pictures whose names are not valid UTF-8 (8-bit names from old archives) in the main
// window: each is listed and labelled readably, its caption file is the one with the same
// bytes, and a save, the session file and option.json all reach exactly those files again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QTest>

#include "app/Lumivant_MainUnit.h"
#include "app/app_fixture.h"
#include "app/caption_saving.h"
#include "app/config_folder.h"
#include "app/folder_scan.h"
#include "app/item_page.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "app/session_file.h"
#include "common/file_content.h"
#include "trovix/encoding.h"
#include "trovix/filesystem.h"
#include "trovix/json/binary.h"
#include "trovix/json/text_reader.h"
#include "vcl/gui_environment.h"
#include "win32/native_path.h"

namespace {

using app_test::PictureFolder;
namespace fs = std::filesystem;

struct NameCase {
    std::string stem; // the picture's bytes up to its extension
    std::string extension;
    std::u16string shown; // the name as its row shows it
};

// Sorted as the list shows them (UTF-16 units, ASCII case folded).
const std::vector<NameCase> names = {
    {"a\xC0\xAF", ".png", u"a\u00C0\u00AF"}, // overlong '/'
    {"Gr\xC3\xBC\xC3\x9F"
     "e",
     ".png", u"Gr\u00FC\u00DFe"}, // valid UTF-8
    {"M\xFC"
     "ller",
     ".png", u"M\u00FCller"},                          // Latin-1
    {"s\xED\xA0\x80", ".bmp", u"s\u00ED\u00A0\u20AC"}, // an encoded surrogate
    {"t\xE2\x82", ".png", u"t\u00E2\u201A"},           // cut short before the '.'
    {"x\x81", ".png", u"x\uFFFD"},                     // undefined in Windows-1252
    {"\xF0\x9F\x98\x80", ".jpg", u"\U0001F600"},       // valid UTF-8 emoji
    {"\xFF\xFE", ".jpg", u"\u00FF\u00FE"},
};
constexpr std::size_t mueller = 2;

std::string CaptionName(std::size_t index)
{
    return names[index].stem + ".txt";
}

// The file names of a folder, as bytes.
std::set<std::string> FileNames(const fs::path& folder)
{
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found.insert(entry.path().filename().string());
    return found;
}

std::string Encoded(const std::u16string& text, int setting)
{
    const std::string utf8 = trovix::path_to_utf8(trovix::u16string(text));
    switch (setting) {
    case 0:
        return "\xEF\xBB\xBF" + utf8;
    case 1:
        return utf8;
    default:
        return lumivant_test::utf16_file(text, setting == 3);
    }
}

// The folder's path in the library's form, whatever bytes its name holds.
trovix::path_t LibraryPath(const fs::path& folder)
{
    return trovix::path_t(win32::from_native_name(folder.string()));
}

struct EightBitNames : app_test::MainWindowTest {
    app_test::ScriptedMessages messages;
    PictureFolder folder;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const NameCase& name : names)
            folder.picture(name.stem + name.extension);
        folder.caption(CaptionName(mueller), "Gr\xFC\xDF"
                                             "e"); // an 8-bit caption
    }

    std::set<std::string> Pictures() const
    {
        std::set<std::string> pictures;
        for (const NameCase& name : names)
            pictures.insert(name.stem + name.extension);
        return pictures;
    }

    // The picture's path as the session stores it: the library's separator, the name's bytes.
    std::string ImageOf(std::size_t index) const
    {
        return folder.path().string() + "\\" + names[index].stem + names[index].extension;
    }

    TItemView& RowOf(std::size_t index)
    {
        const std::string image = ImageOf(index);
        for (TItemView* view : form->FItemViews)
            if (view->FItem != nullptr && ItemText(view->FItem, "image") == image)
                return *view;
        ADD_FAILURE() << "no row shows item " << index;
        return *form->FItemViews.front();
    }

    void TypeAtEnd(std::size_t index, const QString& keys)
    {
        QWidget* const editor = RowOf(index).FMemo->widget();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, keys);
    }

    void Save(int setting)
    {
        TMenuItem* const items[] = {form->UTF8mitBOM1, form->UTF81, form->UTF16LE1, form->UTF16BE1};
        items[setting]->Checked = true;
        form->nderungspeichern1->Click();
        EXPECT_FALSE(form->IsAnyItemModified());
    }
};

TEST_F(EightBitNames, EveryPictureIsListedWithItsNameReadable)
{
    form->OpenFolder(folder.library_path());
    ASSERT_EQ(form->FItemCount, static_cast<int>(names.size()));
    const trovix::json::node* items = SessionItems(form->FSession);
    ASSERT_NE(items, nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const trovix::json::node* item = items->data.nodes_ptr()->items[i];
        // The stored path is the file's own bytes.
        EXPECT_EQ(ItemText(item, "image"), ImageOf(i));
        const trovix::path_t picture(trovix::path_from_utf8(ItemText(item, "image")));
        EXPECT_EQ(RowLabelText(static_cast<long long>(i), picture).str(),
                  u"#" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u": " +
                      names[i].shown);
    }
    EXPECT_EQ(ItemText(items->data.nodes_ptr()->items[mueller], "info_text"), "Gr\xC3\xBC\xC3\x9F"
                                                                              "e");
    // The rows on screen show the same labels and the caption.
    for (std::size_t row = 0; row < form->FItemViews.size() && row < names.size(); ++row)
        EXPECT_EQ(
            form->FItemViews[row]->FLabel->Caption.get().str(),
            RowLabelText(static_cast<long long>(row),
                         trovix::path_from_utf8(ItemText(form->FItemViews[row]->FItem, "image")))
                .str());
    EXPECT_EQ(RowOf(mueller).FMemo->Text.get().str(), u"Gr\u00FC\u00DFe");
    EXPECT_EQ(FileNames(folder.path()).size(), names.size() + 2); // and the session file
}

TEST_F(EightBitNames, TheFilterTestsTheNameAsShown)
{
    const struct {
        const char16_t* pattern;
        bool regex;
        std::vector<std::size_t> found;
    } cases[] = {
        {u"ü", false, {1, 2}},
        {u"müller", false, {mueller}},
        {u"?", false, {6}},  // one character, the emoji
        {u"x?", false, {5}}, // U+FFFD is one character
        {u"^M\\x{FC}l", true, {mueller}},
        {u"\\x{FFFD}", true, {5}},
        {u"\u00FF\u00FE", false, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const trovix::path_t name(win32::from_native_name(names[i].stem + names[i].extension));
            if (TestFileName(name, trovix::path_t(c.pattern), c.regex, LibraryPatternCalls) ==
                NameTest::match)
                found.push_back(i);
        }
        EXPECT_EQ(found, c.found);
    }
}

// Typed, inserted, saved, undone and saved again in every encoding: every caption lands in
// the file named with its picture's bytes, and no other file appears.
TEST_F(EightBitNames, EditsInsertsAndUndoReachTheFilesOfTheSameBytes)
{
    for (int setting = 0; setting < 4; ++setting) {
        SCOPED_TRACE(setting);
        for (std::size_t i = 0; i < names.size(); ++i)
            fs::remove(folder.path() / CaptionName(i));
        fs::remove(folder.path() / "session.json.bin");
        folder.caption(CaptionName(mueller), "Gr\xFC\xDF"
                                             "e");
        form->OpenFolder(folder.library_path());
        ASSERT_EQ(form->FItemCount, static_cast<int>(names.size()));

        TypeAtEnd(mueller, "!");
        form->mmoInsert->Text = u"X";
        form->amEnde1Click(form->amEnde1);
        Save(setting);
        std::set<std::string> expected = Pictures();
        expected.insert("session.json.bin");
        for (std::size_t i = 0; i < names.size(); ++i) {
            expected.insert(CaptionName(i));
            EXPECT_EQ(folder.read(CaptionName(i)),
                      Encoded(i == mueller ? u"Gr\u00FC\u00DFe!X" : u"X", setting))
                << i;
        }
        EXPECT_EQ(FileNames(folder.path()), expected);

        // Back past the save and the insert: the typed caption again, in the same file.
        form->Rck1Click(form->Rck1);
        form->Rck1Click(form->Rck1);
        EXPECT_EQ(RowOf(mueller).FMemo->Text.get().str(), u"Gr\u00FC\u00DFe!");
        Save(setting);
        EXPECT_EQ(folder.read(CaptionName(mueller)), Encoded(u"Gr\u00FC\u00DFe!", setting));
        EXPECT_EQ(FileNames(folder.path()), expected);
    }
}

// A pending edit in the session file, the window gone without a save (a crash), the folder
// opened again: the edit is back for the same picture, and the save writes its file.
TEST_F(EightBitNames, TheSessionFileKeepsThePathsThroughACrash)
{
    form->OpenFolder(folder.library_path());
    TypeAtEnd(mueller, "!");
    const trovix::path_t session_file = form->FSessionFile;
    ASSERT_TRUE(trovix::json::save_json_binary(session_file, &form->FSession));
    form->FSessionFile.clear(); // no close question, no cleanup: as after kill -9
    DestroyForm();

    trovix::json::node stored;
    ASSERT_TRUE(trovix::json::load_json_binary(session_file, &stored));
    const trovix::json::node* items = SessionItems(stored);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->data.nodes_ptr()->size(), names.size());
    EXPECT_EQ(ItemText(items->data.nodes_ptr()->items[mueller], "image"), ImageOf(mueller));

    CreateForm();
    form->OpenFolder(folder.library_path());
    ASSERT_EQ(form->FItemCount, static_cast<int>(names.size()));
    EXPECT_TRUE(form->IsAnyItemModified());
    EXPECT_EQ(RowOf(mueller).FMemo->Text.get().str(), u"Gr\u00FC\u00DFe!");
    Save(1);
    EXPECT_EQ(folder.read(CaptionName(mueller)), "Gr\xC3\xBC\xC3\x9F"
                                                 "e!");
    std::set<std::string> expected = Pictures();
    expected.insert({CaptionName(mueller), "session.json.bin"});
    EXPECT_EQ(FileNames(folder.path()), expected);
}

// Every message names a file as its row does: kept bytes as Windows-1252, never as U+FFFD.
TEST(EightBitNamesInMessages, EveryMessageNamesAFileAsTheRowsDo)
{
    const trovix::path_t folder(u"/pics/b\xDCFC\\x");
    const trovix::path_t file(u"/pics/M\xDCFCller/M\xDCFCller.txt");
    UnsavedCaptions unsaved;
    unsaved.count = 1;
    unsaved.first_files.push_back(file);
    struct MessageCase {
        const char* what;
        UnicodeString text;
        std::string named; // as UTF-8
    };
    const MessageCase cases[] = {
        {"a folder with a backslash", BackslashFolderMessage(folder), "/pics/b\xC3\xBC\\x"},
        {"an unreadable session", UnreadableSessionMessage(file), "M\xC3\xBCller.txt"},
        {"an unmovable session", UnmovableSessionMessage(file), "M\xC3\xBCller.txt"},
        {"unsaved captions", UnsavedCaptionsMessage(unsaved, {{file, u"Zugriff verweigert"}}),
         "M\xC3\xBCller.txt (Zugriff verweigert)"},
        {"the config folder", ConfigFolderMessage(folder, ERROR_ACCESS_DENIED), "b\xC3\xBC"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.text.utf8();
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text; // no U+FFFD
    }
}

// The refusal of an 8-bit folder with a backslash, as the window shows it.
TEST_F(EightBitNames, TheBackslashRefusalShowsTheNameAsTheRowsDo)
{
    const fs::path named = folder.path() / "b\xFC\\x";
    fs::create_directory(named);
    form->OpenFolder(LibraryPath(named));
    ASSERT_EQ(messages.asked.size(), 1u);
    const std::string text = messages.asked[0].utf8();
    EXPECT_NE(text.find(folder.path().string() + "/b\xC3\xBC\\x"), std::string::npos) << text;
    EXPECT_TRUE(form->FFolder.empty());
}

// A folder whose own name is 8-bit: opened, remembered in option.json and reopened at the
// next start.
TEST_F(EightBitNames, OptionsRememberAFolderOfAnEightBitName)
{
    const fs::path eight_bit = folder.path() / "Fotos M\xFCller";
    fs::create_directory(eight_bit);
    fs::copy_file(folder.path() / "M\xFCller.png", eight_bit / "M\xFCller.png");
    const trovix::path_t library = LibraryPath(eight_bit);
    form->OpenFolder(library);
    ASSERT_EQ(form->FItemCount, 1);
    EXPECT_TRUE(trovix::path_equal(form->FFolder, library));
    DestroyForm();

    const std::string options = lumivant_test::file_content(home.options_file());
    EXPECT_NE(options.find("Fotos M\\uDCFCller"), std::string::npos) << options;
    CreateForm();
    EXPECT_TRUE(trovix::path_equal(form->FFolder, library));
    EXPECT_EQ(form->FItemCount, 1);
}

} // namespace
