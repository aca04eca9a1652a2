// Saving captions: the bytes of each encoding, what counts as saved, the history, shared
// caption files, captions that must not be written, and the save through the window.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bulk_edit.h"
#include "app/caption_saving.h"
#include "app/folder_scan.h"
#include "app_fixture.h"
#include "common/file_content.h"
#include "session_items.h"
#include "trovix/atomic_file.h"
#include "trovix/json/binary.h"
#include "trovix/path.h"
#include "vcl/gui_environment.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// An empty set stands for "no caption file was found unreadable", so no caption in these tests is
// held back for that reason.
const std::set<trovix::path_t> nothing_unreadable;

// One save setting with the exact bytes it must write for the caption "abc" and for the empty
// caption; the empty column shows that even an empty caption gets its encoding's mark, and that
// setting 1 writes an empty file.
struct EncodingCase {
    int setting;
    std::string abc;   // "abc" as written
    std::string empty; // "" as written
};

// Settings 0 and 7 both write the UTF-8 mark before the text, 1 writes bare UTF-8, 2 and 3 write
// UTF-16 with its mark, low byte first and high byte first; the explicit length 8 keeps the zero
// bytes, at which a plain literal would end.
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
        // Both old files are longer than what replaces them, so equal bytes afterwards show that
        // no tail of the old content is left behind.
        folder.caption("a.txt", "old text that is longer");
        folder.caption("b.txt", "old");
        json::node session;
        AddItem(session, Utf8(folder.path() / "a.png"), "abc", true);
        AddItem(session, Utf8(folder.path() / "b.png"), "", true);

        // The fourth argument of each AddItem marks the item modified; both are, so both must be
        // written and counted.
        const SaveOutcome outcome = SaveModifiedCaptions(session, c.setting, nothing_unreadable);

        EXPECT_EQ(folder.read("a.txt"), c.abc);
        EXPECT_EQ(folder.read("b.txt"), c.empty);
        // The empty caption of b.png counts toward the two saved: emptying a caption writes a file
        // holding at most the mark, and is not skipped.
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
        // SaveItemText takes the caption file's own path rather than the picture's, and must
        // produce the same bytes as the save of the whole session.
        EXPECT_TRUE(SaveItemText(Lib(folder.path() / "a.txt"), c.setting, caption));
        EXPECT_EQ(folder.read("a.txt"), c.abc);
        // No caption node, or one that is no string, is the empty caption.
        EXPECT_TRUE(SaveItemText(Lib(folder.path() / "b.txt"), c.setting, nullptr));
        EXPECT_EQ(folder.read("b.txt"), c.empty);
    }
    // With an empty path there is no file to write, so the call reports false.
    EXPECT_FALSE(SaveItemText(trovix::path_t(), 1, nullptr));
}

TEST(CaptionSaving, TheMenuItemsGiveTheSaveSetting)
{
    // Each flag alone gives its setting: the first 0, the second 2, the third 3; with none set the
    // setting is 1.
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
    // The last argument fills the item's history with that many earlier entries before the save.
    AddItem(session, Utf8(folder.path() / "a.png"), "new", true, 0);
    AddItem(session, Utf8(folder.path() / "b.png"), "new", true, 10);
    AddItem(session, Utf8(folder.path() / "c.png"), "new", true, 12);
    AddItem(session, Utf8(folder.path() / "d.png"), "kept", false, 3);

    SaveModifiedCaptions(session, 1, nothing_unreadable);

    EXPECT_EQ(MemoryOf(ItemAt(session, 0)), std::vector<std::string>{"new"});
    // A history of ten stays at ten after the push: the new text is last and the front entry has
    // moved on to "m1".
    const std::vector<std::string> ten = MemoryOf(ItemAt(session, 1));
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.front(), "m1");
    EXPECT_EQ(ten.back(), "new");
    // A history that already holds twelve entries ends at twelve too, so the save never lets it
    // grow past what it held.
    EXPECT_EQ(MemoryOf(ItemAt(session, 2)).size(), 12u);
    // An item that is not modified gets no history entry and no caption file.
    EXPECT_EQ(MemoryOf(ItemAt(session, 3)).size(), 3u);
    EXPECT_FALSE(fs::exists(folder.path() / "d.txt")); // not modified: not touched
}

TEST(CaptionSaving, PicturesSharingACaptionFileLeaveTheLaterCaption)
{
    PictureFolder folder;
    json::node session;
    // a.png and a.jpg both map to a.txt; x.y.png and x.bmp both map to x.txt.
    AddItem(session, Utf8(folder.path() / "a.png"), "from png", true);
    AddItem(session, Utf8(folder.path() / "a.jpg"), "from jpg", true);
    AddItem(session, Utf8(folder.path() / "x.y.png"), "xy", true);
    AddItem(session, Utf8(folder.path() / "x.bmp"), "unchanged", false);

    // Four are counted although x.bmp was not marked modified: it shares x.txt with x.y.png, whose
    // caption was written.
    EXPECT_EQ(SaveModifiedCaptions(session, 1, nothing_unreadable).saved, 4u);

    // Of two modified captions for one file, the one later in the session is what the file holds.
    EXPECT_EQ(folder.read("a.txt"), "from jpg");
    EXPECT_EQ(folder.read("x.txt"), "xy");
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(ItemModified(ItemAt(session, i))) << i;
    // Every picture of a caption file shows what it holds now.
    EXPECT_EQ(ItemText(ItemAt(session, 0), "info_text"), "from jpg");
    // x.bmp's text "unchanged" is replaced by "xy", the content of the file it shares.
    EXPECT_EQ(ItemText(ItemAt(session, 3), "info_text"), "xy");
}

// A caption file as found, " x" put behind it, saved in each encoding and read again: the
// text comes back as it was, whatever the file looked like before.
TEST(CaptionSaving, AChangedCaptionReadsBackTheSameInEveryEncoding)
{
    struct Case {
        const char* what;
        std::string file;     // the caption file before
        std::string expected; // its text after the insert, as UTF-8
    };
    // Each expected text is what the scan makes of the file, checked before the save, so a failure
    // shows whether the read or the write changed it.
    const Case cases[] = {
        {"Latin-1 without mark",
         "Gr\xF6\xDF"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e x"},
        {"UTF-8 without mark",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e x"},
        {"UTF-8 mark, then bytes that look like a UTF-16 mark",
         "\xEF\xBB\xBF\xFF\xFE"
         "ab",
         "\xC3\xBF\xC3\xBE"
         "ab x"},
        {"UTF-8 mark, text beginning with U+FEFF",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "ab",
         "\xEF\xBB\xBF"
         "ab x"},
        {"UTF-16 LE, text beginning with U+FEFF", lumivant_test::utf16_file(u"\uFEFFab", false),
         "\xEF\xBB\xBF"
         "ab x"},
        {"UTF-16 BE, text beginning with U+FEFF", lumivant_test::utf16_file(u"\uFEFFab", true),
         "\xEF\xBB\xBF"
         "ab x"},
    };
    for (const Case& c : cases) {
        // Only the four settings the menu can give; 7 is left out.
        for (const int setting : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", setting " + std::to_string(setting));
            PictureFolder folder;
            // An empty a.png is enough for the scan to list a picture whose caption file is a.txt.
            folder.caption("a.png", "");
            folder.caption("a.txt", c.file);
            json::node session;
            std::set<trovix::path_t> unreadable;
            ASSERT_TRUE(ScanPictureFolder(folder.library_path(), PictureExtensions, session, {},
                                          unreadable));
            // The insert is what marks the caption modified, without which the save would not
            // write it.
            InsertIntoCaptions(session, " x", true);
            ASSERT_EQ(ItemText(ItemAt(session, 0), "info_text"), c.expected);
            // The set the scan filled is passed on, so a file the scan could not read would be
            // held back here.
            ASSERT_EQ(SaveModifiedCaptions(session, setting, unreadable).saved, 1u);

            // Reading back with the reader compares text, not bytes, so every mark and byte order
            // the setting writes must be understood again.
            EXPECT_EQ(ReadCaptionText(Lib(folder.path() / "a.txt")), c.expected);
        }
    }
}

TEST(CaptionSaving, EightBitAndMarkLikeCaptionsAreWrittenInTheChosenEncoding)
{
    struct Case {
        const char* what;
        std::string caption; // "info_text" as it stands
        int setting;
        std::string file;
    };
    // The first two captions are valid UTF-8; the next two are not and are written as their 8-bit
    // characters in the chosen encoding; in the last four even setting 1 puts a mark in front.
    const Case cases[] = {
        {"Gr\u00F6\u00DFe as UTF-16 LE",
         "Gr\xC3\xB6\xC3\x9F"
         "e Y",
         2, lumivant_test::utf16_file(u"Gr\u00F6\u00DFe Y", false)},
        {"Gr\u00F6\u00DFe as UTF-8 with mark",
         "Gr\xC3\xB6\xC3\x9F"
         "e Y",
         0,
         "\xEF\xBB\xBF"
         "Gr\xC3\xB6\xC3\x9F"
         "e Y"},
        // An older run kept 8-bit captions as their bytes: written as their text.
        {"8-bit bytes of an older run as UTF-16 BE",
         "Gr\xF6\xDF"
         "e",
         3, lumivant_test::utf16_file(u"Gr\u00F6\u00DFe", true)},
        {"8-bit bytes of an older run as UTF-8",
         "\xFF\xFE"
         "ab x",
         1,
         "\xC3\xBF\xC3\xBE"
         "ab x"},
        // A text that begins with U+FEFF: without a mark of its own it would lose it.
        {"U+FEFF as UTF-8",
         "\xEF\xBB\xBF"
         "ab",
         1,
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "ab"},
        {"U+FEFF as UTF-8 with mark",
         "\xEF\xBB\xBF"
         "ab",
         0,
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "ab"},
        {"U+FEFF as UTF-16 LE",
         "\xEF\xBB\xBF"
         "ab",
         2, lumivant_test::utf16_file(u"\uFEFFab", false)},
        {"U+FEFF as UTF-16 BE",
         "\xEF\xBB\xBF"
         "ab",
         3, lumivant_test::utf16_file(u"\uFEFFab", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureFolder folder;
        json::node session;
        AddItem(session, Utf8(folder.path() / "a.png"), c.caption, true);
        EXPECT_EQ(SaveModifiedCaptions(session, c.setting, nothing_unreadable).saved, 1u);
        EXPECT_EQ(folder.read("a.txt"), c.file);

        // The same text under another node name goes to SaveItemText, which must write b.txt byte
        // for byte like a.txt.
        json::node* caption = AddString(&session, "caption", c.caption);
        EXPECT_TRUE(SaveItemText(Lib(folder.path() / "b.txt"), c.setting, caption));
        EXPECT_EQ(folder.read("b.txt"), c.file);
    }
}

TEST(CaptionSaving, CaptionsThatCannotOrMustNotBeWrittenStayModified)
{
    PictureFolder folder;
    // A directory stands where dir.png's caption file would be written.
    fs::create_directory(folder.path() / "dir.txt"); // a directory where the caption goes
    folder.caption("secret.txt", "never shown");     // existed but could not be read
    json::node session;
    AddItem(session, Utf8(folder.path() / "dir.png"), "x", true);
    // A picture in a folder that does not exist, so its caption file cannot be created.
    AddItem(session, Utf8(folder.path() / "missing" / "m.png"), "x", true);
    AddItem(session, "", "no picture", true);
    // secret.png's caption is empty, yet its file is listed as unreadable below, so even an empty
    // caption must not replace content that was never read.
    AddItem(session, Utf8(folder.path() / "secret.png"), "", true);
    AddItem(session, Utf8(folder.path() / "fine.png"), "fine", true);
    const std::set<trovix::path_t> unreadable{CaptionPathOf(Utf8(folder.path() / "secret.png"))};

    const SaveOutcome outcome = SaveModifiedCaptions(session, 1, unreadable);

    // Four of the five items fail; only fine.png is written.
    EXPECT_EQ(outcome.failed, 4u);
    EXPECT_EQ(outcome.saved, 1u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(ItemModified(ItemAt(session, i))) << i;
        EXPECT_EQ(MemoryOf(ItemAt(session, i)).size(), 1u) << i; // pushed all the same
    }
    EXPECT_FALSE(ItemModified(ItemAt(session, 4)));
    // The failed writes left the directory and the unreadable file as they were.
    EXPECT_TRUE(fs::is_directory(folder.path() / "dir.txt"));
    EXPECT_EQ(folder.read("secret.txt"), "never shown");
    EXPECT_EQ(folder.read("fine.txt"), "fine");

    // All four failures stay counted as unsaved.
    const UnsavedCaptions unsaved = FindUnsavedCaptions(session, NamedFilesLimit);
    EXPECT_EQ(unsaved.count, 4u);
    // The item without a picture has no caption file to name, so three files are listed for a
    // count of four.
    EXPECT_EQ(unsaved.first_files.size(), 3u); // the item without picture is only counted
}

TEST(CaptionSaving, EachFileThatIsNotWrittenHasItsReason)
{
    struct ReasonCase {
        const char* what;
        std::function<void(const PictureFolder&)> prepare;
        // A fault injected into the atomic file writer for this one save; none leaves the writer
        // to fail only from the prepared file.
        trovix::_intern::atomic_file_fault fault;
        bool unreadable;
        std::string reason;
    };
    const ReasonCase cases[] = {
        {"a folder where the caption goes",
         [](const PictureFolder& folder) { fs::create_directory(folder.path() / "a.txt"); },
         trovix::_intern::atomic_file_fault::none, false, "ist ein Ordner"},
        {"a file without write permission",
         [](const PictureFolder& folder) {
             folder.caption("a.txt", "kept");
             // The file is left readable only by its owner; the save must report access denied and
             // keep "kept".
             fs::permissions(folder.path() / "a.txt", fs::perms::owner_read);
         },
         trovix::_intern::atomic_file_fault::none, false, "Zugriff verweigert"},
        {"a full disk", [](const PictureFolder&) {}, trovix::_intern::atomic_file_fault::disk_full,
         false, "Datenträger voll"},
        {"a refused open", [](const PictureFolder&) {}, trovix::_intern::atomic_file_fault::open,
         false, "Zugriff verweigert"},
        {"a failed rename", [](const PictureFolder&) {}, trovix::_intern::atomic_file_fault::rename,
         false, "Zugriff verweigert"},
        {"a caption file that could not be read",
         [](const PictureFolder& folder) { folder.caption("a.txt", "never shown"); },
         trovix::_intern::atomic_file_fault::none, true, "nicht lesbar"},
        {"a FIFO where the caption goes",
         [](const PictureFolder& folder) {
             // A named pipe where the caption goes; the save must report it as not a regular file.
             ASSERT_EQ(::mkfifo((folder.path() / "a.txt").c_str(), 0600), 0);
         },
         trovix::_intern::atomic_file_fault::none, false, "keine gewöhnliche Datei"},
        {"a symbolic link that loops",
         [](const PictureFolder& folder) {
             // Two links pointing at each other, so following a.txt never reaches a file.
             fs::create_symlink("b.lnk", folder.path() / "a.txt");
             fs::create_symlink("a.txt", folder.path() / "b.lnk");
         },
         trovix::_intern::atomic_file_fault::none, false, "Verknüpfung führt im Kreis"},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.what);
        PictureFolder folder;
        c.prepare(folder);
        json::node session;
        AddItem(session, Utf8(folder.path() / "a.png"), "new", true);
        AddItem(session, Utf8(folder.path() / "b.png"), "fine", true);
        const trovix::path_t a_txt = CaptionPathOf(Utf8(folder.path() / "a.png"));
        std::set<trovix::path_t> unreadable;
        if (c.unreadable)
            unreadable.insert(a_txt);
        // The fault stays set until reset, so it is cleared right after the save, before any
        // ASSERT below could end the case and leave it set.
        trovix::_intern::inject_atomic_file_fault(c.fault);
        const SaveOutcome outcome = SaveModifiedCaptions(session, 1, unreadable);
        trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::none);

        EXPECT_TRUE(ItemModified(ItemAt(session, 0)));
        // b.png's save goes through whatever went wrong with a.png's.
        EXPECT_FALSE(ItemModified(ItemAt(session, 1)));
        EXPECT_EQ(folder.read("b.txt"), "fine");
        // Exactly one reason, keyed by the caption file's path, not the picture's.
        ASSERT_EQ(outcome.reasons.size(), 1u);
        EXPECT_EQ(UnicodeString(outcome.reasons.at(a_txt)).utf8(), c.reason);

        const std::string text =
            UnsavedCaptionsMessage(FindUnsavedCaptions(session, NamedFilesLimit), outcome.reasons)
                .utf8();
        // The message names each failed file followed by its reason in parentheses.
        EXPECT_NE(text.find(Utf8(folder.path() / "a.txt") + " (" + c.reason + ")"),
                  std::string::npos)
            << text;
    }
}

// The reader refuses caption files over its limit: a save never writes one, whatever made
// the caption grow (its encoding or an insert), and the others are written all the same.
TEST(CaptionSaving, ACaptionTheReaderWouldRefuseIsNotWritten)
{
    const std::size_t limit = CaptionSizeLimit;
    struct SizeCase {
        const char* what;
        std::string caption; // as held in the session
        int setting;
        const char* inserted; // before the save, at the end; null for none
        bool written;
    };
    // UTF-8 with mark adds three bytes, UTF-16 two bytes per character plus a two-byte mark:
    // limit/2-1 characters make exactly limit bytes, limit/2 make limit+2; each byte of the 8-bit
    // text takes two bytes in UTF-8; an insert of "XY" after limit-1 bytes makes limit+1, "X"
    // makes limit.
    const SizeCase cases[] = {
        {"at the limit in UTF-8", std::string(limit, 'a'), 1, nullptr, true},
        {"at the limit, the mark pushes it over", std::string(limit, 'a'), 0, nullptr, false},
        {"half the limit as UTF-16 LE", std::string(limit / 2 - 1, 'a'), 2, nullptr, true},
        {"half the limit as UTF-16 BE, one over", std::string(limit / 2, 'a'), 3, nullptr, false},
        {"9 MiB as UTF-16 LE", std::string(9 << 20, 'a'), 2, nullptr, false},
        {"10 MiB of Windows-1252 as UTF-8", std::string(10 << 20, '\xE4'), 1, nullptr, false},
        {"just under the limit, an insert pushes it over", std::string(limit - 1, 'a'), 1, "XY",
         false},
        {"just under the limit, an insert fills it", std::string(limit - 1, 'a'), 1, "X", true},
        {"characters beyond U+FFFF as UTF-16",
         [&] {
             std::string text;
             // Each of these four-byte UTF-8 characters needs a surrogate pair, also four bytes,
             // in UTF-16, so the file takes as many bytes as this text plus the mark.
             for (std::size_t i = 0; i < limit / 4; ++i)
                 text += "\xF0\x9F\x98\x80";
             return text;
         }(),
         2, nullptr, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        PictureFolder folder;
        folder.caption("a.txt", "old");
        json::node session;
        AddItem(session, Utf8(folder.path() / "a.png"), c.caption, true);
        AddItem(session, Utf8(folder.path() / "b.png"), "small", true);
        // The insert goes at the end of every modified caption, "small" included.
        if (c.inserted != nullptr)
            InsertIntoCaptions(session, c.inserted, true);

        const SaveOutcome outcome = SaveModifiedCaptions(session, c.setting, nothing_unreadable);
        const trovix::path_t a_txt = CaptionPathOf(Utf8(folder.path() / "a.png"));
        EXPECT_EQ(ItemModified(ItemAt(session, 0)), !c.written);
        EXPECT_FALSE(ItemModified(ItemAt(session, 1)));
        if (c.written) {
            // A written caption file never exceeds the limit.
            EXPECT_LE(fs::file_size(folder.path() / "a.txt"), limit);
            EXPECT_TRUE(outcome.reasons.empty());
        } else {
            // A refused caption leaves the old file as it was and is reported with the "zu groß"
            // reason.
            EXPECT_EQ(folder.read("a.txt"), "old");
            ASSERT_EQ(outcome.reasons.count(a_txt), 1u);
            EXPECT_EQ(outcome.reasons.at(a_txt), u"zu groß");
        }
    }
}

TEST(CaptionSaving, TheMessageNamesTheCountAndTheFirstFiles)
{
    json::node session;
    for (int i = 0; i < 8; ++i)
        AddItem(session, "/pics/p" + std::to_string(i) + ".png", "x", true);
    // The same caption file is one caption: named once, counted once.
    AddItem(session, "/pics/p0.jpg", "x", true);
    // p0.jpg and p7.bmp share caption files with p0.png and p7.png, so the count stays at eight.
    AddItem(session, "/pics/p7.bmp", "x", true);
    const UnsavedCaptions unsaved = FindUnsavedCaptions(session, NamedFilesLimit);
    ASSERT_EQ(unsaved.count, 8u);
    // With p0 to p4 named and p5 not, the first five caption files in session order are named.
    ASSERT_EQ(unsaved.first_files.size(), NamedFilesLimit);

    const std::string text = UnsavedCaptionsMessage(unsaved).utf8();
    EXPECT_NE(text.find("8 Texte"), std::string::npos) << text;
    EXPECT_NE(text.find("/pics/p0.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("/pics/p4.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find("/pics/p5.txt"), std::string::npos) << text;
    // No backslash appears: the files are shown with forward slashes, whichever separator the
    // caption path holds.
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;

    json::node one;
    AddItem(one, "/pics/a.png", "x", true);
    // A single caption is worded "1 Text " with a space after it, which "Texte" would not match.
    EXPECT_NE(UnsavedCaptionsMessage(FindUnsavedCaptions(one, 5)).utf8().find("1 Text "),
              std::string::npos);
}

// Through the window: the menu command, the encoding menu, the notice and the session file.
struct SaveWindow : MainWindowTest {
    PictureFolder folder;

    trovix::path_t SessionFile() const
    {
        // The session file sits in the picture folder; it exists only where a test creates it.
        return trovix::path_t((folder.path() / "session.json.bin").u16string());
    }
    // The second panel of the status bar carries the notice that content was changed.
    UnicodeString Notice() const { return form->statStatus->Panels->Items[1]->Text; }
    // The names in the folder, as bytes.
    std::set<std::string> Names() const { return NamesIn(folder.path()); }
    // Static so it can also list a folder outside the fixture's, as the linked-caption test does.
    static std::set<std::string> NamesIn(const fs::path& path)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(SaveWindow, WithoutAFolderNothingIsWrittenAndTheNoticeStays)
{
    // The notice and the flag are set by hand, since without a folder nothing could set them.
    form->statStatus->Panels->Items[1]->Text = u"Inhalt wurde geändert";
    form->FModifiedShown = true;
    form->nderungspeichern1->Click();
    EXPECT_EQ(Notice(), UnicodeString(u"Inhalt wurde geändert"));
    // No folder is open, so the click writes nothing, not even a session file.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(SaveWindow, TheMenuSavesInTheCheckedEncodingAndClearsTheNotice)
{
    AddItem(form->FSession, Utf8(folder.path() / "a.png"), "abc", true);
    AddItem(form->FSession, Utf8(folder.path() / "b.png"), "same", false);
    folder.caption("b.txt", "untouched");
    // Checking this menu item selects setting 3 for the save.
    form->UTF16BE1->Checked = true;
    // Recomputes the notice from the session, which holds one modified item.
    form->UpdateModifiedStatus();
    ASSERT_TRUE(form->FModifiedShown);
    ASSERT_EQ(Notice(), UnicodeString(u"Inhalt wurde geändert"));

    // Records each message the window would show; none is expected on a full success.
    ScriptedMessages messages;
    form->nderungspeichern1->Click();

    // a.txt holds the mark and "abc" high byte first; the unmodified b.txt is not touched.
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

    // One scripted answer for the one message the failure brings up.
    ScriptedMessages messages({mrOk});
    form->nderungspeichern1->Click();

    EXPECT_TRUE(form->FModifiedShown);
    EXPECT_EQ(Notice(), UnicodeString(u"Inhalt wurde geändert"));
    ASSERT_EQ(messages.asked.size(), 1u);
    const std::string text = messages.asked[0].utf8();
    EXPECT_NE(text.find("1 Text"), std::string::npos) << text;
    EXPECT_NE(text.find(Utf8(folder.path() / "a.txt") + " (ist ein Ordner)"), std::string::npos)
        << text;
    // The failure of a.txt does not stop b.txt from being written.
    EXPECT_EQ(folder.read("b.txt"), "y");
}

// A save cut short (the process killed before the rename) leaves the caption's temporary
// file; the next opening of the folder removes it, whatever bytes the picture's name holds.
TEST_F(SaveWindow, TheNextOpeningRemovesWhatASaveCutShortLeft)
{
    // 251 bytes plus ".png" make 255, the usual longest file name, so the temporary's name can
    // keep only a part of it; the first two names hold bytes that do not form UTF-8 on their own.
    const std::string names[] = {std::string(251, '\x80') + ".png",
                                 std::string(251, '\xFC') + ".png", "M\xFCller.png"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        // The folder is emptied so each name starts from a folder holding only its picture.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            fs::remove(entry.path());
        folder.picture(name);
        json::clear_nodes(*form->FSession.data.nodes_ptr());
        AddItem(form->FSession, Utf8(folder.path() / name), "cut short", true);
        ScriptedMessages messages({mrOk});
        // The crash fault stops the save before the rename, leaving the temporary beside the
        // picture.
        trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::crash);
        form->nderungspeichern1->Click();
        trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::none);
        const std::set<std::string> left = Names();
        ASSERT_EQ(left.size(), 2u); // the picture and the temporary, whose name keeps a part
        // The temporary's name starts with '.' and the first byte of the picture's name; '.' is
        // 0x2E, below 'M' and below 0x80, so it sorts first.
        EXPECT_EQ(left.begin()->substr(0, 2), (std::string{'.', name[0]})); // '.' sorts first

        form->OpenFolder(folder.library_path());
        // After the opening the folder holds only the picture and the session file the opening
        // wrote.
        EXPECT_EQ(Names(), (std::set<std::string>{name, "session.json.bin"}));
        // Cleared so the next round starts, like the first, without a session file set.
        form->FSessionFile.clear();
    }
}

// A caption that is a symbolic link into another folder is written beside its target: what
// a save cut short left there goes at the next opening too, and nothing else there.
TEST_F(SaveWindow, TheNextOpeningRemovesWhatASaveCutShortLeftBesideALinkedCaption)
{
    lumivant_test::scratch_folder elsewhere;
    // A temporary-like name the save did not make; the cleanup must leave it alone.
    const std::string other = ".fremd.txt.0123456789ab.tmp";
    lumivant_test::put_file(elsewhere.path() / "echt.txt", "old");
    lumivant_test::put_file(elsewhere.path() / other, "not ours");
    folder.picture("a.png");
    // a.txt is a link to echt.txt in the other folder, so the save writes its temporary there.
    fs::create_symlink(elsewhere.path() / "echt.txt", folder.path() / "a.txt");
    AddItem(form->FSession, Utf8(folder.path() / "a.png"), "cut short", true);
    ScriptedMessages messages({mrOk});
    trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::crash);
    form->nderungspeichern1->Click();
    trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::none);
    // The cut-short save left its temporary beside the target, not beside the link.
    ASSERT_EQ(NamesIn(elsewhere.path()).size(), 3u); // the target, the other, the temporary

    form->OpenFolder(folder.library_path());
    EXPECT_EQ(NamesIn(elsewhere.path()), (std::set<std::string>{other, "echt.txt"}));
    // The rename never happened, so the target keeps its old text.
    EXPECT_EQ(lumivant_test::file_content(elsewhere.path() / "echt.txt"), "old");
}

TEST_F(SaveWindow, TheSessionFileIsRewrittenFirstAndOnlyWhenItExists)
{
    AddItem(form->FSession, Utf8(folder.path() / "a.png"), "abc", true);
    // The session file is set but does not exist yet.
    form->FSessionFile = SessionFile();
    form->nderungspeichern1->Click();
    // The save rewrites the session file only when one exists, so none appears here.
    EXPECT_FALSE(fs::exists(folder.path() / "session.json.bin")); // never created here

    json::node* item = ItemAt(form->FSession, 0);
    *find_child(item, json::node_search::by_name("info_text"))->data.string_ptr() = "second";
    // The item is edited and marked modified again for a second save.
    find_child(item, json::node_search::by_name("modified"))->data.value.boolean = true;
    // An empty file now exists at the session path, so the second save rewrites it.
    folder.caption("session.json.bin", "");
    form->nderungspeichern1->Click();

    // Written before the captions: it still holds the item as modified, with the old text.
    json::node stored;
    ASSERT_TRUE(json::load_json_binary(SessionFile(), &stored));
    EXPECT_TRUE(ItemModified(ItemAt(stored, 0)));
    EXPECT_EQ(ItemText(ItemAt(stored, 0), "info_text"), trovix::u8string("second"));
    // The stored item is still modified, with the history of the first save only, while a.txt
    // already holds "second": the session file was written before the captions.
    EXPECT_EQ(MemoryOf(ItemAt(stored, 0)).size(), 1u);
    EXPECT_EQ(folder.read("a.txt"), "second");
}

} // namespace
