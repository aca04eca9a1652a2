// Pictures that share one caption file (a.png, a.jpg: a.txt) are one caption: which items
// belong together, how a session of an older run whose copies differ is made one, and through
// the window the edit, insert, undo and save of such a caption.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTest>

#include "app/caption_saving.h"
#include "app/item_view.h"
#include "app/shared_captions.h"
#include "app_fixture.h"
#include "session_items.h"
#include "trovix/json/binary.h"

namespace {

using namespace app_test;

// Each pair is checked through both CaptionPathOf and CaptionKeyOf, and the two must agree. The
// file name is cut at its first dot, so "a.b.png" keeps "a" and joins "a.png". A dot in the folder
// cuts nothing, letter case counts, and ".png" and ".jpg" share the empty stem.
TEST(SharedCaptions, ItemsBelongTogetherExactlyWhenTheirCaptionFileIsTheSame)
{
    const struct {
        std::string a, b;
        bool shared;
    } cases[] = {
        {"/p/a.png", "/p/a.jpg", true},
        {"/p/a.png", "/p/a.b.png", true},
        {"/p/a.png", "/p/ab.png", false},
        {"/p/a.png", "/p/A.png", false}, // another file on this system
        {"/p/a.png", "/q/a.png", false},
        {"/p.d/a.png", "/p.d/a.bmp", true}, // a '.' in the folder cuts nothing
        {"/p.d/a.png", "/p.e/a.png", false},
        {"C:\\p\\a.png", "C:\\p\\a.jpg", true},
        {"/p/.png", "/p/.jpg", true},
        {"/p/.png", "/p/x.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " " + c.b);
        EXPECT_EQ(CaptionPathOf(c.a) == CaptionPathOf(c.b), c.shared);
        EXPECT_EQ(CaptionKeyOf(c.a) == CaptionKeyOf(c.b), c.shared);
    }
    // An empty path gives an empty key. The group test below relies on that key never joining
    // anything.
    EXPECT_EQ(CaptionKeyOf(""), "");
}

TEST(SharedCaptions, GroupsHoldTwoOrMoreItemsInListOrder)
{
    json::node session;
    json::node* a_jpg = AddItem(session, "/p/a.jpg", "x", false);
    AddItem(session, "/p/b.png", "x", false);
    json::node* a_png = AddItem(session, "/p/a.png", "x", false);
    json::node* c_png = AddItem(session, "/p/c.png", "x", false);
    // Both picture-less items have the same empty image, yet neither may form a group.
    AddItem(session, "", "x", false); // no picture: shares with nobody
    AddItem(session, "", "x", false);
    json::node* a_b = AddItem(session, "/p/a.b.bmp", "x", false);
    json::node* c_jpg = AddItem(session, "/p/c.jpg", "x", false);

    const std::vector<CaptionGroup> groups = SharedCaptionGroups(session);
    // b.png has no partner, so it forms no group and only two groups remain.
    ASSERT_EQ(groups.size(), 2u);
    // Groups come in the order of their first member, and members in list order. a.b.bmp joins the
    // "a" group through the first-dot cut.
    EXPECT_EQ(groups[0], (CaptionGroup{a_jpg, a_png, a_b}));
    EXPECT_EQ(groups[1], (CaptionGroup{c_png, c_jpg}));
}

// One item of a group as it stands in the session document.
struct Copy {
    std::optional<std::string> caption;
    std::vector<std::string> memory;
    bool modified;
    bool operator==(const Copy&) const = default;
};

// A missing "info_text" stays nullopt, so an item without a caption differs from one whose caption
// is empty.
Copy CopyOf(json::node* item)
{
    Copy copy{std::nullopt, MemoryOf(item), ItemModified(item)};
    if (const json::node* text = json::find_child(item, json::node_search::by_name("info_text")))
        copy.caption = json::string_or_empty(text);
    return copy;
}

json::node* AddCopy(json::node& session, const std::string& image, const Copy& copy)
{
    json::node* item = AddItem(session, image, copy.caption, copy.modified);
    for (const std::string& entry : copy.memory)
        PushLimitedBytes(entry, ItemMemory(item), 10);
    return item;
}

TEST(SharedCaptions, CopiesThatDifferBecomeOne)
{
    struct Case {
        const char* what;
        std::vector<Copy> copies;           // a.jpg, a.png, a.bmp in list order
        std::optional<std::string> on_disk; // what a.txt holds, or unreadable
        Copy expected;
    };
    // The expected results follow these rules. A modified copy beats unmodified ones, and of
    // several modified copies the later one wins. With nothing modified, the copy whose text
    // matches the file wins. If none matches, the file's text is kept with the last copy's history
    // ("draussen" with {"m3"}). If the file is unreadable, the last copy is taken whole.
    const Case cases[] = {
        {"the pending edit wins over the saved text",
         {{"alt", {}, false}, {"neu", {"alt"}, true}, {"alt", {}, false}},
         "alt",
         {"neu", {"alt"}, true}},
        {"of two edits the later one, as an older save wrote it",
         {{"eins", {"m1"}, true}, {"zwei", {"m2"}, true}, {"alt", {}, false}},
         "alt",
         {"zwei", {"m2"}, true}},
        {"none changed: the file says which was saved last",
         {{"JPG-Text", {"JPG-Text"}, false}, {"alt", {}, false}, {"alt", {}, false}},
         "JPG-Text",
         {"JPG-Text", {"JPG-Text"}, false}},
        {"none changed, the file holds neither: its text",
         {{"eins", {"m1"}, false}, {"zwei", {}, false}, {"drei", {"m3"}, false}},
         "draussen",
         {"draussen", {"m3"}, false}},
        {"none changed, the file unreadable: the last one",
         {{"eins", {"m1"}, false}, {"zwei", {}, false}, {std::nullopt, {}, false}},
         std::nullopt,
         {std::nullopt, {}, false}},
        {"only the history differs: the last one's",
         {{"x", {"m1"}, false}, {"x", {"m2", "m3"}, false}, {"x", {"m2", "m3"}, false}},
         std::nullopt,
         {"x", {"m2", "m3"}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json::node session;
        std::vector<json::node*> items;
        for (const char* image : {"/p/a.jpg", "/p/a.png", "/p/a.bmp"})
            items.push_back(AddCopy(session, image, c.copies[items.size()]));
        // b.png lies outside the group and must come through unchanged.
        json::node* other = AddCopy(session, "/p/b.png", {"b", {"mb"}, false});
        std::vector<trovix::path_t> asked;
        // Every path the unifier asks for is recorded, and `on_disk` is answered each time.
        const CaptionFileReader read = [&](const trovix::path_t& file) {
            asked.push_back(file);
            return c.on_disk;
        };

        // Only the a.* group exists, so one group is reported.
        EXPECT_EQ(UnifySharedCaptions(session, read).size(), 1u);

        for (json::node* item : items)
            EXPECT_EQ(CopyOf(item), c.expected);
        EXPECT_EQ(CopyOf(other), (Copy{"b", {"mb"}, false}));
        // The disk is asked only where no edit is pending and the texts differ.
        const bool texts_differ = c.copies[0].caption != c.copies[1].caption ||
                                  c.copies[1].caption != c.copies[2].caption;
        // Only the first two copies' flags are checked, because no case marks the third copy
        // modified.
        const bool ask = texts_differ && !c.copies[0].modified && !c.copies[1].modified;
        // When the disk is asked, it is asked once, for a.txt, which is the caption path of all
        // three images.
        EXPECT_EQ(asked, ask ? std::vector<trovix::path_t>{CaptionPathOf("/p/a.png")}
                             : std::vector<trovix::path_t>{});
    }
}

// Through the window: a.jpg and a.png share a.txt; b.png has its own caption.
struct SharedCaptionWindow : MainWindowTest {
    PictureFolder folder;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"a.jpg", "a.png", "b.png"})
            folder.picture(name);
    }
    void Open() { form->OpenFolder(folder.library_path()); }
    TItemView* Row(std::size_t index) const { return form->FItemViews.at(index); }
    // Views without an item are skipped, so the vector holds only rows that show a picture.
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> memos;
        for (const TItemView* view : form->FItemViews)
            if (view->FItem != nullptr)
                memos.push_back(view->FMemo->Text.get().str());
        return memos;
    }
    // Replaces a row's caption by typing, as the user does.
    void Type(std::size_t row, const char* text) const
    {
        // Ctrl+A selects the whole memo, so the typed text replaces the caption instead of being
        // added to it.
        QWidget* memo = Row(row)->FMemo->widget();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(memo, text);
    }
    Copy Item(std::size_t index) const
    {
        // ItemAt takes a non-const node, but the document is only read here.
        return CopyOf(ItemAt(const_cast<json::node&>(form->FSession), index));
    }
    // Only rows 0 and 1 are checked, which are a.jpg and a.png. Comparing whole Copy values also
    // requires equal histories and modified flags.
    void ExpectOneCaption(const std::u16string& shown, const std::string& stored) const
    {
        EXPECT_EQ(Shown()[0], shown);
        EXPECT_EQ(Shown()[1], shown);
        EXPECT_EQ(Item(0).caption, stored);
        EXPECT_EQ(Item(0), Item(1));
    }
};

TEST_F(SharedCaptionWindow, AnEditShowsInEveryRowOfTheCaptionAtOnce)
{
    folder.caption("a.txt", "alt");
    folder.caption("b.txt", "b");
    Open();
    // Rows follow the folder: a.jpg, a.png, b.png.
    ASSERT_EQ(Shown(), (std::vector<std::u16string>{u"alt", u"alt", u"b"}));

    // Typing in the a.png row must also change the a.jpg row and mark it modified, while b.png
    // stays unmodified.
    Type(1, "PNG");
    ExpectOneCaption(u"PNG", "PNG");
    EXPECT_TRUE(Item(0).modified);
    EXPECT_EQ(Shown()[2], u"b");
    EXPECT_FALSE(Item(2).modified);
    EXPECT_TRUE(Row(0)->FTrackChanges);
    EXPECT_TRUE(form->FModifiedShown);

    // And the other way round.
    Type(0, "JPG-Text");
    ExpectOneCaption(u"JPG-Text", "JPG-Text");
}

TEST_F(SharedCaptionWindow, InsertUndoAndSaveChangeTheCaptionOnce)
{
    folder.caption("a.txt", "alt");
    folder.caption("b.txt", "b");
    Open();
    Type(0, "JPG-Text");
    // After nderungspeichern1Click, a.txt on disk holds the typed text.
    form->nderungspeichern1Click(form->nderungspeichern1);
    EXPECT_EQ(folder.read("a.txt"), "JPG-Text");
    ExpectOneCaption(u"JPG-Text", "JPG-Text");

    form->mmoInsert->Text = u" Y";
    form->amEnde1Click(form->amEnde1);
    ExpectOneCaption(u"JPG-Text Y", "JPG-Text Y");
    form->nderungspeichern1Click(form->nderungspeichern1);
    EXPECT_EQ(folder.read("a.txt"), "JPG-Text Y");
    // The shared history is expected to hold exactly these three entries in this order.
    EXPECT_EQ(Item(0).memory, (std::vector<std::string>{"JPG-Text", "JPG-Text", "JPG-Text Y"}));

    // Two Rck1Click calls bring both rows back to "JPG-Text". Since that no longer matches a.txt,
    // the item counts as modified again.
    form->Rck1Click(form->Rck1);
    form->Rck1Click(form->Rck1);
    ExpectOneCaption(u"JPG-Text", "JPG-Text");
    EXPECT_TRUE(Item(1).modified);
    form->nderungspeichern1Click(form->nderungspeichern1);
    EXPECT_EQ(folder.read("a.txt"), "JPG-Text");
    // Writing the shared caption must leave b.txt alone, and afterwards no item is left modified.
    EXPECT_EQ(folder.read("b.txt"), "b");
    EXPECT_FALSE(form->IsAnyItemModified());
}

TEST_F(SharedCaptionWindow, ASessionOfAnOlderRunWhoseCopiesDifferOpensAsOneCaption)
{
    // The older run saved "JPG-Text" from the first row while the second kept "alt".
    folder.caption("a.txt", "JPG-Text");
    json::node older;
    AddCopy(older, Utf8(folder.path() / "a.jpg"), {"JPG-Text", {"JPG-Text"}, false});
    AddCopy(older, Utf8(folder.path() / "a.png"), {"alt", {}, false});
    AddCopy(older, Utf8(folder.path() / "b.png"), {"b", {}, false});
    // Opening the folder is expected to read this session file, made with the two copies
    // differing.
    ASSERT_TRUE(json::save_json_binary(Lib(folder.path() / "session.json.bin"), &older));

    Open();
    ExpectOneCaption(u"JPG-Text", "JPG-Text");
    // Nothing is modified and a.txt holds "JPG-Text", so the a.jpg copy wins, history included,
    // for the a.png item too.
    EXPECT_EQ(Item(1), (Copy{"JPG-Text", {"JPG-Text"}, false}));

    // An edit now goes into both, as after a scan.
    Type(1, "neu");
    ExpectOneCaption(u"neu", "neu");
}

TEST_F(SharedCaptionWindow, EightBitCaptionsAreShownAndSavedAsText)
{
    // A Latin-1 file, and an older run's session that kept such a caption as its bytes.
    folder.caption("a.txt", "Gr\xF6\xDF"
                            "e");
    folder.caption("b.txt", "\xFC"
                            "ber");
    Open();
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Größe", u"Größe", u"über"}));
    // Showing the caption must not rewrite the 8-bit file.
    EXPECT_EQ(folder.read("a.txt"), "Gr\xF6\xDF"
                                    "e"); // unchanged: never written

    json::node older;
    AddCopy(older, Utf8(folder.path() / "b.png"),
            {"\xFC"
             "ber",
             {"Gr\xF6\xDF"
              "e"},
             false});
    // Pending changes are settled before the session file is replaced and the folder reopened.
    ASSERT_TRUE(form->ConfirmSaveChanges());
    ASSERT_TRUE(json::save_json_binary(Lib(folder.path() / "session.json.bin"), &older));
    Open();
    // The session lists only b.png, so only that row is shown.
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"über"}));

    // With UTF16LE1 checked, the next write of b.txt is expected as a little-endian UTF-16 text.
    // Rck1Click first brings back the 8-bit history entry, shown decoded.
    form->UTF16LE1->Checked = true;
    form->Rck1Click(form->Rck1);
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Größe"}));
    form->nderungspeichern1Click(form->nderungspeichern1);
    // The explicit length of 12 is needed because the bytes contain zeros: two bytes of byte-order
    // mark plus five characters of two bytes each.
    EXPECT_EQ(folder.read("b.txt"), std::string("\xFF\xFE"
                                                "G\0r\0\xF6\0\xDF\0e\0",
                                                12));
}

} // namespace
