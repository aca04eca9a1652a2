// The folder scan and the name filter, without a window (the window's adapter at the end).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "app/folder_scan.h"
#include "app/session_document.h"
#include "app_fixture.h"
#include "trovix/json/node_path.h"
#include "vcl/gui_environment.h"
#include "win32/stdio.h"

using namespace trovix::json;
namespace fs = std::filesystem;

namespace {

// What the scan made of one item: the picture's file name, the caption when there is one,
// and the item's keys in order.
struct scanned_item {
    // Holds only the text after the item's last slash or backslash, so tests can compare plain
    // file names whatever folder path the scan wrote in front.
    std::string picture;
    // Stays empty when the item has no "info_text" child, which tells a picture without a caption
    // file apart from one whose caption is the empty string.
    std::optional<std::string> caption;
    // The child names in their stored order, so a test can check both which keys a new item gets
    // and their order.
    std::vector<std::string> keys;
};

// Reads the session back into plain values: one entry per child of the items node, in the
// document's order, and an empty vector when SessionItems finds no items node.
std::vector<scanned_item> scanned(node& session)
{
    std::vector<scanned_item> result;
    const node* items = SessionItems(session);
    if (items == nullptr)
        return result;
    for (const node* item : items->data.nodes_ptr()->items) {
        scanned_item entry;
        const std::string image = ItemText(item, "image");
        // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, so a bare
        // "a.png" is kept whole while "C:\x\a.bmp" becomes "a.bmp".
        entry.picture = image.substr(image.find_last_of("\\/") + 1);
        // Only an existing child sets the caption, so "no caption file" stays nullopt rather than
        // becoming "".
        if (const node* caption = find_child(item, node_search::by_name("info_text")))
            entry.caption = string_or_empty(caption);
        // Each key node's name is collected, which is how the tests see "image", "info_text",
        // "memory" and "modified" in order.
        for (const node* key : item->data.nodes_ptr()->items)
            entry.keys.push_back(key->data.name);
        result.push_back(std::move(entry));
    }
    return result;
}

// Narrows the scan result to the file names alone, in list order, for tests that check which
// pictures were listed.
std::vector<std::string> pictures_of(node& session)
{
    std::vector<std::string> names;
    for (const scanned_item& item : scanned(session))
        names.push_back(item.picture);
    return names;
}

// Builds a caption's path in the form the tests expect in the unreadable set: the folder's library
// path, a backslash, then the name, so "odd.txt" gives library path + "\odd.txt".
trovix::path_t caption_path(const app_test::PictureFolder& folder, const std::string& name)
{
    return trovix::path_t(folder.library_path() + u"\\" + fs::path(name).u16string());
}

// Scans with the usual picture extensions and a default ScanSetup unless a test passes its own,
// and returns whatever ScanPictureFolder reports.
bool scan(const app_test::PictureFolder& folder, node& session,
          std::set<trovix::path_t>& unreadable, const ScanSetup& setup = {})
{
    return ScanPictureFolder(folder.library_path(), trovix::path_t(PictureExtensions), session,
                             setup, unreadable);
}

// A pattern library that records its calls and answers from a fixed list of stems.
struct recorded_call {
    // 1 for the regex entry and 2 for the plain entry, set by fake_regex and fake_plain, so a test
    // can tell which kind of match was asked for.
    int ordinal;
    std::u16string name;
    // The length exactly as passed, in UTF-16 units: a stem of one emoji and "x" arrives as 3,
    // since the emoji takes two units.
    std::int32_t name_length;
    std::u16string pattern;
    std::int32_t pattern_length;
    // The defaulted equality lets whole vectors of calls be compared with one EXPECT_EQ.
    bool operator==(const recorded_call&) const = default;
};
// Globals, because the fakes are plain function pointers with no captures; FakeLibrary's SetUp and
// several tests clear them so calls from one case never leak into the next.
std::vector<recorded_call> calls;
std::vector<std::u16string> matching_stems;
// Returned for any stem listed in matching_stems; tests set it to 0, 2, -1 or the undecided value
// to see how the caller reads each answer.
std::int32_t answer_for_match = 1;

// The u16string members are built from the pointers up to their null terminator, while the lengths
// are stored separately, so a test sees both the text and the count it was given.
std::int32_t record(int ordinal, const char16_t* name, std::int32_t name_length,
                    const char16_t* pattern, std::int32_t pattern_length)
{
    calls.push_back({ordinal, name, name_length, pattern, pattern_length});
    // A stem that is not listed answers 0, which the tests treat as no match.
    for (const std::u16string& stem : matching_stems)
        if (stem == name)
            return answer_for_match;
    return 0;
}
std::int32_t fake_regex(const char16_t* n, std::int32_t nl, const char16_t* p, std::int32_t pl)
{
    return record(1, n, nl, p, pl);
}
std::int32_t fake_plain(const char16_t* n, std::int32_t nl, const char16_t* p, std::int32_t pl)
{
    return record(2, n, nl, p, pl);
}
// The regex fake comes first and the plain fake second; the MatchFileName cases show regex=true
// reaching ordinal 1.
constexpr PatternCalls fake_library{&fake_regex, &fake_plain};

// Resets the three globals before each test so every test starts with no calls, no matching stems
// and 1 as the match answer.
struct FakeLibrary : ::testing::Test {
    void SetUp() override
    {
        calls.clear();
        matching_stems.clear();
        answer_for_match = 1;
    }
};

} // namespace

// Expects extensions to match without regard to case ("x.PNG", "b.Jpeg"), and a name that is only
// ".png" to count as a picture.
TEST(FolderScan, ListsPicturesByExtensionInListingOrder)
{
    app_test::PictureFolder folder;
    for (const char* name :
         {"x.PNG", "b.Jpeg", ".png", "a.bmp", "c.jpg", "x.y.png", "x.gif", "x", "a.txt"})
        folder.caption(name, "");
    // A directory named like a picture must not be listed.
    fs::create_directory(folder.path() / "z.png");
    fs::create_directory(folder.path() / "sub");
    // A picture inside a subfolder must not be listed, so the scan looks at one folder level only.
    folder.caption("sub/inner.png", "");
    // A FIFO with a picture extension must be skipped; mkfifo returning 0 means it was created.
    ASSERT_EQ(::mkfifo((folder.path() / "f.png").c_str(), 0600), 0);

    node session;
    std::set<trovix::path_t> unreadable;
    EXPECT_TRUE(scan(folder, session, unreadable));
    EXPECT_EQ(pictures_of(session),
              (std::vector<std::string>{".png", "a.bmp", "b.Jpeg", "c.jpg", "x.PNG"}));
    // Each item as a new scan leaves it, "info_text" only where a caption file exists.
    const std::vector<scanned_item> items = scanned(session);
    // items[1] is "a.bmp", which gains "info_text" because "a.txt" shares its stem; items[0]
    // ".png" has no caption file and so lacks the key.
    EXPECT_EQ(items[1].keys,
              (std::vector<std::string>{"image", "info_text", "memory", "modified"}));
    EXPECT_EQ(items[0].keys, (std::vector<std::string>{"image", "memory", "modified"}));
    // "[1]" addresses the second array element, the same "a.bmp" item, whose image is stored as
    // the folder path, a backslash and the name.
    const node* first = find_node_by_path(&session, "items/[1]");
    EXPECT_EQ(ItemText(first, "image"), folder.path().string() + "\\a.bmp");
    EXPECT_TRUE(first->data.check_state_flags(sf_array_item));
    EXPECT_TRUE(find_node_by_path(&session, "items")->data.check_state_flags(sf_array));
    // A fresh item has an empty "memory" array and a false boolean "modified".
    EXPECT_TRUE(find_node_by_path(first, "memory")->data.check_state_flags(sf_array));
    EXPECT_TRUE(find_node_by_path(first, "memory")->data.nodes_ptr()->empty());
    EXPECT_TRUE(find_node_by_path(first, "modified")->data.is_type(jt_boolean));
    EXPECT_FALSE(ItemModified(first));
}

TEST(FolderScan, FoldersWithoutPicturesGiveAnEmptyList)
{
    app_test::PictureFolder empty;
    app_test::PictureFolder only_folders;
    fs::create_directory(only_folders.path() / "a.png");
    fs::create_directory(only_folders.path() / "b");
    // A folder that does not exist, and beside it a path with a trailing slash, must both still
    // scan successfully to an empty list.
    const trovix::path_t missing = empty.library_path() + u"\\missing";
    const trovix::path_t with_separator = only_folders.library_path() + u"/";

    for (const trovix::path_t& path :
         {empty.library_path(), only_folders.library_path(), missing, with_separator}) {
        node session;
        // Pre-filled so the test can show the scan clears the set rather than adding to it.
        std::set<trovix::path_t> unreadable{u"left over"};
        // Even the missing folder yields true and an empty but present items node.
        EXPECT_TRUE(
            ScanPictureFolder(path, trovix::path_t(PictureExtensions), session, {}, unreadable));
        const node* items = SessionItems(session);
        ASSERT_NE(items, nullptr);
        EXPECT_TRUE(items->data.nodes_ptr()->empty());
        EXPECT_TRUE(unreadable.empty());
    }
}

TEST(FolderScan, ReplacesTheWholeDocument)
{
    app_test::PictureFolder folder;
    folder.caption("new.png", "");
    node session;
    // Existing keys, including a filter setting, that the scan must all drop, leaving "items" as
    // the only child.
    make_node_by_path(&session, "items/old", jt_string);
    make_node_by_path(&session, "use_filter", jt_boolean);
    make_node_by_path(&session, "use_regex", jt_boolean);
    make_node_by_path(&session, "filter", jt_string);
    std::set<trovix::path_t> unreadable;
    EXPECT_TRUE(scan(folder, session, unreadable));
    ASSERT_EQ(session.data.nodes_ptr()->size(), 1u);
    EXPECT_EQ(session.data.nodes_ptr()->items[0]->data.name, "items");
    EXPECT_EQ(pictures_of(session), std::vector<std::string>{"new.png"});

    // Only a root can hold the document: any other node is left empty.
    node* inner = make_node_by_path(&session, "inner", jt_nodes);
    make_node_by_path(inner, "x", jt_string);
    // Scanning into a non-root node fails, and the node's earlier child "x" is gone too: it ends
    // up with type jt_none.
    EXPECT_FALSE(scan(folder, *inner, unreadable));
    EXPECT_TRUE(inner->data.is_type(jt_none));
}

TEST(FolderScan, ReadsCaptionsInEveryEncoding)
{
    struct caption_case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const std::string text = "Strand \xC3\xA4\xE2\x82\xAC \xF0\x9F\x98\x80";
    // The UTF-16 cases pass an explicit byte count because the literals contain NUL bytes, and a
    // std::string built from a bare char pointer would stop at the first one.
    const std::vector<caption_case> cases = {
        {"empty", "", ""},
        {"UTF-8 without mark", text, text},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text, text},
        {"UTF-16 LE",
         std::string("\xFF\xFE"
                     "S\0t\0r\0a\0n\0d\0 \0\xE4\0\xAC\x20 \0\x3D\xD8\x00\xDE",
                     26),
         text},
        {"UTF-16 BE",
         std::string("\xFE\xFF"
                     "\0S\0t\0r\0a\0n\0d\0 \0\xE4\x20\xAC\0 \xD8\x3D\xDE\x00",
                     26),
         text},
        // No mark and no valid UTF-8: an 8-bit file of an older tool.
        {"Latin-1",
         "Gr\xF6\xDF"
         "e\r\n",
         "Gr\xC3\xB6\xC3\x9F"
         "e\r\n"},
        {"Windows-1252",
         "\x84"
         "Gr\xF6\xDF"
         "e\x93 \x80",
         "\xE2\x80\x9E"
         "Gr\xC3\xB6\xC3\x9F"
         "e\xE2\x80\x9C \xE2\x82\xAC"},
        // A UTF-8 mark in front of 8-bit bytes, as an older save with mark wrote them.
        {"UTF-8 mark on Latin-1",
         "\xEF\xBB\xBF"
         "Gr\xF6\xDF"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"a mark, then bytes that look like another",
         "\xEF\xBB\xBF\xFF\xFE"
         "ab",
         "\xC3\xBF\xC3\xBE"
         "ab"},
        {"U+FEFF after the mark",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "ab",
         "\xEF\xBB\xBF"
         "ab"},
    };
    // Each case gets a fresh folder, so one case's caption file never reaches another case's scan.
    for (const caption_case& c : cases) {
        SCOPED_TRACE(c.what);
        app_test::PictureFolder folder;
        folder.caption("a.png", "");
        // The caption file shares the stem "a" with "a.png", which is how the scan pairs them.
        folder.caption("a.txt", c.bytes);
        node session;
        std::set<trovix::path_t> unreadable;
        ASSERT_TRUE(scan(folder, session, unreadable));
        const std::vector<scanned_item> items = scanned(session);
        ASSERT_EQ(items.size(), 1u);
        // Every case expects a caption that decodes to UTF-8 and no entry in the unreadable set.
        EXPECT_EQ(items[0].caption, c.text);
        EXPECT_TRUE(unreadable.empty());
    }
}

TEST(FolderScan, CaptionPathsThatAreNoFileAreNeverOpened)
{
    struct no_file_case {
        const char* what;
        // Creates whatever should stand at the caption's path; the "missing" case creates nothing.
        void (*make)(const fs::path&);
    };
    const std::vector<no_file_case> cases = {
        {"missing", [](const fs::path&) {}},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }},
    };
    for (const no_file_case& c : cases) {
        SCOPED_TRACE(c.what);
        app_test::PictureFolder folder;
        folder.caption("a.png", "");
        c.make(folder.path() / "a.txt");
        node session;
        std::set<trovix::path_t> unreadable;
        ASSERT_TRUE(scan(folder, session, unreadable));
        const std::vector<scanned_item> items = scanned(session);
        ASSERT_EQ(items.size(), 1u);
        // Here there is no "info_text" at all, unlike an unreadable caption file, which gets an
        // empty caption.
        EXPECT_EQ(items[0].caption, std::nullopt);
        EXPECT_TRUE(unreadable.empty());
    }
}

TEST(FolderScan, CaptionsThatCannotBeReadAreEmptyAndRemembered)
{
    app_test::PictureFolder folder;
    folder.caption("odd.png", "");
    // A length of 5 keeps the embedded NUL: after the two-byte mark three bytes remain, which is
    // not a whole number of UTF-16 units.
    folder.caption("odd.txt", std::string("\xFF\xFE"
                                          "a\0b",
                                          5));
    folder.caption("huge.png", "");
    folder.caption("huge.txt", "");
    // One byte over CaptionSizeLimit must make the caption empty and unreadable; resize_file only
    // grows the file, with no data written.
    fs::resize_file(folder.path() / "huge.txt", CaptionSizeLimit + 1); // sparse
    folder.caption("limit.png", "");
    folder.caption("limit.txt", "");
    // Exactly at the limit is still read, so the caption keeps CaptionSizeLimit bytes.
    fs::resize_file(folder.path() / "limit.txt", CaptionSizeLimit);
    folder.caption("fine.png", "");
    folder.caption("fine.txt", "ok");

    node session;
    std::set<trovix::path_t> unreadable;
    ASSERT_TRUE(scan(folder, session, unreadable));
    const std::vector<scanned_item> items = scanned(session);
    // Items come in name order (fine, huge, limit, odd), which fixes which index each expectation
    // below refers to.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].picture, "fine.png");
    EXPECT_EQ(items[0].caption, "ok");
    EXPECT_EQ(items[1].caption, "");
    EXPECT_EQ(items[2].caption->size(), CaptionSizeLimit);
    EXPECT_EQ(items[3].caption, "");
    // A std::set orders its elements, so the order written in the braces does not matter.
    EXPECT_EQ(unreadable, (std::set<trovix::path_t>{caption_path(folder, "huge.txt"),
                                                    caption_path(folder, "odd.txt")}));
}

TEST(FolderScan, OpenAndReadFailuresCountAsUnreadable)
{
    app_test::PictureFolder folder;
    folder.caption("closed.png", "");
    folder.caption("closed.txt", "secret");
    folder.caption("broken.png", "");
    folder.caption("broken.txt", "secret");
    folder.caption("open.png", "");
    folder.caption("open.txt", "seen");

    ScanSetup setup;
    // The hook receives the scan's path with backslashes, so they are turned into slashes before
    // the path is used as a native file name.
    setup.open_caption = [](const char16_t* path, const char16_t* mode) -> std::FILE* {
        std::u16string name(path);
        std::replace(name.begin(), name.end(), u'\\', u'/');
        const std::string native = fs::path(name).string();
        if (name.ends_with(u"closed.txt")) {
            // Fails the open the way a denied permission would: a null result with errno set.
            errno = EACCES;
            return nullptr;
        }
        if (name.ends_with(u"broken.txt"))
            return std::fopen(native.c_str(), "a"); // every read fails
        // The other captions go through the normal open, so "open.txt" is read as usual.
        return _wfopen(path, mode);
    };
    node session;
    std::set<trovix::path_t> unreadable;
    ASSERT_TRUE(scan(folder, session, unreadable, setup));
    const std::vector<scanned_item> items = scanned(session);
    // In name order the items are broken, closed and open, so only the last keeps its text.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "");
    EXPECT_EQ(items[1].caption, "");
    EXPECT_EQ(items[2].caption, "seen");
    EXPECT_EQ(unreadable, (std::set<trovix::path_t>{caption_path(folder, "broken.txt"),
                                                    caption_path(folder, "closed.txt")}));
    // Opening for appending without writing must leave the file's content unchanged.
    EXPECT_EQ(folder.read("broken.txt"), "secret");
}

TEST(FolderScan, PicturesOfOneStemShareTheirCaption)
{
    app_test::PictureFolder folder;
    folder.caption("a.png", "");
    folder.caption("a.jpg", "");
    folder.caption("a.txt", "shared");
    // A symlink to "a.txt" counts as a caption file for "l.bmp", unlike the dangling link earlier,
    // which gave no caption.
    fs::create_symlink(folder.path() / "a.txt", folder.path() / "l.txt");
    folder.caption("l.bmp", "");
    node session;
    std::set<trovix::path_t> unreadable;
    ASSERT_TRUE(scan(folder, session, unreadable));
    const std::vector<scanned_item> items = scanned(session);
    // "a.png" and "a.jpg" both take "a.txt", so one caption file serves every picture of its stem.
    ASSERT_EQ(items.size(), 3u);
    for (const scanned_item& item : items)
        EXPECT_EQ(item.caption, "shared") << item.picture;
}

TEST(FolderScan, AnExceptionEndsTheScanWithFalse)
{
    app_test::PictureFolder folder;
    for (const char* name : {"a.png", "a.txt", "b.png", "b.txt", "c.png", "c.txt"})
        folder.caption(name, "x");
    ScanSetup setup;
    setup.open_caption = [](const char16_t* path, const char16_t* mode) -> std::FILE* {
        if (std::u16string(path).ends_with(u"b.txt"))
            throw std::runtime_error("injected");
        return _wfopen(path, mode);
    };
    node session;
    std::set<trovix::path_t> unreadable;
    // The exception does not leave ScanPictureFolder; the scan reports false, with b.png already
    // listed and c.png never reached.
    EXPECT_FALSE(scan(folder, session, unreadable, setup));
    // What was made before stays; nothing is rolled back.
    EXPECT_EQ(pictures_of(session), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(FakeLibrary, MatchFileNamePassesTheStemAndTheWholePattern)
{
    struct match_case {
        std::u16string name;
        std::u16string pattern;
        bool regex;
        std::optional<recorded_call> call;
        bool matched;
    };
    // The cases show the call's contract: an empty name makes no call and no match, an empty
    // pattern makes no call but matches, the stem ends at the first dot ("a.b.png" gives "a"), and
    // ".png" passes an empty stem of length 0.
    const std::vector<match_case> cases = {
        {u"", u"x", false, std::nullopt, false},
        {u"a.png", u"", true, std::nullopt, true},
        {u"Strand.png", u"str", false, recorded_call{2, u"Strand", 6, u"str", 3}, true},
        {u"Strand.png", u"^S", true, recorded_call{1, u"Strand", 6, u"^S", 2}, true},
        {u"a.b.png", u"a", false, recorded_call{2, u"a", 1, u"a", 1}, false},
        {u".png", u"^$", true, recorded_call{1, u"", 0, u"^$", 2}, true},
        {u"\U0001F600x.jpg", u"(?i)X", true, recorded_call{1, u"\U0001F600x", 3, u"(?i)X", 5},
         true},
    };
    // "a" is not listed, so the "a.b.png" case reaches the library but gets 0 and no match.
    matching_stems = {u"Strand", u"", u"\U0001F600x"};
    for (const match_case& c : cases) {
        calls.clear();
        EXPECT_EQ(
            MatchFileName(trovix::path_t(c.name), trovix::path_t(c.pattern), c.regex, fake_library),
            c.matched);
        // When a call is expected there must be exactly one, with that stem, pattern and ordinal.
        if (c.call)
            EXPECT_EQ(calls, std::vector<recorded_call>{*c.call});
        else
            EXPECT_TRUE(calls.empty());
    }

    // Only 1 is a match.
    for (const std::int32_t answer : {0, 2, -1}) {
        // "Strand" is a matching stem, so the library's answer alone decides the result.
        answer_for_match = answer;
        EXPECT_FALSE(MatchFileName(u"Strand.png", u"s", false, fake_library)) << answer;
    }
}

TEST_F(FakeLibrary, TheScanAsksTheLibraryOnlyWithAFilterText)
{
    app_test::PictureFolder folder;
    for (const char* name : {"img_01.png", "img_02.jpg", "other.bmp"})
        folder.caption(name, "");
    matching_stems = {u"img_01", u"img_02"};

    struct filter_case {
        ScanNameFilter filter;
        std::vector<std::string> listed;
        std::size_t calls;
        int ordinal;
    };
    // The first field turns the filter on and the second picks the regex entry (ordinal 1) over
    // the plain entry (ordinal 2); with the filter off or its text empty no call is made and every
    // picture is listed.
    const std::vector<filter_case> cases = {
        {{false, true, u"img"}, {"img_01.png", "img_02.jpg", "other.bmp"}, 0, 0},
        {{true, true, u""}, {"img_01.png", "img_02.jpg", "other.bmp"}, 0, 0},
        {{true, false, u"img"}, {"img_01.png", "img_02.jpg"}, 3, 2},
        {{true, true, u"^img"}, {"img_01.png", "img_02.jpg"}, 3, 1},
    };
    for (const filter_case& c : cases) {
        calls.clear();
        ScanSetup setup;
        setup.filter = c.filter;
        setup.patterns = fake_library;
        node session;
        std::set<trovix::path_t> unreadable;
        ASSERT_TRUE(scan(folder, session, unreadable, setup));
        EXPECT_EQ(pictures_of(session), c.listed);
        // With a filter, every picture name is asked about once: 3 pictures give 3 calls.
        ASSERT_EQ(calls.size(), c.calls);
        for (const recorded_call& call : calls) {
            EXPECT_EQ(call.ordinal, c.ordinal);
            // The pattern reaches the library exactly as typed, with no changes.
            EXPECT_EQ(call.pattern, c.filter.pattern);
        }
    }
}

TEST_F(FakeLibrary, UndecidedNamesAndTheFilterTimeAreCounted)
{
    app_test::PictureFolder folder;
    for (const char* name : {"a.png", "b.png", "c.png"})
        folder.caption(name, "");
    matching_stems = {u"a", u"b", u"c"};

    struct outcome_case {
        const char* what;
        std::int32_t answer; // the library's answer for every name
        std::chrono::nanoseconds budget;
        std::size_t asked;
        std::size_t listed;
        FilterOutcome outcome;
    };
    using std::chrono::hours;
    // The first FilterOutcome field counts names the library left undecided; the second records
    // that the time budget stopped the filter. With a zero budget, only one name is asked about
    // before the stop.
    const std::vector<outcome_case> cases = {
        {"every name decided", 1, hours(1), 3, 3, {0, false}},
        {"every name undecided", DIDIDIRUVIDOZEV_UNDECIDED, hours(1), 3, 0, {3, false}},
        {"any other answer is no match", -1, hours(1), 3, 0, {0, false}},
        // A used-up budget stops after the name being tested, which still counts.
        {"time used up: what matched so far", 1, hours(0), 1, 1, {0, true}},
        {"time used up on an undecided name", DIDIDIRUVIDOZEV_UNDECIDED, hours(0), 1, 0, {1, true}},
    };
    for (const outcome_case& c : cases) {
        calls.clear();
        answer_for_match = c.answer;
        ScanSetup setup;
        setup.filter = {true, true, u"x"};
        setup.patterns = fake_library;
        setup.filter_budget = c.budget;
        node session;
        std::set<trovix::path_t> unreadable;
        FilterOutcome outcome{7, true}; // emptied by the scan
        ASSERT_TRUE(ScanPictureFolder(folder.library_path(), trovix::path_t(PictureExtensions),
                                      session, setup, unreadable, outcome))
            << c.what;
        // A name that is asked about but not decided still appears among the calls, yet is not
        // listed.
        EXPECT_EQ(calls.size(), c.asked) << c.what;
        EXPECT_EQ(pictures_of(session).size(), c.listed) << c.what;
        EXPECT_EQ(outcome, c.outcome) << c.what;
    }

    // The last name tested with the time used up leaves nothing unlisted: no stop to report.
    app_test::PictureFolder single;
    single.caption("a.png", "");
    ScanSetup setup;
    setup.filter = {true, true, u"x"};
    setup.patterns = fake_library;
    setup.filter_budget = std::chrono::nanoseconds(0);
    answer_for_match = 1;
    node session;
    std::set<trovix::path_t> unreadable;
    FilterOutcome outcome;
    ASSERT_TRUE(ScanPictureFolder(single.library_path(), trovix::path_t(PictureExtensions), session,
                                  setup, unreadable, outcome));
    EXPECT_EQ(outcome, (FilterOutcome{0, false}));
    // Without a filter no time is counted, however small the budget.
    setup.filter.enabled = false;
    ASSERT_TRUE(ScanPictureFolder(folder.library_path(), trovix::path_t(PictureExtensions), session,
                                  setup, unreadable, outcome));
    // The disabled filter lets all three pictures through despite a zero budget.
    EXPECT_EQ(pictures_of(session).size(), 3u);
    EXPECT_EQ(outcome, (FilterOutcome{0, false}));
}

TEST(FilterOutcomeText, SaysWhatTheFilterCouldNotDo)
{
    struct text_case {
        FilterOutcome outcome;
        std::u16string text;
    };
    // The count is written with a dot between each group of three digits, so 12345 gives "12.345",
    // and once the budget has stopped the filter the message carries no count at all, even for 40.
    const std::vector<text_case> cases = {
        {{0, false}, u""},
        {{1, false}, u"Zu aufwendig für 1 Namen"},
        {{12, false}, u"Zu aufwendig für 12 Namen"},
        {{12345, false}, u"Zu aufwendig für 12.345 Namen"},
        {{123456, false}, u"Zu aufwendig für 123.456 Namen"},
        {{0, true}, u"Abgebrochen: zu aufwendig"},
        {{40, true}, u"Abgebrochen: zu aufwendig"},
    };
    for (const text_case& c : cases) {
        EXPECT_EQ(FilterOutcomeText(c.outcome), c.text) << c.outcome.undecided;
        // Short enough for the label between the check box and the window's edge.
        EXPECT_LE(c.text.size(), 30u);
    }
}

TEST(FolderScan, ASlowScanSaysSoOnce)
{
    app_test::PictureFolder folder;
    // Seventy pictures, named "0.png" to "69.png", so a scan that warned once per picture would
    // warn far more than once.
    for (int i = 0; i < 70; ++i)
        folder.caption(std::to_string(i).append(".png"), "");
    for (const bool filtered : {false, true}) {
        for (const auto after :
             {std::chrono::nanoseconds(0), std::chrono::nanoseconds(std::chrono::hours(1))}) {
            int told = 0;
            ScanSetup setup;
            setup.filter = {filtered, false, u"p"};
            setup.slow_after = after;
            setup.on_slow = [&told] { ++told; };
            node session;
            std::set<trovix::path_t> unreadable;
            ASSERT_TRUE(scan(folder, session, unreadable, setup));
            // A zero threshold warns exactly once and an hour never warns, whether the filter is
            // on or off.
            EXPECT_EQ(told, after.count() == 0 ? 1 : 0) << filtered;
        }
    }
}

// Gets the main window from MainWindowTest, so ScanFolder runs with its real controls and fields.
struct WindowScan : app_test::MainWindowTest {};

TEST_F(WindowScan, KeepsTheUnreadableCaptionsOfTheLastScan)
{
    app_test::PictureFolder folder;
    folder.caption("a.png", "");
    // A two-byte mark followed by one lone byte, which cannot be decoded, so the caption is
    // recorded as unreadable.
    folder.caption("a.txt", std::string("\xFE\xFF\0", 3));
    folder.caption("b.png", "");
    ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
    EXPECT_EQ(pictures_of(form->FSession), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(form->FUnreadableCaptions, std::set<trovix::path_t>{caption_path(folder, "a.txt")});

    // Rewriting the caption and scanning again must replace the window's set, not add to it.
    folder.caption("a.txt", "fixed");
    ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
    EXPECT_TRUE(form->FUnreadableCaptions.empty());
    EXPECT_EQ(scanned(form->FSession)[0].caption, "fixed");
}

TEST_F(WindowScan, ReadsTheFilterControlsAndAsksTheLibrary)
{
    app_test::PictureFolder folder;
    for (const char* name : {"Mein_Strand_01.png", "img_000.jpg", "img_010.jpg", "other.bmp"})
        folder.caption(name, "");
    struct control_case {
        bool use_filter;
        bool regex;
        const char16_t* text;
        std::vector<std::string> listed;
    };
    // The unfiltered order places "Mein_Strand_01.png" after "img_…", so the listing order ignores
    // case; the plain "strand" also matches "Strand" in the middle of the stem.
    const std::vector<control_case> cases = {
        {false,
         false,
         u"strand",
         {"img_000.jpg", "img_010.jpg", "Mein_Strand_01.png", "other.bmp"}},
        {true, false, u"strand", {"Mein_Strand_01.png"}},
        {true, false, u"img_??", {}},
        {true, false, u"img_???", {"img_000.jpg", "img_010.jpg"}},
        {true, true, u"^img_0*[1-9]", {"img_010.jpg"}},
        {true, true, u"(", {}},
    };
    for (const control_case& c : cases) {
        // The UTF-16 filter text is converted through fs::path so the trace can show it as a
        // narrow string.
        SCOPED_TRACE(std::string(fs::path(std::u16string(c.text)).string()));
        form->edtFilter->Text = c.text;
        form->chkUseRegex->Checked = c.regex;
        // The controls are set before each scan, since ScanFolder reads them itself.
        form->chkUseFilter->Checked = c.use_filter;
        ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
        EXPECT_EQ(pictures_of(form->FSession), c.listed);
    }
}

namespace {

struct WindowFilterOutcome : app_test::MainWindowTest {
    void SetUp() override
    {
        app_test::MainWindowTest::SetUp();
        calls.clear();
        matching_stems = {u"img_01", u"img_02"};
        answer_for_match = 1;
        // Puts the fake library in the window, so the window's scans ask it, and sets up an
        // enabled regex filter that both "img" stems match.
        form->FPatternCalls = fake_library;
        form->edtFilter->Text = u"^img";
        form->chkUseRegex->Checked = true;
        form->chkUseFilter->Checked = true;
    }
};

TEST_F(WindowFilterOutcome, TheRedLabelSaysWhatTheFilterCouldNotDo)
{
    app_test::PictureFolder folder;
    for (const char* name : {"img_01.png", "img_02.jpg", "other.bmp"})
        folder.caption(name, "");
    TLabel* const label = form->lblRegexError;
    ASSERT_FALSE(label->Visible); // "^img" is valid

    struct label_case {
        const char* what;
        std::int32_t answer;
        std::chrono::nanoseconds budget;
        std::vector<std::string> listed;
        bool visible;
        std::u16string caption;
    };
    const std::vector<label_case> cases = {
        {"two names undecided",
         DIDIDIRUVIDOZEV_UNDECIDED,
         FilterTimeBudget,
         {},
         true,
         u"Zu aufwendig für 2 Namen"},
        {"an ordinary filter hides it again",
         1,
         FilterTimeBudget,
         {"img_01.png", "img_02.jpg"},
         false,
         u""},
        {"the filter's time used up",
         1,
         std::chrono::nanoseconds(0),
         {"img_01.png"},
         true,
         u"Abgebrochen: zu aufwendig"},
        {"and an ordinary filter after it",
         1,
         FilterTimeBudget,
         {"img_01.png", "img_02.jpg"},
         false,
         u""},
    };
    for (const label_case& c : cases) {
        answer_for_match = c.answer;
        // Each case sets the window's time budget before scanning, so the zero case stops the
        // filter after its first name.
        form->FFilterTimeBudget = c.budget;
        ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
        std::vector<std::string> listed = pictures_of(form->FSession);
        // Sorted so the comparison does not depend on the order the scan listed the names in.
        std::sort(listed.begin(), listed.end());
        if (c.budget.count() == 0) {
            EXPECT_EQ(listed.size(), c.listed.size()) << c.what; // the first name listed
        } else {
            EXPECT_EQ(listed, c.listed) << c.what;
        }
        // The label is hidden again by any later scan whose filter finishes without trouble.
        EXPECT_EQ(bool(label->Visible), c.visible) << c.what;
        if (c.visible) {
            EXPECT_EQ(UnicodeString(label->Caption).str(), c.caption) << c.what;
        }
    }
}

TEST_F(WindowScan, ASlowScanShowsTheWaitCursorUntilTheCommandHasEnded)
{
    app_test::PictureFolder folder;
    folder.caption("a.png", "");
    // A scan that ends before its moment shows none (a moment no machine reaches here).
    form->FSlowScanAfter = std::chrono::hours(1);
    ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
    // With no override cursor set, the scan finished before its threshold and showed no wait
    // cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    form->FSlowScanAfter = std::chrono::nanoseconds(0);
    ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
    const QCursor* const cursor = QGuiApplication::overrideCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->shape(), Qt::WaitCursor);
    // The wait cursor stays set after ScanFolder returns and is gone once queued events have run.
    QCoreApplication::processEvents(); // the event loop runs again
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowFilterOutcome, AnInvalidPatternKeepsItsMessageAfterAnOrdinaryFilter)
{
    app_test::PictureFolder folder;
    folder.caption("img_01.png", "");
    // Makes the one name undecided, so the label shows the "too costly" text.
    answer_for_match = DIDIDIRUVIDOZEV_UNDECIDED;
    ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
    ASSERT_TRUE(form->lblRegexError->Visible);
    // Changing the text to an invalid regex replaces the caption at once, with no scan in between.
    form->edtFilter->Text = u"(";
    const std::u16string invalid = UnicodeString(form->lblRegexError->Caption).str();
    EXPECT_EQ(invalid.rfind(u"Fehler an Position", 0), 0u);
    answer_for_match = 0;
    // A later scan whose filter raises no trouble must leave the invalid-pattern message visible
    // and unchanged.
    ASSERT_TRUE(form->ScanFolder(folder.library_path(), PictureExtensions, form->FSession));
    EXPECT_TRUE(form->lblRegexError->Visible);
    EXPECT_EQ(UnicodeString(form->lblRegexError->Caption).str(), invalid);
}

} // namespace
