// The session file: reading it and what counts as unreadable, setting it aside, the paths
// of a moved folder, and through the window the open, the save question, the folder dialog,
// the autosave and the item list's reset.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/caption_saving.h"
#include "app/session_file.h"
#include "app_fixture.h"
#include "session_items.h"
#include "trovix/encoding.h"
#include "trovix/filesystem.h"
#include "trovix/json/binary.h"
#include "trovix/path.h"
#include "trovix/unicode_string.h"
#include "vcl/gui_environment.h"
#include "vcl/winuser.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// The binary form by hand, for files our writer never makes.
std::string Header()
{
    // The file starts with the " json" mark and the version, followed by zero bytes that fill out
    // the rest of the header.
    std::string bytes = " json";
    bytes += std::string("\0\1\0\0", 4); // version 1.0, big-endian
    bytes += std::string(120, '\0');
    return bytes;
}

// A record is the name's length as four big-endian bytes, then the name, one type byte and the
// flags as two big-endian bytes.
std::string Record(const std::string& name, std::uint8_t type, std::uint16_t flags)
{
    std::string bytes;
    const auto length = static_cast<std::uint32_t>(name.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((length >> shift) & 0xFF);
    bytes += name;
    bytes += static_cast<char>(type);
    bytes += static_cast<char>(flags >> 8);
    bytes += static_cast<char>(flags & 0xFF);
    return bytes;
}

// The real writer saves into a scratch folder, so the returned bytes are exactly what a saved
// session file holds.
std::string SavedBytes(const json::node& session)
{
    lumivant_test::scratch_folder scratch;
    const fs::path file = scratch.path() / "s.bin";
    EXPECT_TRUE(json::save_json_binary(Lib(file), &session));
    return lumivant_test::file_content(file);
}

std::string OneItemSession(const std::string& image)
{
    json::node session;
    AddItem(session, image, "text", true);
    return SavedBytes(session);
}

// This builds `depth` nested objects, each named "n", inside the first item, so the file is nested
// deeper than the item itself.
std::string NestedSession(int depth)
{
    json::node session;
    json::node* items = ItemsOf(session);
    json::node* current = json::append_child(items);
    current->data.set_type(json::jt_nodes);
    for (int i = 0; i < depth; ++i) {
        current = json::append_child(current);
        current->data.set_name("n");
        current->data.set_type(json::jt_nodes);
    }
    return SavedBytes(session);
}

// The root gets the array flag only for the save and loses it again afterwards, so the file's top
// record is an array while the local tree is left as a plain object.
std::string ArrayRootedSession()
{
    json::node session;
    ItemsOf(session);
    session.data.state_flags |= json::sf_array;
    std::string bytes = SavedBytes(session);
    session.data.state_flags &= static_cast<std::uint16_t>(~json::sf_array);
    return bytes;
}

// This session has a key but no "items" at all.
std::string WithoutItems()
{
    json::node session;
    AddString(&session, "filter", "x");
    return SavedBytes(session);
}

// Here "items" is present but is a string rather than an array.
std::string ItemsAsString()
{
    json::node session;
    AddString(&session, "items", "x");
    return SavedBytes(session);
}

TEST(SessionFile, ThePathIsTheSameWithOrWithoutATrailingSeparator)
{
    // A trailing "/" or "\" on the folder gives the same path. The session file name is always
    // joined to the folder with a "/".
    const trovix::path_t plain = SessionFilePath(trovix::path_t(u"/pics/a"));
    EXPECT_TRUE(trovix::path_equal(SessionFilePath(trovix::path_t(u"/pics/a/")), plain));
    EXPECT_TRUE(trovix::path_equal(SessionFilePath(trovix::path_t(u"/pics/a\\")), plain));
    EXPECT_EQ(std::u16string(trovix::display_path(plain)), u"/pics/a/session.json.bin");
    // Never the bare name, which would be a file in the working directory.
    EXPECT_TRUE(SessionFilePath(trovix::path_t()).empty());
}

TEST(SessionFile, WhatReadsAndWhatIsUnreadable)
{
    const std::string good = OneItemSession("/p/a.png");
    // An empty `bytes` means no file is written at all. Every other case writes exactly those
    // bytes under the session file name.
    const struct {
        const char* name;
        std::optional<std::string> bytes; // nullopt: no file
        SessionFileState state;
    } cases[] = {
        {"missing", std::nullopt, SessionFileState::missing},
        {"good", good, SessionFileState::loaded},
        {"empty file", std::string(), SessionFileState::unreadable},
        {"not a session", std::string("hello, this is text\n"), SessionFileState::unreadable},
        {"cut short", good.substr(0, good.size() - 5), SessionFileState::unreadable},
        {"header only", Header(), SessionFileState::unreadable},
        {"top record a string", Header() + Record("root", 5, 8) + std::string("\0\0\0\1x", 5),
         SessionFileState::unreadable},
        {"top record an array", ArrayRootedSession(), SessionFileState::unreadable},
        {"deeper than the cap", NestedSession(1100), SessionFileState::unreadable},
        {"no items", WithoutItems(), SessionFileState::unreadable},
        {"items not an array", ItemsAsString(), SessionFileState::unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lumivant_test::scratch_folder scratch;
        const fs::path file = scratch.path() / "session.json.bin";
        if (c.bytes)
            lumivant_test::put_file(file, *c.bytes);
        json::node target;
        EXPECT_EQ(LoadSessionFile(Lib(file), target), c.state);
        // A successful read must deliver the one item. A failed read must leave the target without
        // children and without the array flag, so nothing half-read reaches the caller.
        if (c.state == SessionFileState::loaded) {
            ASSERT_NE(SessionItems(target), nullptr);
            EXPECT_EQ(SessionItems(target)->data.nodes_ptr()->size(), 1u);
        } else {
            EXPECT_TRUE(target.data.nodes_ptr()->empty());
            EXPECT_FALSE(target.data.check_state_flags(json::sf_array));
        }
    }
}

// A FIFO or a directory under the session name is reported as missing rather than unreadable, and
// reading it returns instead of waiting on the FIFO.
TEST(SessionFile, AFifoOrADirectoryIsNoSessionFileAndNeverBlocks)
{
    lumivant_test::scratch_folder scratch;
    const fs::path fifo = scratch.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(scratch.path() / "dir");
    json::node target;
    EXPECT_EQ(LoadSessionFile(Lib(fifo), target), SessionFileState::missing);
    EXPECT_EQ(LoadSessionFile(Lib(scratch.path() / "dir"), target), SessionFileState::missing);
}

TEST(SessionFile, AnUnreadableFileIsSetAsideUnderTheFirstFreeName)
{
    lumivant_test::scratch_folder scratch;
    const fs::path file = scratch.path() / "session.json.bin";
    // Each pass writes a new damaged file under the same name. SetAsideUnreadable renames it to
    // the first suffix not yet taken and returns that path, so the original name is free again
    // afterwards.
    for (const char* expected : {".unreadable", ".unreadable.1", ".unreadable.2"}) {
        SCOPED_TRACE(expected);
        lumivant_test::put_file(file, std::string("damaged ") + expected);
        const trovix::path_t kept = SetAsideUnreadable(Lib(file));
        const fs::path kept_file = scratch.path() / (std::string("session.json.bin") + expected);
        EXPECT_EQ(fs::path(std::u16string(trovix::display_path(kept))), kept_file);
        EXPECT_EQ(lumivant_test::file_content(kept_file), std::string("damaged ") + expected);
        EXPECT_FALSE(fs::exists(file));
    }
    // The earlier ones are never replaced.
    EXPECT_EQ(lumivant_test::file_content(scratch.path() / "session.json.bin.unreadable"),
              "damaged .unreadable");
    // When the folder itself does not exist, nothing can be renamed and the returned path is
    // empty.
    EXPECT_TRUE(SetAsideUnreadable(Lib(scratch.path() / "gone" / "session.json.bin")).empty());
}

// MoveSessionTree replaces the document's whole content with the read tree and leaves the read
// tree empty.
TEST(SessionFile, TheReadTreeMovesIntoTheDocument)
{
    json::node read;
    AddItem(read, "/p/a.png", "a", true);
    AddItem(read, "/p/b.png", "b", false);
    json::node document;
    AddItem(document, "/old/x.png", "x", false);
    AddString(&document, "filter", "old");

    MoveSessionTree(read, document);

    // The document's old item and its "filter" are gone: only "items" remains, with its parent and
    // root pointers rewired to the document.
    EXPECT_TRUE(read.data.nodes_ptr()->empty());
    ASSERT_EQ(document.data.nodes_ptr()->size(), 1u);
    json::node* items = SessionItems(document);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->data.parent, &document);
    EXPECT_EQ(json::node::get_root(ItemAt(document, 1)), &document);
    EXPECT_EQ(ItemText(ItemAt(document, 1), "image"), trovix::u8string("/p/b.png"));
}

// Each stored image path keeps only its file name, joined to the open folder. This holds for
// Windows paths, other folders, ".." steps, subfolders and bare names alike; "sub/e.png" becomes
// "pics/e.png".
TEST(SessionFile, PicturePathsFromElsewhereAreRebasedOntoTheFolder)
{
    const std::string folder = "/home/u/pics";
    const struct {
        std::string image;
        std::string expected; // in the user's form
    } cases[] = {
        {"/home/u/pics/a.png", "/home/u/pics/a.png"},
        {"/home/u/pics\\a.png", "/home/u/pics/a.png"},
        {"/old/place/b.png", "/home/u/pics/b.png"},
        {"C:\\Users\\x\\Bilder\\c.png", "/home/u/pics/c.png"},
        {"/home/u/pics/../other/d.png", "/home/u/pics/d.png"},
        {"/home/u/pics/sub/e.png", "/home/u/pics/e.png"},
        {"f.png", "/home/u/pics/f.png"},
    };
    // Both spellings of the open folder, with and without a trailing "/", must give the same
    // rebased paths.
    for (const trovix::path_t& open :
         {trovix::path_t(u"/home/u/pics"), trovix::path_t(u"/home/u/pics/")}) {
        json::node session;
        for (const auto& c : cases)
            AddItem(session, c.image, "t", true);
        RebaseImagePaths(session, open);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].image);
            const trovix::path_t got(trovix::to_utf16(ItemText(ItemAt(session, i), "image")));
            EXPECT_EQ(trovix::to_unicode_string(trovix::display_path(got)).utf8(),
                      cases[i].expected);
        }
    }
}

// Each field of StoredFilter is set only when its key has the expected type: a boolean for
// "use_regex" and "use_filter", a string for "filter". Anything else leaves the field empty.
TEST(SessionFile, TheStoredFilterCountsOnlyWithItsType)
{
    json::node none;
    const StoredFilter absent = ReadStoredFilter(none);
    EXPECT_FALSE(absent.use_regex || absent.filter || absent.use_filter);

    json::node wrong;
    AddString(&wrong, "use_regex", "true");
    json::node* number = json::append_child(&wrong);
    number->data.set_name("filter");
    number->data.set_type(json::jt_integer);
    AddString(&wrong, "use_filter", "1");
    const StoredFilter mistyped = ReadStoredFilter(wrong);
    EXPECT_FALSE(mistyped.use_regex || mistyped.filter || mistyped.use_filter);

    json::node full;
    json::node* regex = json::append_child(&full);
    regex->data.set_name("use_regex");
    regex->data.set_type(json::jt_boolean);
    regex->data.value.boolean = true;
    AddString(&full, "filter", "^a");
    const StoredFilter stored = ReadStoredFilter(full);
    EXPECT_EQ(stored.use_regex, std::optional<bool>(true));
    EXPECT_EQ(stored.filter, std::optional<trovix::u8string>("^a"));
    // "use_filter" is absent from `full`, so that field stays empty while the other two are set.
    EXPECT_FALSE(stored.use_filter);
}

TEST(SessionFile, OnlyYesAndNoGoOn)
{
    // Only mrYes and mrNo let the caller go on. Every other result, including mrOk and mrClose,
    // means staying.
    EXPECT_EQ(SaveAnswerOf(mrYes), SaveAnswer::save_then_go_on);
    EXPECT_EQ(SaveAnswerOf(mrNo), SaveAnswer::go_on);
    for (int other : {mrAbort, mrCancel, mrNone, mrClose, mrOk})
        EXPECT_EQ(SaveAnswerOf(other), SaveAnswer::stay) << other;
}

// Through the window, with generated folders and scripted answers.
struct SessionWindow : MainWindowTest {
    PictureFolder folder;

    void SetUp() override
    {
        // Every test starts with three pictures, of which only a.png has a caption file.
        MainWindowTest::SetUp();
        folder.picture("a.png");
        folder.picture("b.png");
        folder.picture("c.jpg");
        folder.caption("a.txt", "caption a");
    }
    fs::path SessionPath() const { return folder.path() / "session.json.bin"; }
    bool HasSessionFile() const { return fs::is_regular_file(SessionPath()); }
    // Whether the autosave runs; a look that leaves it as it was.
    bool TimerRunning() const
    {
        // KillTimer returns nonzero only when the timer existed. In that case it is restarted with
        // the same id and interval, so the check leaves the timer as it found it.
        const bool running = KillTimer(form->Handle, AutosaveTimerId) != FALSE;
        if (running)
            SetTimer(form->Handle, AutosaveTimerId, AutosaveInterval, nullptr);
        return running;
    }
    std::unique_ptr<json::node> StoredSession() const
    {
        auto stored = std::make_unique<json::node>();
        EXPECT_TRUE(json::load_json_binary(Lib(SessionPath()), stored.get()));
        return stored;
    }
    std::size_t ItemCount() const
    {
        const json::node* items = SessionItems(form->FSession);
        return items == nullptr ? 0 : items->data.nodes_ptr()->size();
    }
    // OpenFolder is called directly, so no save question and no folder dialog take part.
    void Open() { form->OpenFolder(folder.library_path()); }
    // An edit as the memo makes it.
    void Edit(std::size_t index, const std::string& text)
    {
        // Both keys are written through MakeTypedNode, the same way the memo writes them.
        // UpdateModifiedStatus then lets the window notice the edit.
        json::node* item = ItemAt(form->FSession, index);
        *MakeTypedNode(item, "info_text", json::jt_string)->data.string_ptr() = text;
        MakeTypedNode(item, "modified", json::jt_boolean)->data.value.boolean = true;
        form->UpdateModifiedStatus();
    }
    bool Close()
    {
        bool can_close = false;
        // FormCloseQuery reports through its reference argument whether the window may close.
        form->FormCloseQuery(form.get(), can_close);
        return can_close;
    }
};

// The folder dialog: counted, answering with a folder or cancelling.
class CountedFolderDialog {
public:
    explicit CountedFolderDialog(std::u16string answer)
        : guard_([this, answer](const TFileOpenDialog&) -> std::optional<UnicodeString> {
              ++shown;
              if (answer.empty())
                  return std::nullopt;
              return UnicodeString(answer);
          })
    {
    }
    int shown = 0;

private:
    vcl::scoped_folder_dialog guard_;
};

// Opening scans the three pictures, takes a.png's caption from a.txt, writes the session file and
// starts the autosave. Closing with nothing modified asks nothing, deletes the file, stops the
// timer and clears FSessionFile.
TEST_F(SessionWindow, OpenScansWritesTheFileAndAnUnmodifiedCloseRemovesIt)
{
    ScriptedMessages messages;
    Open();
    EXPECT_EQ(ItemCount(), 3u);
    EXPECT_EQ(form->FItemCount, 3);
    EXPECT_EQ(form->FFolder, folder.library_path());
    EXPECT_TRUE(HasSessionFile());
    EXPECT_TRUE(TimerRunning());
    EXPECT_EQ(ItemText(ItemAt(form->FSession, 0), "info_text"), trovix::u8string("caption a"));

    EXPECT_TRUE(Close());
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_FALSE(HasSessionFile());
    EXPECT_FALSE(TimerRunning());
    EXPECT_TRUE(form->FSessionFile.empty());
}

// A folder without pictures still gets a session file and a running timer, but no scroll bar.
TEST_F(SessionWindow, AnEmptyFolderStillGetsItsFileAndTimer)
{
    PictureFolder empty;
    form->OpenFolder(empty.library_path());
    EXPECT_EQ(ItemCount(), 0u);
    EXPECT_EQ(form->FItemCount, 0);
    EXPECT_FALSE(form->scrlbrItems->Visible);
    EXPECT_TRUE(fs::is_regular_file(empty.path() / "session.json.bin"));
    EXPECT_TRUE(TimerRunning());
}

TEST_F(SessionWindow, APathThatIsNoFolderChangesNothing)
{
    Open();
    Edit(1, "kept");
    // An empty path, a picture file and a path that does not exist are all refused. The open
    // folder and its edited caption stay as they were.
    for (const trovix::path_t& path :
         {trovix::path_t(), Lib(folder.path() / "a.png"), Lib(folder.path() / "nowhere")}) {
        form->OpenFolder(path);
        EXPECT_EQ(form->FFolder, folder.library_path());
        EXPECT_EQ(ItemText(ItemAt(form->FSession, 1), "info_text"), trovix::u8string("kept"));
    }
}

TEST_F(SessionWindow, ALeftoverSessionFileIsReadInsteadOfAScan)
{
    Open();
    Edit(1, "edited, not saved");
    // The timer tick writes the unsaved edit into the session file. DestroyForm then ends the
    // window without the close question, so the file stays on disk.
    TMessage tick{WM_TIMER, AutosaveTimerId, 0, 0};
    form->Dispatch(tick);
    // The run ends without the close question; a picture comes and one goes meanwhile.
    DestroyForm();
    folder.picture("new.png");
    fs::remove(folder.path() / "c.jpg");
    CreateForm();

    ScriptedMessages messages;
    // The leftover file is read instead of scanning the folder: new.png does not appear, and the
    // removed c.jpg is still listed, its path joined with "\". The edit comes back still marked
    // modified, and the window shows it as modified.
    Open();
    EXPECT_TRUE(messages.asked.empty());
    ASSERT_EQ(ItemCount(), 3u);
    EXPECT_EQ(form->FItemCount, 3);
    EXPECT_EQ(ItemText(ItemAt(form->FSession, 1), "info_text"),
              trovix::u8string("edited, not saved"));
    EXPECT_TRUE(ItemModified(ItemAt(form->FSession, 1)));
    EXPECT_EQ(ItemText(ItemAt(form->FSession, 2), "image"),
              trovix::u8string(Utf8(folder.path()) + "\\c.jpg"));
    EXPECT_TRUE(form->FModifiedShown);
    EXPECT_EQ(form->statStatus->Panels->Items[1]->Text, UnicodeString(u"Inhalt wurde geändert"));
}

// A session file that stored the filter as off, opened while the filter box is checked.
struct RestoredFilter : SessionWindow {
    void SetUp() override
    {
        SessionWindow::SetUp();
        json::node stored;
        AddItem(stored, Utf8(folder.path() / "a.png"), "edited", true);
        json::node* flag = json::append_child(&stored);
        flag->data.set_name("use_filter");
        flag->data.set_type(json::jt_boolean);
        json::node* regex = json::append_child(&stored);
        regex->data.set_name("use_regex");
        regex->data.set_type(json::jt_boolean);
        regex->data.value.boolean = true;
        AddString(&stored, "filter", "^a");
        ASSERT_TRUE(json::save_json_binary(Lib(SessionPath()), &stored));
        // The checkboxes are set the opposite way from the file, so the test can see that opening
        // overwrites them.
        form->chkUseFilter->Checked = true;
        form->chkUseRegex->Checked = false;
    }
};

TEST_F(RestoredFilter, TheControlsFollowTheFileAndNoFilterCommandRuns)
{
    ScriptedMessages messages;
    // No question is asked, so no filter command ran during the restore, even though the restored
    // item is modified.
    Open();
    // A nested "Filter anwenden" would ask about the modified item and re-open the folder.
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(HasSessionFile());
    EXPECT_EQ(form->FFolder, folder.library_path());
    ASSERT_EQ(ItemCount(), 1u);
    EXPECT_EQ(ItemText(ItemAt(form->FSession, 0), "info_text"), trovix::u8string("edited"));
    EXPECT_FALSE(form->chkUseFilter->Checked);
    EXPECT_TRUE(form->chkUseRegex->Checked);
    EXPECT_EQ(form->edtFilter->Text, UnicodeString(u"^a"));
    // With the filter restored as off, the regex box and the filter button are disabled.
    // FRestoringFilter is cleared again once opening ends.
    EXPECT_FALSE(form->chkUseRegex->Enabled);
    EXPECT_FALSE(form->btnFilter->Enabled);
    EXPECT_FALSE(form->FRestoringFilter);
}

TEST_F(RestoredFilter, TheHandlersSeeTheRestoreFlag)
{
    // Each handler records whether FRestoringFilter was set when it fired. The restore must change
    // the regex box first, then the filter text, then the filter box, all with the flag set.
    std::vector<std::string> seen;
    const auto record = [&](const char* name) {
        return [&seen, name, this](TObject*) {
            seen.push_back(std::string(name) + (form->FRestoringFilter ? " restoring" : " live"));
        };
    };
    form->chkUseFilter->OnClick = record("use_filter");
    form->chkUseRegex->OnClick = record("use_regex");
    form->edtFilter->OnChange = record("filter");
    Open();
    EXPECT_EQ(seen, (std::vector<std::string>{"use_regex restoring", "filter restoring",
                                              "use_filter restoring"}));
}

struct UnreadableCase {
    const char* name;
    std::string bytes;
};

TEST_F(SessionWindow, AnUnreadableSessionFileIsKeptAsideAndTheFolderScanned)
{
    const UnreadableCase cases[] = {
        {"damaged", "\x01\x02garbage"},
        {"cut short", OneItemSession("/p/a.png").substr(0, 150)},
        {"top record an array", ArrayRootedSession()},
        {"top record a string", Header() + Record("root", 5, 8) + std::string("\0\0\0\1x", 5)},
    };
    // All the cases share one folder, so each set-aside file takes the next free suffix, in the
    // order of the cases.
    std::vector<std::string> kept_names = {".unreadable", ".unreadable.1", ".unreadable.2",
                                           ".unreadable.3"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        lumivant_test::put_file(SessionPath(), cases[i].bytes);
        // The one mrOk answers the box that names the set-aside file. After it the folder is
        // scanned and a fresh session file with three items is written.
        ScriptedMessages messages({mrOk});
        Open();
        const fs::path kept = folder.path() / ("session.json.bin" + kept_names[i]);
        EXPECT_EQ(lumivant_test::file_content(kept), cases[i].bytes);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_NE(messages.asked[0].utf8().find(kept.string()), std::string::npos)
            << messages.asked[0].utf8();
        EXPECT_EQ(ItemCount(), 3u); // scanned
        EXPECT_EQ(form->FItemCount, 3);
        EXPECT_EQ(SessionItems(*StoredSession())->data.nodes_ptr()->size(), 3u);
        EXPECT_TRUE(TimerRunning());
    }
}

// A folder whose path leaves room for "session.json.bin" but not for the name it would be
// set aside under: the rename fails, so the unreadable file can only be left alone.
fs::path FolderWithoutRoomToSetAside(const fs::path& base)
{
    // Worked numbers: 4095 - 17 - 4 = 4074 characters for the folder, so "/session.json.bin" gives
    // 4091 and fits. Adding ".unreadable" gives 4102, so the rename fails.
    constexpr std::size_t path_limit = 4095; // PATH_MAX less the terminating zero
    const std::size_t length = path_limit - std::string("/session.json.bin").size() - 4;
    fs::path folder = base;
    while (folder.string().size() < length) {
        // Each step adds a separator plus at most 200 characters. The last step takes exactly
        // `room`, so the folder's length ends at `length`.
        const std::size_t room = length - folder.string().size() - 1;
        folder /= std::string(std::min<std::size_t>(room, 200), 'd');
    }
    fs::create_directories(folder);
    return folder;
}

TEST_F(SessionWindow, AnUnreadableFileThatCannotBeSetAsideKeepsItsFolderClosed)
{
    Open();
    Edit(0, "kept edit");
    lumivant_test::scratch_folder base;
    const fs::path deep = FolderWithoutRoomToSetAside(base.path());
    const fs::path damaged = deep / "session.json.bin";
    lumivant_test::put_file(damaged, "damaged");

    // mrNo answers the save question for the edit. mrOk answers the second box, which reports that
    // the chosen folder was not opened because its damaged file could not be set aside.
    ScriptedMessages messages({mrNo, mrOk});
    CountedFolderDialog dialog(deep.u16string());
    form->Ordnerffnen1->Click();

    // The damaged file is left untouched, not deleted or overwritten.
    EXPECT_EQ(lumivant_test::file_content(damaged), "damaged");
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_NE(messages.asked[1].utf8().find("nicht geöffnet"), std::string::npos);
    // The open folder stays, with its document, its session file and its autosave.
    EXPECT_EQ(form->FFolder, folder.library_path());
    EXPECT_EQ(ItemText(ItemAt(form->FSession, 0), "info_text"), trovix::u8string("kept edit"));
    EXPECT_TRUE(HasSessionFile());
    EXPECT_TRUE(TimerRunning());
}

TEST_F(SessionWindow, ASessionFileThatIsAFifoOrADirectoryIsLeftAlone)
{
    // The fixture folder is shared, so each pass removes the FIFO or directory at its end, before
    // the next pass creates the other kind.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "directory");
        if (fifo)
            ASSERT_EQ(::mkfifo(SessionPath().c_str(), 0600), 0);
        else
            fs::create_directory(SessionPath());
        ScriptedMessages messages;
        // Neither kind stops the scan or raises a box, and neither is replaced by a session file.
        // Close still succeeds afterwards.
        Open();
        EXPECT_EQ(ItemCount(), 3u);
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_EQ(fifo ? fs::is_fifo(SessionPath()) : fs::is_directory(SessionPath()), true);
        EXPECT_TRUE(Close());
        fs::remove(SessionPath());
    }
}

TEST_F(SessionWindow, AFolderMovedWithItsSessionFileSavesBesideItsOwnPictures)
{
    PictureFolder elsewhere;
    json::node stored;
    // The stored paths point at another folder, at a Windows folder and up out of the folder
    // through "..". All three are rebased, so saving writes a.txt, b.txt and c.txt beside the
    // pictures.
    AddItem(stored, Utf8(elsewhere.path() / "a.png"), "moved", true);
    AddItem(stored, "C:\\Bilder\\b.png", "windows", true);
    AddItem(stored, Utf8(folder.path()) + "/../../etc/c.jpg", "climbing", true);
    ASSERT_TRUE(json::save_json_binary(Lib(SessionPath()), &stored));

    Open();
    form->nderungspeichern1->Click();

    EXPECT_EQ(folder.read("a.txt"), "moved");
    EXPECT_EQ(folder.read("b.txt"), "windows");
    EXPECT_EQ(folder.read("c.txt"), "climbing");
    // Nothing is written into the other folder, and the save clears every modified flag.
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_FALSE(form->IsAnyItemModified());
}

TEST_F(SessionWindow, ACaptionTheScanCouldNotReadIsNeverWritten)
{
    // These five bytes form a caption that the scan cannot read, so item 1's memo starts empty.
    const std::string odd_utf16("\xFF\xFE"
                                "a\0b",
                                5);
    folder.caption("b.txt", odd_utf16);
    Open();
    Edit(1, "typed over an empty memo");
    ScriptedMessages messages({mrOk});
    // The save leaves b.txt byte for byte as it was and keeps the item modified. Its one box names
    // b.txt.
    form->nderungspeichern1->Click();
    EXPECT_EQ(folder.read("b.txt"), odd_utf16);
    EXPECT_TRUE(ItemModified(ItemAt(form->FSession, 1)));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_NE(messages.asked[0].utf8().find((folder.path() / "b.txt").string()), std::string::npos);
}

// The protection against writing the unreadable caption must come from the session file. The new
// window reads that file instead of scanning, and still refuses to write b.txt.
TEST_F(SessionWindow, ACaptionTheScanCouldNotReadStaysProtectedAfterACrash)
{
    const std::string odd_utf16("\xFF\xFE"
                                "a\0b",
                                5);
    folder.caption("b.txt", odd_utf16);
    Open();
    // The program dies: its session file stays behind, and the next run knows nothing else.
    DestroyForm();
    CreateForm();
    Open();
    Edit(1, "typed after the crash");
    ScriptedMessages messages({mrOk});
    form->nderungspeichern1->Click();
    EXPECT_EQ(folder.read("b.txt"), odd_utf16);
    EXPECT_TRUE(ItemModified(ItemAt(form->FSession, 1)));
    EXPECT_EQ(messages.asked.size(), 1u);
}

struct QuestionCase {
    const char* name;
    int answer;
    bool fail_one; // a directory where one caption goes
    bool goes_on;
    bool file_kept;
    std::string caption_b; // b.txt afterwards ("" when missing)
    std::size_t boxes;     // the question and any error box
};

TEST_F(SessionWindow, TheCloseQuestionNeverDropsWhatCouldNotBeSaved)
{
    // Only mrYes with every caption written, and mrNo, let the window close. A failed caption
    // keeps the session file and its timer, and adds an error box after the question.
    const QuestionCase cases[] = {
        {"yes, all saved", mrYes, false, true, false, "new b", 1},
        {"yes, one fails", mrYes, true, false, true, "new b", 2},
        {"no", mrNo, false, true, false, "", 1},
        {"abort", mrAbort, false, false, true, "", 1},
        {"escape or close box", mrCancel, false, false, true, "", 1},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new window, with no c.txt, b.txt or session file, so no state
        // from the case before remains.
        DestroyForm();
        fs::remove_all(folder.path() / "c.txt");
        fs::remove(folder.path() / "b.txt");
        fs::remove(SessionPath());
        CreateForm();
        Open();
        Edit(1, "new b");
        Edit(2, "new c");
        // A directory named c.txt makes writing that caption fail.
        if (c.fail_one)
            fs::create_directory(folder.path() / "c.txt");

        ScriptedMessages messages({c.answer, mrOk});
        EXPECT_EQ(Close(), c.goes_on);

        EXPECT_EQ(messages.asked.size(), c.boxes);
        EXPECT_EQ(messages.asked[0], SaveQuestionText());
        EXPECT_EQ(HasSessionFile(), c.file_kept);
        EXPECT_EQ(TimerRunning(), c.file_kept);
        EXPECT_EQ(form->FSessionFile.empty(), !c.file_kept);
        // b.txt appears only after mrYes. With mrNo it is never written, and abort or cancel leave
        // it missing as well.
        EXPECT_EQ(fs::exists(folder.path() / "b.txt") ? folder.read("b.txt") : "", c.caption_b);
        // The error box gives the count of captions not saved and the path of c.txt. The kept
        // session file holds b as saved and c still modified with its edit.
        if (c.fail_one) {
            const std::string text = messages.asked[1].utf8();
            EXPECT_NE(text.find("1 Text"), std::string::npos) << text;
            EXPECT_NE(text.find((folder.path() / "c.txt").string()), std::string::npos) << text;
            // The kept file holds the outcome: b saved, c still modified with its edit.
            const auto stored = StoredSession();
            EXPECT_FALSE(ItemModified(ItemAt(*stored, 1)));
            EXPECT_TRUE(ItemModified(ItemAt(*stored, 2)));
            EXPECT_EQ(ItemText(ItemAt(*stored, 2), "info_text"), trovix::u8string("new c"));
        }
    }
}

TEST_F(SessionWindow, NothingModifiedAsksNothing)
{
    Open();
    ScriptedMessages messages;
    // With nothing modified, ConfirmSaveChanges returns true without showing a box.
    EXPECT_TRUE(form->ConfirmSaveChanges());
    EXPECT_TRUE(messages.asked.empty());
    // With the file already gone the timer is left alone and the path kept.
    form->FSessionFile = Lib(SessionPath());
    SetTimer(form->Handle, AutosaveTimerId, AutosaveInterval, nullptr);
    EXPECT_TRUE(form->ConfirmSaveChanges());
    EXPECT_TRUE(TimerRunning());
    EXPECT_EQ(form->FSessionFile, Lib(SessionPath()));
}

TEST_F(SessionWindow, AbortingTheQuestionShowsNoDialog)
{
    Open();
    Edit(0, "x");
    // mrAbort answers the save question, so opening another folder stops before the dialog. The
    // session file and the timer stay.
    ScriptedMessages messages({mrAbort});
    CountedFolderDialog dialog(u"");
    form->Ordnerffnen1->Click();
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_TRUE(HasSessionFile());
    EXPECT_TRUE(TimerRunning());
}

TEST_F(SessionWindow, NoThenCancelKeepsTheEditsAndTheirProtection)
{
    Open();
    Edit(0, "unsaved");
    // mrNo lets the dialog appear. Cancelling it keeps the open folder, and the session file still
    // holds the unsaved edit marked modified.
    ScriptedMessages messages({mrNo});
    CountedFolderDialog dialog(u"");
    form->Ordnerffnen1->Click();
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(form->FFolder, folder.library_path());
    EXPECT_TRUE(TimerRunning());
    ASSERT_TRUE(HasSessionFile());
    const auto stored = StoredSession();
    EXPECT_EQ(ItemText(ItemAt(*stored, 0), "info_text"), trovix::u8string("unsaved"));
    EXPECT_TRUE(ItemModified(ItemAt(*stored, 0)));
}

TEST_F(SessionWindow, AVanishedChoiceKeepsTheOpenFolderProtected)
{
    Open();
    PictureFolder doomed;
    const std::u16string chosen = doomed.library_path();
    // The chosen folder is deleted before the dialog returns it, so opening it fails. The open
    // folder stays protected by its file and its timer.
    fs::remove_all(doomed.path());
    CountedFolderDialog dialog(chosen);
    form->Ordnerffnen1->Click();
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(form->FFolder, folder.library_path());
    EXPECT_TRUE(HasSessionFile());
    EXPECT_TRUE(TimerRunning());
}

TEST_F(SessionWindow, AnotherFolderTakesOverTheSessionFile)
{
    Open();
    PictureFolder other;
    other.picture("z.png");
    CountedFolderDialog dialog(other.library_path());
    // Opening the other folder deletes the old session file, since nothing was modified. The new
    // folder gets its own file, its scan of one picture and the timer.
    form->Ordnerffnen1->Click();
    EXPECT_FALSE(HasSessionFile());
    EXPECT_TRUE(fs::is_regular_file(other.path() / "session.json.bin"));
    EXPECT_EQ(form->FFolder, other.library_path());
    EXPECT_EQ(ItemCount(), 1u);
    EXPECT_TRUE(TimerRunning());
}

TEST_F(SessionWindow, CancellingWithNoFolderOpenMakesNoSessionFileAnywhere)
{
    // The working directory is switched to an empty scratch folder so that a session file written
    // under a bare name would show up there. It is switched back before the checks.
    const fs::path before = fs::current_path();
    lumivant_test::scratch_folder working;
    fs::current_path(working.path());
    CountedFolderDialog dialog(u"");
    form->Ordnerffnen1->Click();
    fs::current_path(before);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(form->FSessionFile.empty());
    EXPECT_TRUE(fs::is_empty(working.path()));
    EXPECT_FALSE(TimerRunning());
}

TEST_F(SessionWindow, TheAutosaveOnlyRefreshesAnExistingFile)
{
    const auto tick = [this](UINT_PTR id) {
        TMessage message{WM_TIMER, id, 0, 0};
        form->Dispatch(message);
    };
    // No folder: an empty root writes nothing, even into an existing file.
    lumivant_test::put_file(SessionPath(), "");
    form->FSessionFile = Lib(SessionPath());
    tick(AutosaveTimerId);
    EXPECT_EQ(folder.read("session.json.bin"), "");
    fs::remove(SessionPath());

    Open();
    Edit(2, "autosaved");
    // A tick with a different id saves nothing, so the stored item 2 is still unmodified. Only the
    // autosave id writes the edit.
    tick(AutosaveTimerId + 1);
    EXPECT_FALSE(ItemModified(ItemAt(*StoredSession(), 2)));
    tick(AutosaveTimerId);
    EXPECT_EQ(ItemText(ItemAt(*StoredSession(), 2), "info_text"), trovix::u8string("autosaved"));

    fs::remove(SessionPath()); // another program removed it
    // Once the file is gone, the autosave does not make it again.
    tick(AutosaveTimerId);
    EXPECT_FALSE(HasSessionFile());
}

// A probe for what reaches the inherited handling.
class TimerProbe : public TLumivant_MainForm {
public:
    using TLumivant_MainForm::TLumivant_MainForm;
    std::vector<UINT> inherited;
    // Every message that would reach the inherited handling is recorded instead.
    void DefaultHandler(TMessage& message) override { inherited.push_back(message.Msg); }
};

TEST(SessionTimer, AnotherTimerIsNeitherHandledNorPassedOn)
{
    // The window is created without the test fixture, so TempHome alone provides the environment
    // it needs.
    TempHome home;
    TimerProbe form(Application);
    TMessage other{WM_TIMER, 0x1234, 0, 0};
    // A timer id that is not the autosave's is dropped rather than passed on. The autosave id is
    // handled without being passed on either.
    form.Dispatch(other);
    TMessage ours{WM_TIMER, AutosaveTimerId, 0, 0};
    form.Dispatch(ours);
    EXPECT_TRUE(form.inherited.empty());
}

TEST_F(SessionWindow, TheHiddenDebugButtonWritesTheDocumentAsText)
{
    Open();
    const fs::path before = fs::current_path();
    lumivant_test::scratch_folder working;
    fs::current_path(working.path());
    // The button's handler writes "test.json" into the working directory. The test checks the
    // file's first three bytes and the first caption, to show the document is written as text.
    form->btnDebugClick(form->btnDebug);
    fs::current_path(before);
    const std::string text = lumivant_test::file_content(working.path() / "test.json");
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("caption a"), std::string::npos);
}

struct ResetCase {
    const char* name;
    int items; // -1: no "items" at all
    int rows;
    int count;
    bool bar;
    int max;
};

TEST_F(SessionWindow, TheListResetSetsCountAndBar)
{
    // Worked numbers: 10 items on 4 rows give a bar with Max 6; 5 items give Max 1. With no more
    // items than rows the bar is hidden with Max 0. Without an "items" key the old count, bar, Max
    // and Position all stay.
    const ResetCase cases[] = {
        {"no items key", -1, 4, 7, true, 9},    {"no items", 0, 4, 0, false, 0},
        {"as many as rows", 4, 4, 4, false, 0}, {"one more than rows", 5, 4, 5, true, 1},
        {"10 on 4 rows", 10, 4, 10, true, 6},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        form->CreateItemViews(static_cast<unsigned>(c.rows), form->pnlList);
        json::clear_nodes(*form->FSession.data.nodes_ptr());
        if (c.items >= 0)
            ItemsOf(form->FSession);
        for (int i = 0; i < c.items; ++i)
            AddItem(
                form->FSession,
                Utf8(folder.path() / (std::string("p").append(std::to_string(i)).append(".png"))),
                "t", false);
        // A previous list, scrolled.
        form->FItemCount = 7;
        form->scrlbrItems->Show();
        form->scrlbrItems->Max = 9;
        form->scrlbrItems->Position = 5;

        form->ResetItemList();

        EXPECT_EQ(form->FItemCount, c.count);
        EXPECT_EQ(static_cast<bool>(form->scrlbrItems->Visible), c.bar);
        EXPECT_EQ(form->scrlbrItems->Max, c.max);
        EXPECT_EQ(form->scrlbrItems->Position, c.items < 0 ? 5 : 0);
    }
}

} // namespace
