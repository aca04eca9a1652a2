// The file filter: the validation label, the enable states, "Filter anwenden" and the
// filter state in the session file, driven through the window's controls.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <QRect>

#include "app/app_fixture.h"
#include "app/file_filter.h"
#include "app/session_document.h"
#include "trovix/json/binary.h"
#include "trovix/json/node_path.h"

namespace {

using namespace app_test;
using namespace trovix::json;

// A scripted stand-in for ordinals 3 and 4 that records what it was asked.
struct FakeLibrary {
    // The counters and last_ fields record how the code under test called the fake. code and text
    // are the scripted answers. All of them are static, so state left by one test reaches the next
    // unless reset runs first.
    static inline int validations = 0;
    static inline int messages = 0;
    static inline std::u16string last_pattern;
    static inline std::int32_t last_length = -1;
    static inline std::int32_t last_code = 0;
    static inline std::int32_t code = 0;
    static inline const char16_t* text = nullptr;

    // Clears every counter and record and sets what validate and message will return. last_length
    // starts at -1 and last_code at 0, so a call that never happened can be told apart from one
    // that did.
    static void reset(std::int32_t result, const char16_t* message)
    {
        validations = messages = 0;
        last_pattern.clear();
        last_length = -1;
        last_code = 0;
        code = result;
        text = message;
    }
    // Returns the scripted code whatever the pattern is. It keeps the pattern and length exactly
    // as passed, so a test can check how the text was handed over.
    static std::int32_t validate(const char16_t* pattern, std::int32_t length)
    {
        ++validations;
        last_pattern = pattern;
        last_length = length;
        return code;
    }
    // Returns the scripted text, which may be null, so the caller's handling of a missing message
    // can be tested.
    static const char16_t* message(std::int32_t asked)
    {
        ++messages;
        last_code = asked;
        return text;
    }
    // The pair of function pointers that goes to ValidateFilterText or ScopedValidationCalls in
    // place of the library.
    static constexpr ValidationCalls calls{&validate, &message};
};

// Gives the same 32 bits as a signed value. For example, 0xF0001072u becomes a negative code, as
// the library would return it.
std::int32_t marked(std::uint32_t code)
{
    return static_cast<std::int32_t>(code);
}

// Plain pointers in the table: GCC 12 gives a false -Wmaybe-uninitialized for a table of
// aggregates that hold strings.
struct controls_case {
    bool use_filter;
    bool use_regex;
    const char16_t* text;
};

// One row of the table. The controls are the input. code and message are the fake's answers.
// visible and caption are the expected label. validations and messages are how often each fake
// function must be called.
struct validation_case {
    const char* what;
    controls_case controls;
    std::int32_t code;
    const char16_t* message;
    bool visible;
    const char16_t* caption;
    int validations;
    int messages;
};

// The rows show when the library is asked. With the filter off, with a plain pattern, or with
// empty text it is never asked. Codes 0xF0001072 and 0xFFFFFFFF take the library's own text, and
// an empty caption when that text is null. 0x80000001 and 0x7FFFFFFF take InvalidPatternText
// without a message call.
TEST(ValidateFilterText, Cases)
{
    const validation_case cases[] = {
        {"filter off", {false, true, u"("}, marked(0xF0001072u), u"x", false, u"", 0, 0},
        {"plain pattern", {true, false, u"("}, marked(0xF0001072u), u"x", false, u"", 0, 0},
        {"empty text", {true, true, u""}, marked(0xF0001072u), u"x", false, u"", 0, 0},
        {"valid", {true, true, u"^img"}, 0, u"x", false, u"", 1, 0},
        {"marked code: the library's text",
         {true, true, u"("},
         marked(0xF0001072u),
         u"Fehler an Position 2: ) fehlt",
         true,
         u"Fehler an Position 2: ) fehlt",
         1,
         1},
        {"marked code, no text", {true, true, u"("}, marked(0xFFFFFFFFu), nullptr, true, u"", 1, 1},
        {"unmarked code",
         {true, true, u"("},
         marked(0x80000001u),
         u"x",
         true,
         InvalidPatternText,
         1,
         0},
        {"negative but unmarked",
         {true, true, u"("},
         -1 & 0x7FFFFFFF,
         u"x",
         true,
         InvalidPatternText,
         1,
         0},
    };
    for (const auto& c : cases) {
        FakeLibrary::reset(c.code, c.message);
        const ValidationLabel label = ValidateFilterText(
            FilterControls{c.controls.use_filter, c.controls.use_regex, c.controls.text},
            FakeLibrary::calls);
        EXPECT_EQ(label.visible, c.visible) << c.what;
        // The caption is compared only when the label shows, since a hidden label's text is not
        // part of the rule.
        if (c.visible) {
            EXPECT_EQ(label.caption, std::u16string(c.caption)) << c.what;
        }
        EXPECT_EQ(FakeLibrary::validations, c.validations) << c.what;
        EXPECT_EQ(FakeLibrary::messages, c.messages) << c.what;
        // last_code means something only if message was called. Otherwise it still holds the 0
        // from reset.
        if (c.messages > 0) {
            EXPECT_EQ(FakeLibrary::last_code, c.code) << c.what;
        }
    }
}

TEST(ValidateFilterText, PassesTheWholeTextWithItsLengthInUnits)
{
    FakeLibrary::reset(0, nullptr);
    // Traced: space, 'a', the emoji as a surrogate pair of two units, and a space give 5 UTF-16
    // units, not 4 code points. The spaces at both ends must reach the library untrimmed.
    const std::u16string text = u" a\U0001F600 ";
    ValidateFilterText({true, true, text}, FakeLibrary::calls);
    EXPECT_EQ(FakeLibrary::last_pattern, text);
    EXPECT_EQ(FakeLibrary::last_length, 5);
}

// use_filter starts as a string and filter as an integer, and use_regex is missing.
// StoreFilterState must retype the first two and create the third, while items stays in place.
TEST(StoreFilterState, MakesOrConvertsTheThreeKeys)
{
    node session;
    make_node_by_path(&session, "items", jt_nodes);
    // Keys of the wrong type, as an old or foreign session file may hold them.
    make_node_by_path(&session, "use_filter", jt_string);
    make_node_by_path(&session, "filter", jt_integer);
    StoreFilterState(session, {true, false, u"Strände*"});

    const node* use_filter = find_node_by_path(&session, "use_filter");
    const node* use_regex = find_node_by_path(&session, "use_regex");
    const node* filter = find_node_by_path(&session, "filter");
    ASSERT_TRUE(use_filter && use_regex && filter);
    ASSERT_TRUE(use_filter->data.is_type(jt_boolean));
    ASSERT_TRUE(use_regex->data.is_type(jt_boolean));
    ASSERT_TRUE(filter->data.is_type(jt_string));
    EXPECT_TRUE(use_filter->data.value.boolean);
    EXPECT_FALSE(use_regex->data.value.boolean);
    // The filter is stored as UTF-8: 'ä' becomes the two bytes C3 A4.
    EXPECT_EQ(*filter->data.string_ptr(), "Str\xC3\xA4nde*");
    EXPECT_NE(SessionItems(session), nullptr);
}

// ---------------------------------------------------------------------------------------
// Through the window.

std::string file_name_of(const trovix::u8string& path)
{
    // Cuts after the last '/' or '\\'. A path with no separator is returned whole.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string(path) : std::string(path.substr(cut + 1));
}

// A set, so the order of the items does not matter. With no items node the result is empty.
std::set<std::string> listed(const TLumivant_MainForm& form)
{
    std::set<std::string> names;
    if (const node* items = SessionItems(form.FSession))
        for (const node* item : *items->data.nodes_ptr())
            names.insert(file_name_of(ItemText(item, "image")));
    return names;
}

struct FilterWindow : MainWindowTest {
    PictureFolder pictures;

    // Every picture here is 8 by 8 pixels; only its name matters to these tests.
    void add(const std::string& name) { pictures.picture(name, 8, 8); }
    void open() { form->OpenFolder(pictures.library_path()); }
    fs::path session_file() const { return pictures.path() / "session.json.bin"; }

    // Sets both boxes before the text, so the text change sees the final box states.
    void set_filter(bool regex, const std::u16string& text)
    {
        form->chkUseFilter->Checked = true;
        form->chkUseRegex->Checked = regex;
        form->edtFilter->Text = UnicodeString(text);
    }
    // Clears the edit, then sets each prefix in turn, so each change runs as a keystroke would.
    // For example, "(a)" passes through "(", "(a" and "(a)". The prefixes are counted in UTF-16
    // units.
    void type(const std::u16string& text)
    {
        form->edtFilter->Text = u"";
        for (std::size_t i = 1; i <= text.size(); ++i)
            form->edtFilter->Text = UnicodeString(text.substr(0, i));
    }
    void apply() { form->btnFilter->Click(); }

    // Marks the first item modified, as an edit in its row would.
    void modify_first_item()
    {
        // A failed ASSERT here only returns from this helper; the calling test goes on.
        node* items = SessionItems(form->FSession);
        ASSERT_NE(items, nullptr);
        ASSERT_FALSE(items->data.nodes_ptr()->empty());
        node* modified = MakeTypedNode((*items->data.nodes_ptr())[0], "modified", jt_boolean);
        ASSERT_NE(modified, nullptr);
        modified->data.value.boolean = true;
        // The form is told after the flag is set, so IsAnyItemModified and the close questions see
        // the edit.
        form->UpdateModifiedStatus();
    }

    // The session file as the next open would read it.
    bool read_session(node& target) const
    {
        // Reads the file from disk, not form->FSession, so only state that was actually written
        // counts.
        return load_json_binary(trovix::path_t(session_file().u16string()), &target);
    }
};

// Checking the box only enables the controls. It neither filters nor rescans: b.png, added after
// the open, stays unlisted, and no question is asked.
TEST_F(FilterWindow, CheckingTheBoxOnlyEnables)
{
    add("a.png");
    open();
    add("b.png"); // not listed until the folder is scanned again
    ScriptedMessages messages;
    EXPECT_FALSE(form->chkUseRegex->Enabled);
    EXPECT_FALSE(form->btnFilter->Enabled);

    form->chkUseFilter->Checked = true;
    EXPECT_TRUE(form->chkUseRegex->Enabled);
    EXPECT_TRUE(form->btnFilter->Enabled);
    EXPECT_TRUE(form->edtFilter->Enabled);
    EXPECT_EQ(listed(*form), (std::set<std::string>{"a.png"}));
    EXPECT_TRUE(messages.asked.empty());
}

// The filter is set before the open. Unchecking reopens the folder unfiltered, which lists
// drop.png again, and writes use_filter as false to the session file.
TEST_F(FilterWindow, UncheckingDisablesAndReopensUnfiltered)
{
    add("keep.png");
    add("drop.png");
    form->chkUseFilter->Checked = true;
    form->edtFilter->Text = u"keep";
    open();
    apply();
    ASSERT_EQ(listed(*form), (std::set<std::string>{"keep.png"}));

    ScriptedMessages messages; // nothing modified: no question
    form->chkUseFilter->Checked = false;
    EXPECT_FALSE(form->chkUseRegex->Enabled);
    EXPECT_FALSE(form->btnFilter->Enabled);
    EXPECT_EQ(listed(*form), (std::set<std::string>{"drop.png", "keep.png"}));
    EXPECT_TRUE(messages.asked.empty());
    node stored;
    ASSERT_TRUE(read_session(stored));
    const node* use_filter = find_node_by_path(&stored, "use_filter");
    ASSERT_NE(use_filter, nullptr);
    EXPECT_FALSE(use_filter->data.value.boolean);
}

// Abort leaves the filtered list and the modified item in place, though the controls are disabled.
// Checking again asks nothing. The apply then asks once, the answer No drops the edit, and the
// item is no longer modified.
TEST_F(FilterWindow, UncheckingWithAModifiedItemAsksFirst)
{
    add("keep.png");
    add("drop.png");
    set_filter(false, u"keep");
    open();
    apply();
    modify_first_item();

    {
        // Abort: the box stays unchecked over the filtered list, nothing else changes.
        ScriptedMessages messages({mrAbort});
        form->chkUseFilter->Checked = false;
        EXPECT_EQ(messages.asked.size(), 1u);
        EXPECT_FALSE(form->chkUseRegex->Enabled);
        EXPECT_FALSE(form->btnFilter->Enabled);
        EXPECT_EQ(listed(*form), (std::set<std::string>{"keep.png"}));
        EXPECT_TRUE(form->IsAnyItemModified());
        EXPECT_TRUE(fs::exists(session_file()));
    }
    {
        // Checking it again and applying brings list and box back together.
        ScriptedMessages messages({mrNo});
        form->chkUseFilter->Checked = true;
        EXPECT_TRUE(messages.asked.empty());
        apply();
        EXPECT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(listed(*form), (std::set<std::string>{"keep.png"}));
        EXPECT_FALSE(form->IsAnyItemModified());
    }
}

// The regex box is expected to be checked by default. Unchecking it hides the label, and checking
// it again shows the error again without retyping.
TEST_F(FilterWindow, ValidationLabelFollowsTextAndBoxes)
{
    TLabel* const label = form->lblRegexError;
    form->chkUseFilter->Checked = true;
    ASSERT_TRUE(form->chkUseRegex->Checked);

    type(u"(");
    EXPECT_TRUE(label->Visible);
    const std::u16string shown = UnicodeString(label->Caption).str();
    // rfind at position 0 checks only the start of the text, since the rest comes from the
    // library.
    EXPECT_EQ(shown.rfind(u"Fehler an Position 2: ", 0), 0u);

    type(u"(a)");
    EXPECT_FALSE(label->Visible);
    type(u"(");
    form->edtFilter->Text = u"";
    EXPECT_FALSE(label->Visible);

    type(u"[");
    EXPECT_TRUE(label->Visible);
    form->chkUseRegex->Checked = false;
    EXPECT_FALSE(label->Visible);
    form->chkUseRegex->Checked = true;
    EXPECT_TRUE(label->Visible);
    form->chkUseFilter->Checked = false;
    EXPECT_FALSE(label->Visible);
}

// For each pattern, the label's rectangle is clipped to the panel's client area. The clipped part
// must not be empty and must cross none of the six controls listed.
TEST_F(FilterWindow, ErrorLabelOverlapsNoOtherControl)
{
    form->chkUseFilter->Checked = true;
    // The longest of the library's texts: PCRE2's own English one for a rare error.
    for (const std::u16string pattern : {u"(", u"a{3,1}", u"(?<=a+)b", u"\\p{Nope}", u"(?C"}) {
        type(pattern);
        ASSERT_TRUE(form->lblRegexError->Visible);
        const TLabel* label = form->lblRegexError;
        const QRect shown = QRect(label->Left, label->Top, label->Width, label->Height)
                                .intersected(QRect(0, 0, form->pnlTopPanel->ClientWidth,
                                                   form->pnlTopPanel->ClientHeight));
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(label->Parent, form->pnlTopPanel);
        const std::vector<std::pair<const char*, const TControl*>> others = {
            {"Filter anwenden", form->btnFilter}, {"filter edit", form->edtFilter},
            {"filter box", form->chkUseFilter},   {"regex box", form->chkUseRegex},
            {"insert button", form->btnInsert},   {"insert memo", form->mmoInsert}};
        for (const auto& [what, other] : others) {
            const QRect rect(other->Left, other->Top, other->Width, other->Height);
            EXPECT_FALSE(shown.intersects(rect))
                << what << " overlapped for a pattern of " << pattern.size() << " units";
        }
    }
}

// The fake counts every validation. Typing and toggling the regex box while the filter is off must
// not reach it at all.
TEST_F(FilterWindow, TypingWithTheFilterOffNeverCallsTheLibrary)
{
    FakeLibrary::reset(marked(0xF0001072u), u"Fehler");
    const ScopedValidationCalls fake(FakeLibrary::calls);
    type(u"(a+)+$");
    form->chkUseRegex->Checked = false;
    form->chkUseRegex->Checked = true;
    EXPECT_EQ(FakeLibrary::validations, 0);
    EXPECT_FALSE(form->lblRegexError->Visible);

    // Switching the filter on validates what the edit holds, once; each keystroke once more.
    form->chkUseFilter->Checked = true;
    // Switching the filter on validates the text already in the edit, once.
    EXPECT_EQ(FakeLibrary::validations, 1);
    EXPECT_EQ(FakeLibrary::last_pattern, u"(a+)+$");
    EXPECT_TRUE(form->lblRegexError->Visible);
    form->edtFilter->Text = u"(a+)+";
    EXPECT_EQ(FakeLibrary::validations, 2);
    // A plain pattern is never validated.
    form->chkUseRegex->Checked = false;
    form->edtFilter->Text = u"(";
    EXPECT_EQ(FakeLibrary::validations, 2);
}

// An empty pattern with the filter on lists every picture. The stored filter is a string node
// holding "", next to use_filter and use_regex, both true.
TEST_F(FilterWindow, EmptyPatternListsEveryPictureAndStoresTheEmptyFilter)
{
    add("a.png");
    add("b.jpg");
    open();
    form->chkUseFilter->Checked = true;
    apply();
    EXPECT_EQ(listed(*form), (std::set<std::string>{"a.png", "b.jpg"}));
    node stored;
    ASSERT_TRUE(read_session(stored));
    const node* filter = find_node_by_path(&stored, "filter");
    const node* use_filter = find_node_by_path(&stored, "use_filter");
    const node* use_regex = find_node_by_path(&stored, "use_regex");
    ASSERT_TRUE(filter && use_filter && use_regex);
    EXPECT_TRUE(filter->data.is_type(jt_string));
    EXPECT_EQ(string_or_empty(filter), "");
    EXPECT_TRUE(use_filter->data.value.boolean);
    EXPECT_TRUE(use_regex->data.value.boolean);
}

// The working folder is a scratch folder, so a file written to a relative path would show up in
// it. It is restored before the checks.
TEST_F(FilterWindow, ApplyWithNoFolderOpenWritesNothing)
{
    lumivant_test::scratch_folder cwd;
    const fs::path previous = fs::current_path();
    fs::current_path(cwd.path());
    ScriptedMessages messages;
    form->chkUseFilter->Checked = true;
    form->edtFilter->Text = u"x";
    apply();
    fs::current_path(previous);

    EXPECT_TRUE(fs::is_empty(cwd.path()));
    EXPECT_TRUE(form->FSessionFile.empty());
    EXPECT_TRUE(form->FFolder.empty());
    EXPECT_EQ(form->FItemCount, 0);
    EXPECT_TRUE(listed(*form).empty());
    EXPECT_FALSE(form->FModifiedShown);
    EXPECT_EQ(form->statStatus->Panels->Items[1]->Text, u"");
    EXPECT_TRUE(messages.asked.empty());
}

struct filter_case {
    bool regex;
    std::u16string pattern;
    std::set<std::string> expected;
};

// The 30 'a's and '!' make (a+)+$ backtrack without end. The library's limits stop the match, and
// nothing is listed.
TEST_F(FilterWindow, ListsExactlyTheMatchingNames)
{
    const std::string catastrophic = std::string(30, 'a') + "!";
    for (const std::string& name :
         std::vector<std::string>{"IMG_01.png", "img_001.jpg", "Mein_Strand_01.png", "strand.bmp",
                                  "other.jpeg", ".png", catastrophic + ".png"})
        add(name);
    open();
    const std::vector<filter_case> cases = {
        {false, u"strand", {"Mein_Strand_01.png", "strand.bmp"}},
        {false, u"img_??", {"IMG_01.png"}},
        {false, u"img*", {"IMG_01.png", "img_001.jpg"}},
        {false, u"*_01", {"IMG_01.png", "Mein_Strand_01.png"}},
        {false, u"a", {catastrophic + ".png", "Mein_Strand_01.png", "strand.bmp"}},
        {false, u"?", {}},
        {true, u"^img", {"img_001.jpg"}},
        {true, u"(?i)^img", {"IMG_01.png", "img_001.jpg"}},
        {true, u"_0", {"IMG_01.png", "img_001.jpg", "Mein_Strand_01.png"}},
        {true, u"^$", {".png"}}, // the stem ends at the first '.'
        {true, u"(", {}},        // an invalid pattern does not block the apply
        {true, u"(a+)+$", {}},   // stopped by the library's limits: nothing listed
    };
    // Each apply lists again from the whole folder, not from the previous filtered list, or the
    // later rows could not match.
    for (const auto& c : cases) {
        set_filter(c.regex, c.pattern);
        apply();
        EXPECT_EQ(listed(*form), c.expected)
            << (c.regex ? "regex " : "plain ") << std::string(c.pattern.begin(), c.pattern.end());
        EXPECT_EQ(form->FItemCount, static_cast<int>(c.expected.size()));
    }
}

TEST_F(FilterWindow, KilledRunComesBackWithFilterAndListWithoutAScan)
{
    add("keep_1.png");
    add("drop.png");
    set_filter(false, u"keep");
    open();
    apply();
    ASSERT_EQ(listed(*form), (std::set<std::string>{"keep_1.png"}));

    // The process ends without the close question: the session file stays.
    DestroyForm();
    ASSERT_TRUE(fs::exists(session_file()));
    add("keep_2.png"); // a scan would list it
    CreateForm();
    // These control values are set to differ from the stored ones, so the checks below prove the
    // open restored the stored filter.
    form->chkUseRegex->Checked = true;
    form->edtFilter->Text = u"other";
    open();

    EXPECT_TRUE(form->chkUseFilter->Checked);
    EXPECT_FALSE(form->chkUseRegex->Checked);
    EXPECT_EQ(form->edtFilter->Text, u"keep");
    EXPECT_TRUE(form->chkUseRegex->Enabled);
    EXPECT_TRUE(form->btnFilter->Enabled);
    // keep_2.png is absent, so the list came from the session file and not from a scan.
    EXPECT_EQ(listed(*form), (std::set<std::string>{"keep_1.png"}));
}

// Folder B's session stores the filter off and one modified item. Opening B while A is filtered
// must restore B's state without applying A's filter and without asking. B's edit stays modified,
// and A's session file is gone.
TEST_F(FilterWindow, RestoringFilterOffWhileTheBoxIsCheckedNeverApplies)
{
    // Folder B was last shown unfiltered and left a session file with a modified item.
    PictureFolder other;
    other.picture("b1.png", 8, 8);
    other.picture("b2.png", 8, 8);
    form->OpenFolder(other.library_path());
    {
        node* items = SessionItems(form->FSession);
        ASSERT_NE(items, nullptr);
        MakeTypedNode((*items->data.nodes_ptr())[0], "modified", jt_boolean)->data.value.boolean =
            true;
        StoreFilterState(form->FSession, {false, true, u""});
        ASSERT_TRUE(save_json_binary(
            trovix::path_t((other.path() / "session.json.bin").u16string()), &form->FSession));
    }
    DestroyForm();
    CreateForm();

    // Folder A is open with the filter on.
    add("a1.png");
    add("a2.png");
    set_filter(true, u"1$");
    open();
    apply();
    ASSERT_EQ(listed(*form), (std::set<std::string>{"a1.png"}));

    ScriptedMessages messages;
    ScriptedFolderDialog dialog(other.path().u16string());
    form->Ordnerffnen1->Click();

    EXPECT_TRUE(messages.asked.empty()) << "no save question in the middle of the open";
    EXPECT_FALSE(form->chkUseFilter->Checked);
    EXPECT_FALSE(form->chkUseRegex->Enabled);
    EXPECT_FALSE(form->btnFilter->Enabled);
    EXPECT_EQ(listed(*form), (std::set<std::string>{"b1.png", "b2.png"}));
    EXPECT_EQ(form->FFolder, other.library_path());
    EXPECT_TRUE(form->IsAnyItemModified());
    EXPECT_TRUE(fs::exists(other.path() / "session.json.bin"));
    EXPECT_FALSE(fs::exists(session_file()));
}

} // namespace
