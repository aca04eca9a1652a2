// Inserting text into every caption and the undo: on a session document, then through the
// window's handlers.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bulk_edit.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "app_fixture.h"
#include "trovix/json/binary.h"
#include "trovix/json/node_path.h"
#include "vcl/gui_environment.h"

using namespace trovix::json;

namespace {

// One item as the tests build and read it back.
struct item_state {
    std::optional<std::string> caption;             // none: no "info_text"
    std::optional<std::vector<std::string>> memory; // none: no "memory"
    // Mirrors the item's "modified" boolean.
    bool modified = false;
    // Member-wise equality, so EXPECT_EQ can compare whole item states.
    bool operator==(const item_state&) const = default;
};

// Writes the keys in a fixed order: "image", then "info_text" and "memory" when given, then
// "modified". The key-order tests below rely on that order.
void add_item(node& session, const item_state& state)
{
    node* items = make_node_by_path(&session, "items", jt_nodes);
    items->data.state_flags |= sf_array;
    node* item = append_child(items);
    item->data.set_type(jt_nodes);
    *make_node_by_path(item, "image", jt_string)->data.string_ptr() = "/p/a.png";
    if (state.caption)
        *make_node_by_path(item, "info_text", jt_string)->data.string_ptr() = *state.caption;
    if (state.memory) {
        node* memory = make_node_by_path(item, "memory", jt_nodes);
        memory->data.state_flags |= sf_array;
        for (const std::string& text : *state.memory)
            PushLimitedBytes(text, memory, 100);
    }
    make_node_by_path(item, "modified", jt_boolean)->data.value.boolean = state.modified;
}

node& item_at(node& session, std::size_t index)
{
    // at throws for a missing index, so a test with too few items fails instead of reading past
    // the end.
    return *SessionItems(session)->data.nodes_ptr()->items.at(index);
}

// A missing caption stays nullopt and a missing history stays nullopt, so absent and empty can be
// told apart.
item_state state_of(node& item)
{
    item_state state;
    if (const node* caption = find_child(&item, node_search::by_name("info_text")))
        state.caption = string_or_empty(caption);
    if (const node* memory = find_child(&item, node_search::by_name("memory"))) {
        state.memory.emplace();
        for (const node* entry : memory->data.nodes_ptr()->items)
            state.memory->push_back(string_or_empty(entry));
    }
    state.modified = ItemModified(&item);
    return state;
}

// Key names in stored order, used to check where a caption written by the code under test ends up.
std::vector<std::string> keys_of(const node& item)
{
    std::vector<std::string> keys;
    for (const node* key : item.data.nodes_ptr()->items)
        keys.push_back(key->data.name);
    return keys;
}

// Serialises a whole document, so two calls compare documents byte for byte. A write failure is
// recorded but the text is still returned.
std::string binary_form(const node& session)
{
    std::ostringstream out;
    EXPECT_TRUE(write_binary_json(out, &session));
    return out.str();
}

using texts = std::vector<std::string>;

} // namespace

// In every case, the old caption (or "" when there was none) is expected to join the history after
// "older", and the item turns modified.
TEST(InsertIntoCaptions, PutsTheTextInFrontOrBehindAndKeepsTheOldCaption)
{
    struct insert_case {
        const char* what;
        std::optional<std::string> caption;
        std::string text;
        bool at_end;
        std::string expected;
    };
    // Split into two literals because the e right after \xDF would otherwise be read as a hex
    // digit of the escape.
    const std::string latin1 = "Gr\xFC\xDF"
                               "e \xA9";
    // The line-break cases expect an inserted CR LF to take the caption's own style (LF or CR).
    // The mixed caption keeps the CR LF as given. The multi-byte case splits its literal for the
    // same hex-digit reason as above.
    const std::vector<insert_case> cases = {
        {"front", "abc", "X", false, "Xabc"},
        {"end", "abc", "X", true, "abcX"},
        {"no caption yet", std::nullopt, "X", false, "X"},
        {"a line break only", "abc", "\r\n", false, "\r\nabc"},
        {"breaks into an LF caption", "a\nb", "x\r\ny\r\n", true, "a\nbx\ny\n"},
        {"breaks into a CR LF caption", "a\r\nb", "x\r\ny", false, "x\r\nya\r\nb"},
        {"breaks into a CR caption", "a\rb", "\r\nx", true, "a\rb\rx"},
        {"breaks into a mixed caption", "a\nb\r\nc", "\r\n", true, "a\nb\r\nc\r\n"},
        {"a space only", "abc", " ", true, "abc "},
        {"multi-byte text", "abc", "\xC3\xA4\xF0\x9F\x98\x80", false,
         "\xC3\xA4\xF0\x9F\x98\x80"
         "abc"},
        {"no UTF-8, in front", latin1, "X", false, "X" + latin1},
        {"no UTF-8, behind", latin1, "X", true, latin1 + "X"},
    };
    for (const insert_case& c : cases) {
        SCOPED_TRACE(c.what);
        node session;
        add_item(session, {c.caption, texts{"older"}, false});
        InsertIntoCaptions(session, c.text, c.at_end);
        EXPECT_EQ(state_of(item_at(session, 0)),
                  (item_state{c.expected, texts{"older", c.caption.value_or("")}, true}));
    }
}

// The integer caption is added after "modified", so the expected key order shows that the
// converted caption keeps its place. Its old value enters the history as "".
TEST(InsertIntoCaptions, ConvertsACaptionOfAnotherTypeAndKeepsKeyOrder)
{
    node session;
    add_item(session, {std::nullopt, texts{}, false});
    node& item = item_at(session, 0);
    make_node_by_path(&item, "info_text", jt_integer)->data.value.integer = 7;
    InsertIntoCaptions(session, "X", true);
    EXPECT_EQ(state_of(item), (item_state{"X", texts{""}, true}));
    EXPECT_EQ(keys_of(item), (texts{"image", "memory", "modified", "info_text"}));
}

// With ten entries already stored, the oldest ("0") is expected to drop as the old caption is
// added, so the history stays at ten.
TEST(InsertIntoCaptions, KeepsTheHistoryBounded)
{
    const texts ten{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    node session;
    add_item(session, {"abc", ten, false});
    add_item(session, {"def", std::nullopt, false});
    InsertIntoCaptions(session, "X", false);
    EXPECT_EQ(
        state_of(item_at(session, 0)),
        (item_state{"Xabc", texts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "abc"}, true}));
    // Without a history nothing is pushed (and none is made), the caption changes all the same.
    EXPECT_EQ(state_of(item_at(session, 1)), (item_state{"Xdef", std::nullopt, true}));
}

// An array entry that is a string, or an array rather than an item object, is expected to pass
// untouched.
TEST(InsertIntoCaptions, PassesByWhatIsNoItemObject)
{
    node session;
    add_item(session, {"abc", texts{}, false});
    node* items = SessionItems(session);
    node* text = append_child(items);
    text->data.set_type(jt_string);
    *text->data.string_ptr() = "stray";
    append_child(items)->data.set_type(jt_nodes);
    items->data.nodes_ptr()->items.back()->data.state_flags |= sf_array;
    // The stray string is captured in binary form to prove later that it was not touched.
    const std::string before_stray = binary_form(*text);

    InsertIntoCaptions(session, "X", false);
    EXPECT_EQ(state_of(item_at(session, 0)), (item_state{"Xabc", texts{"abc"}, true}));
    EXPECT_EQ(binary_form(*text), before_stray);
    EXPECT_TRUE(items->data.nodes_ptr()->items.back()->data.nodes_ptr()->empty());

    // No "items", or none in it: nothing at all changes.
    for (const bool with_items : {false, true}) {
        // With no "items" and with an empty "items", UndoCaptions is expected to return false and
        // leave the document byte-identical.
        node empty;
        if (with_items)
            make_node_by_path(&empty, "items", jt_nodes)->data.state_flags |= sf_array;
        const std::string before = binary_form(empty);
        InsertIntoCaptions(empty, "X", false);
        EXPECT_FALSE(UndoCaptions(empty));
        EXPECT_EQ(binary_form(empty), before);
    }
}

// Only the first item has history. The other two are expected to stay exactly as built,
// unmodified, through every undo.
TEST(UndoCaptions, StepsBackOneCheckpointPerItem)
{
    node session;
    add_item(session, {"C", texts{"A", "B"}, false});
    add_item(session, {"kept", texts{}, false});
    add_item(session, {"kept too", std::nullopt, false});

    // The third step finds no history left: the call still returns true, and the first item stays
    // at "A".
    const std::vector<item_state> steps = {
        {"B", texts{"A"}, true},
        {"A", texts{}, true},
        {"A", texts{}, true},
    };
    for (const item_state& expected : steps) {
        EXPECT_TRUE(UndoCaptions(session));
        EXPECT_EQ(state_of(item_at(session, 0)), expected);
        EXPECT_EQ(state_of(item_at(session, 1)), (item_state{"kept", texts{}, false}));
        EXPECT_EQ(state_of(item_at(session, 2)), (item_state{"kept too", std::nullopt, false}));
    }
}

// An integer as newest entry is expected to give an empty caption and be taken off, leaving {"A"}.
TEST(UndoCaptions, TakesANewestEntryOfAnotherTypeAsEmpty)
{
    node session;
    add_item(session, {std::nullopt, texts{"A"}, false});
    node& item = item_at(session, 0);
    node* memory = find_child(&item, node_search::by_name("memory"));
    append_child(memory)->data.set_type(jt_integer);
    EXPECT_TRUE(UndoCaptions(session));
    EXPECT_EQ(state_of(item), (item_state{"", texts{"A"}, true}));
    // A caption that was missing comes after the other keys.
    EXPECT_EQ(keys_of(item), (texts{"image", "memory", "modified", "info_text"}));
}

TEST(BulkEdits, InsertThenUndoGivesEveryCaptionBackByteForByte)
{
    node session;
    // Every seventh item has no caption. When i is divisible by 3 the caption ends in bytes that
    // are not UTF-8, otherwise in a UTF-8 character. Modified alternates.
    for (int i = 0; i < 1000; ++i) {
        std::optional<std::string> caption;
        if (i % 7 != 0)
            caption = std::string("caption ")
                          .append(std::to_string(i))
                          .append(i % 3 == 0 ? "\xFF\xFE" : "\xC3\xA4");
        add_item(session, {caption, texts{std::string("h").append(std::to_string(i))}, i % 2 == 0});
    }
    std::vector<item_state> before;
    std::vector<texts> keys_before;
    for (int i = 0; i < 1000; ++i) {
        before.push_back(state_of(item_at(session, i)));
        keys_before.push_back(keys_of(item_at(session, i)));
    }

    InsertIntoCaptions(session, "X", false);
    InsertIntoCaptions(session, "X", true);
    // Item 1 has a UTF-8 caption, so both inserts can be checked with their exact bytes.
    EXPECT_EQ(state_of(item_at(session, 1)).caption, "Xcaption 1\xC3\xA4X");
    EXPECT_EQ(state_of(item_at(session, 1)).memory,
              (texts{"h1", "caption 1\xC3\xA4", "Xcaption 1\xC3\xA4"}));
    // Each undo removes one of the two inserts, from the newest back.
    EXPECT_TRUE(UndoCaptions(session));
    EXPECT_EQ(state_of(item_at(session, 1)).caption, "Xcaption 1\xC3\xA4");
    EXPECT_TRUE(UndoCaptions(session));

    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        item_state expected = before[i];
        // Even items that had no caption get one written by the undo, so "info_text" is also
        // expected at the end of their keys.
        expected.caption = expected.caption.value_or(""); // the undo writes the caption
        expected.modified = true;
        EXPECT_EQ(state_of(item_at(session, i)), expected);
        texts keys = keys_before[i];
        if (!before[i].caption)
            keys.push_back("info_text");
        EXPECT_EQ(keys_of(item_at(session, i)), keys);
    }
}

// Through the window: the handlers as the user reaches them.
struct BulkEditWindow : app_test::MainWindowTest {
    app_test::PictureFolder folder;

    // Writes a picture and a caption file per name, then opens the folder in the form.
    void open(const std::vector<std::pair<std::string, std::string>>& captions)
    {
        for (const auto& [name, text] : captions) {
            folder.picture(name + ".png");
            folder.caption(name + ".txt", text);
        }
        form->OpenFolder(folder.library_path());
    }
    // Panel 0 shows the picture range and panel 1 shows the change notice.
    UnicodeString panel(int index) const { return form->statStatus->Panels->Items[index]->Text; }
    // Only views that show an item are counted, so the list holds at most as many rows as the
    // window shows.
    std::vector<std::u16string> shown() const
    {
        std::vector<std::u16string> memos;
        for (const TItemView* view : form->FItemViews)
            if (view->FItem != nullptr)
                memos.push_back(view->FMemo->Text.get().str());
        return memos;
    }
};

TEST_F(BulkEditWindow, InsertAndUndoRefreshTheRowsAndTheNotice)
{
    open({{"a", "abc"}, {"b", "def"}});
    ASSERT_EQ(shown(), (std::vector<std::u16string>{u"abc", u"def"}));
    EXPECT_EQ(panel(1).str(), u"");

    form->mmoInsert->Text = u"X";
    form->btnInsertClick(form->btnInsert);
    EXPECT_EQ(shown(), (std::vector<std::u16string>{u"Xabc", u"Xdef"}));
    EXPECT_TRUE(form->FModifiedShown);
    EXPECT_EQ(panel(1).str(), u"Inhalt wurde ge\u00E4ndert");

    // Reuses the memo's "X"; the end-insert menu handler takes the same text as the button.
    form->amEnde1Click(form->amEnde1);
    EXPECT_EQ(shown(), (std::vector<std::u16string>{u"XabcX", u"XdefX"}));
    form->amAnfang1Click(form->amAnfang1);
    EXPECT_EQ(shown(), (std::vector<std::u16string>{u"XXabcX", u"XXdefX"}));
    EXPECT_EQ(form->mmoInsert->Text.get().str(), u"X"); // left for the next insert

    // Three clicks step back to the text on disk, and the fourth click finds no more history.
    for (const char16_t* expected : {u"XabcX", u"Xabc", u"abc", u"abc"}) {
        form->Rck1Click(form->Rck1);
        EXPECT_EQ(shown().front(), expected);
    }
    // Back at the text on disk, but changed by the undo all the same.
    EXPECT_EQ(panel(1).str(), u"Inhalt wurde ge\u00E4ndert");
    // The undo changed only the session; the caption file on disk is unchanged.
    EXPECT_EQ(folder.read("a.txt"), "abc");
}

TEST_F(BulkEditWindow, AnEmptyMemoChangesNothing)
{
    open({{"a", "abc"}});
    form->statStatus->Panels->Items[1]->Text = u"untouched";
    const std::string before = binary_form(form->FSession);
    // Captured so the test can show that an empty insert does not refresh the range panel either.
    const UnicodeString range = panel(0);

    form->mmoInsert->Text = u"";
    form->btnInsertClick(form->btnInsert);
    form->amEnde1Click(form->amEnde1);
    EXPECT_EQ(binary_form(form->FSession), before);
    EXPECT_EQ(panel(0).str(), range.str());
    EXPECT_EQ(panel(1).str(), u"untouched");
    EXPECT_EQ(shown(), std::vector<std::u16string>{u"abc"});
}

TEST_F(BulkEditWindow, TheNoticeAlreadyShownIsNotWrittenAgain)
{
    open({{"a", "abc"}});
    form->mmoInsert->Text = u"X";
    form->btnInsertClick(form->btnInsert);
    ASSERT_TRUE(form->FModifiedShown);
    // Overwritten by hand, to see whether a second change writes the notice again.
    form->statStatus->Panels->Items[1]->Text = u"as it was";
    form->amEnde1Click(form->amEnde1);
    EXPECT_EQ(panel(1).str(), u"as it was");
    EXPECT_EQ(shown(), std::vector<std::u16string>{u"XabcX"});
}

TEST_F(BulkEditWindow, WithoutAFolderOnlyInsertTouchesTheStatusBar)
{
    form->statStatus->Panels->Items[0]->Text = u"range";
    form->statStatus->Panels->Items[1]->Text = u"notice";
    // With no folder, the test expects undo to touch neither panel.
    form->Rck1Click(form->Rck1);
    EXPECT_EQ(panel(0).str(), u"range");
    EXPECT_EQ(panel(1).str(), u"notice");

    form->mmoInsert->Text = u"X";
    form->btnInsertClick(form->btnInsert);
    EXPECT_FALSE(form->FModifiedShown);
    // The insert is expected to refresh the range panel for an empty folder and clear the notice,
    // without marking anything as changed.
    EXPECT_EQ(panel(0).str(), u"Bilder: 1-4/0");
    EXPECT_EQ(panel(1).str(), u"");
}

// A UTF-16 caption with a surrogate that has no partner cannot be read whole: insert, undo and
// save never write it, whatever the rest of the folder gets.
TEST_F(BulkEditWindow, ACaptionWithALoneSurrogateKeepsItsBytes)
{
    // Builds raw bytes, NULs included, from int values.
    auto bytes = [](std::initializer_list<int> values) {
        std::string text;
        for (const int value : values)
            text += static_cast<char>(value);
        return text;
    };
    struct lone_case {
        const char* label;
        std::string file;
    };
    // Each file starts with a byte-order mark, the byte order and surrogate position that its
    // label names.
    const lone_case cases[] = {
        {"high in the middle, le", bytes({0xFF, 0xFE, 'a', 0, 0x00, 0xD8, 'b', 0})},
        {"low in the middle, le", bytes({0xFF, 0xFE, 'a', 0, 0x00, 0xDC, 'b', 0})},
        {"high at the start, le", bytes({0xFF, 0xFE, 0x3D, 0xD8, 'b', 0})},
        {"low at the start, le", bytes({0xFF, 0xFE, 0x00, 0xDE, 'b', 0})},
        {"high at the end, le", bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8})},
        {"low at the end, le", bytes({0xFF, 0xFE, 'a', 0, 0x00, 0xDE})},
        {"two highs, le", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE})},
        {"high in the middle, be", bytes({0xFE, 0xFF, 0, 'a', 0xD8, 0x00, 0, 'b'})},
        {"low in the middle, be", bytes({0xFE, 0xFF, 0, 'a', 0xDC, 0x00, 0, 'b'})},
        {"high at the start, be", bytes({0xFE, 0xFF, 0xD8, 0x3D, 0, 'b'})},
        {"low at the start, be", bytes({0xFE, 0xFF, 0xDE, 0x00, 0, 'b'})},
        {"high at the end, be", bytes({0xFE, 0xFF, 0, 'a', 0xD8, 0x3D})},
        {"low at the end, be", bytes({0xFE, 0xFF, 0, 'a', 0xDE, 0x00})},
    };
    const auto name = [](std::size_t i) {
        std::string text = "lone";
        text += std::to_string(i);
        return text;
    };
    // "a" comes first, so its readable caption is row 0 and the lone-surrogate files follow it.
    std::vector<std::pair<std::string, std::string>> captions{{"a", "plain"}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        captions.emplace_back(name(i), cases[i].file);
    open(captions);
    ASSERT_EQ(shown().size(), 4u); // the rows that fit; the rest are checked on disk
    // Row 1 is lone0; a caption that cannot be read whole is expected to show as empty.
    EXPECT_EQ(shown()[1], u"");

    // From a string, not the literal: GCC 12 in a Release build takes that copy here for an
    // overlapping one (-Wrestrict).
    form->mmoInsert->Text = UnicodeString(std::u16string(u"X"));
    // Insert, undo and insert again, so "a" ends up with a single X. Saving then answers its one
    // message with OK.
    form->btnInsertClick(form->btnInsert);
    form->Rck1Click(form->Rck1);
    form->btnInsertClick(form->btnInsert);
    app_test::ScriptedMessages messages({mrOk});
    form->nderungspeichern1->Click();

    EXPECT_EQ(folder.read("a.txt"), "Xplain");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        // Every lone-surrogate file must still hold exactly the bytes it was created with.
        EXPECT_EQ(folder.read(name(i).append(".txt")), cases[i].file);
    }
    ASSERT_EQ(messages.asked.size(), 1u); // they are named, the change is kept
    // The message is expected to name the first file it kept.
    EXPECT_NE(messages.asked[0].utf8().find("lone0.txt"), std::string::npos);
}
