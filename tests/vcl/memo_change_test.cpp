// A memo tells each change where the document made it, in the characters of Text (a line
// break is CR LF, two characters, where the document has one separator), and whether its own
// undo or redo made it.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// Each test gets a shown form with a memo whose OnChange appends the memo's last change to seen.
// Tests clear seen just before the action they check, so changes made while setting up are not
// counted.
struct MemoChange : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TMemo* memo = nullptr;
    std::vector<TMemoChange> seen;

    void SetUp() override
    {
        memo = new TMemo(form.get());
        memo->Parent = form.get();
        memo->OnChange = [this](TObject*) { seen.push_back(memo->GetLastChange()); };
        form->Show();
    }

    QWidget* Editor() const { return static_cast<QPlainTextEdit*>(memo->widget())->viewport(); }
    const QTextDocument& Document() const
    {
        return *static_cast<QPlainTextEdit*>(memo->widget())->document();
    }
};

// The document's text rebuilt block by block, each separator as CR LF.
std::u16string LinesOf(const QTextDocument& document)
{
    std::u16string out;
    // Every block after the first adds CR LF, whether the document split it at a newline or at a
    // paragraph separator: blocks ab and cd give ab CR LF cd.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            out += u"\r\n";
        // utf16() is null-terminated, so the raw pointer appends the block's whole text.
        out += reinterpret_cast<const char16_t*>(block.text().utf16());
    }
    return out;
}

// A change as text, for comparing and printing: where, how much, what, and whether it came
// from the memo's own undo or redo (the step is checked on its own).
std::string Described(const TMemoChange& change)
{
    // UndoStep is left out here. Undo and redo show only as a suffix, so a change from typing and
    // the same change from a redo compare unequal.
    return std::to_string(change.Start) + " -" + std::to_string(change.RemovedLength) + " +" +
           ::testing::PrintToString(change.Inserted.str()) + (change.UndoRedo ? " undo/redo" : "");
}

TEST_F(MemoChange, EachKeyIsReportedWhereItChangedTheText)
{
    struct Case {
        const char* what;
        std::u16string text;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed; // for Qt::Key_unknown
        TMemoChange expected;
        int selected = 0;                 // characters selected from the caret on
        const char16_t* pasted = nullptr; // the clipboard, for Ctrl+V
    };
    // Offsets are in Text. ab\ncd reads ab CR LF cd, so caret 4 sits before c, and Backspace there
    // removes the CR LF at offsets 2 and 3, giving {2, 2}. In a\U0001F600\nb the emoji takes
    // offsets 1 and 2, so caret 3 lies before the break, and Backspace removes two units from
    // offset 1. Selecting all of ab\ncd\n covers 8 characters, two CR LF pairs included.
    const Case cases[] = {
        {"a letter after a break", u"ab\ncd", 4, Qt::Key_unknown, {}, "x", {4, 0, u"x"}},
        {"Enter before a break", u"ab\ncd", 2, Qt::Key_Return, {}, "", {2, 0, u"\r\n"}},
        {"Enter after a break", u"ab\ncd", 4, Qt::Key_Return, {}, "", {4, 0, u"\r\n"}},
        {"Backspace over a break", u"ab\ncd", 4, Qt::Key_Backspace, {}, "", {2, 2, u""}},
        {"Delete of a break", u"ab\r\ncd", 2, Qt::Key_Delete, {}, "", {2, 2, u""}},
        {"the second of two breaks", u"a\n\nb", 3, Qt::Key_Delete, {}, "", {3, 2, u""}},
        {"a paragraph separator as set", u"A\u2029B", 4, Qt::Key_unknown, {}, "x", {4, 0, u"x"}},
        {"Backspace over a surrogate pair",
         u"a\U0001F600\nb",
         3,
         Qt::Key_Backspace,
         {},
         "",
         {1, 2, u""}},
        {"everything selected and typed over",
         u"ab\ncd\n",
         -1,
         Qt::Key_unknown,
         {},
         "q",
         {0, 8, u"q"}},
        // The document reports a paste into the first block as the block replaced.
        {"a paste at the start",
         u"a\u2029b",
         0,
         Qt::Key_V,
         Qt::ControlModifier,
         "",
         {0, 0, u"x"},
         0,
         u"x"},
        {"a paste at the start of mixed lines",
         u"a\nb\r\nc",
         0,
         Qt::Key_V,
         Qt::ControlModifier,
         "",
         {0, 0, u"xy"},
         0,
         u"xy"},
        {"a paste in the first line",
         u"ab\ncd",
         1,
         Qt::Key_V,
         Qt::ControlModifier,
         "",
         {1, 0, u"p"},
         0,
         u"p"},
        // A break over a break changes no character of Text, but it is an edit.
        {"Enter over a selected break", u"a\u2029b", 1, Qt::Key_Return, {}, "", {1, 2, u"\r\n"}, 2},
        {"Shift+Enter over a selected break",
         u"a\nb",
         1,
         Qt::Key_Return,
         Qt::ShiftModifier,
         "",
         {1, 2, u"\r\n"},
         2},
        {"a pasted break over a selected break",
         u"a\u2029b",
         1,
         Qt::Key_V,
         Qt::ControlModifier,
         "",
         {1, 2, u"\r\n"},
         2,
         u"\r\n"},
        {"a letter over the same letter", u"abc", 1, Qt::Key_unknown, {}, "b", {1, 1, u"b"}, 1},
    };
    for (const Case& c : cases) {
        memo->Text = UnicodeString(c.text);
        // A negative caret means select all with Ctrl+A; otherwise SelStart and SelLength place
        // the caret and selection in Text offsets.
        if (c.caret < 0) {
            QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
        } else {
            memo->SelStart = c.caret;
            memo->SelLength = c.selected;
        }
        if (c.pasted != nullptr)
            QApplication::clipboard()->setText(QString::fromUtf16(c.pasted));
        seen.clear();
        if (c.key == Qt::Key_unknown)
            QTest::keyClicks(Editor(), c.typed);
        else
            QTest::keyClick(Editor(), c.key, c.modifiers);
        // Each key must produce exactly one change report. That report must carry an undo step
        // above 0, since it is an edit, and must leave the memo's lines equal to the document's.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(Described(seen[0]), Described(c.expected)) << c.what;
        EXPECT_GT(seen[0].UndoStep, 0) << c.what;
        EXPECT_EQ(memo->GetLines(), LinesOf(Document())) << c.what;
    }
}

TEST_F(MemoChange, UndoAndRedoAreToldFromEdits)
{
    // Text reads ab CR LF cd, six characters, so SelStart 6 puts the caret at the end. X is typed
    // there, and Enter then replaces the whole selected text with a break.
    memo->Text = u"ab\ncd";
    memo->SelStart = 6;
    seen.clear();
    QTest::keyClicks(Editor(), "x");
    QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_Return);
    ASSERT_EQ(seen.size(), 2u);
    const int typed_step = seen[0].UndoStep;
    const int enter_step = seen[1].UndoStep;
    EXPECT_FALSE(seen[1].UndoRedo);
    EXPECT_GT(enter_step, typed_step);

    seen.clear();
    // Two undos and one redo follow. Undoing Enter replaces its 2-character break with the earlier
    // text and reports typed_step as the step now current. Undoing x reports step 0, and redoing x
    // reports typed_step again.
    QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(Described(seen[0]), Described(TMemoChange{0, 2, u"ab\r\ncdx", 0, true}));
    EXPECT_EQ(seen[0].UndoStep, typed_step);
    EXPECT_EQ(Described(seen[1]), Described(TMemoChange{6, 1, u"", 0, true}));
    EXPECT_EQ(seen[1].UndoStep, 0);
    EXPECT_EQ(Described(seen[2]), Described(TMemoChange{6, 0, u"x", 0, true}));
    EXPECT_EQ(seen[2].UndoStep, typed_step);
    EXPECT_EQ(memo->Text, UnicodeString(u"ab\r\ncdx"));

    // An edit after an undo is an edit.
    seen.clear();
    QTest::keyClicks(Editor(), "y");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].UndoRedo);
}

TEST_F(MemoChange, TextSetByCodeStartsAfresh)
{
    memo->Text = u"ab";
    memo->SelStart = 2;
    QTest::keyClicks(Editor(), "x");
    seen.clear();
    // The old text abx is three characters long, so the report replaces offsets 0 to 3 with the
    // new text, with UndoStep 0.
    memo->Text = u"one\ntwo";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Described(seen[0]), Described(TMemoChange{0, 3, u"one\r\ntwo"}));
    EXPECT_EQ(seen[0].UndoStep, 0);

    // Nothing of the earlier text can be undone, nor after ClearUndo.
    QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
    // The undo just before does not bring back the earlier text, as Text shows below. Z is typed
    // at the start, and after ClearUndo a further undo reports no change.
    memo->SelStart = 0;
    QTest::keyClicks(Editor(), "z");
    memo->ClearUndo();
    seen.clear();
    QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(memo->Text, UnicodeString(u"zone\r\ntwo"));
}

TEST_F(MemoChange, TheSameLinesSetAgainKeepTheUndo)
{
    memo->Text = u"a\u2029b";
    memo->SelStart = 4;
    QTest::keyClicks(Editor(), "x");
    seen.clear();
    // Both assignments give the lines a and bx, the same as the document already holds, so no
    // change is reported and the undo history survives. Undoing then removes x at offset 4 of a CR
    // LF bx.
    memo->Text = u"a\u2029bx";
    memo->Text = u"a\nbx";
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(memo->Text, UnicodeString(u"a\r\nbx"));
    QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Described(seen[0]), Described(TMemoChange{4, 1, u"", 0, true}));
    EXPECT_EQ(memo->GetLines(), u"a\r\nb");
}

// Long texts: every change keeps the memo's text as the document holds it, however the
// document reports it.
TEST_F(MemoChange, TheTextFollowsEveryKindOfEdit)
{
    std::u16string text;
    // Builds 200 lines with 0 to 6 ü each. Every third line, starting with the first, ends in a
    // paragraph separator, and the others end in a newline.
    for (int line = 0; line < 200; ++line)
        text += u"Zeile " + std::u16string(line % 7, u'\u00FC') + (line % 3 ? u"\n" : u"\u2029");
    memo->Text = UnicodeString(text);
    // The pasted text mixes a bare LF and a CR LF pair.
    QApplication::clipboard()->setText(QStringLiteral("p\nq\r\n"));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Down, {}},
        {Qt::Key_X, {}},
        {Qt::Key_Return, {}},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Backspace, {}},
        {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_Delete, {}},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    };
    // Runs five rounds of the 13 keys and checks the lines after every key, so the first key that
    // makes them drift is named.
    for (int round = 0; round < 5; ++round) {
        for (const auto& [key, modifiers] : keys) {
            QTest::keyClick(Editor(), key, modifiers);
            ASSERT_EQ(memo->GetLines(), LinesOf(Document())) << round << " " << key;
        }
    }
}

} // namespace

// Beside some scripts the editor's layout steps the caret one unit at a time: the caret never
// stops inside a surrogate pair, and Delete takes the pair whole.
TEST_F(MemoChange, TheCaretNeverSplitsASurrogatePair)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int position;
        std::u16string after;
        bool selected = false; // from the start
    };
    // Each string starts with an emoji of two UTF-16 units at offsets 0 and 1, so the caret can
    // stand only at 0 or 2 around it.
    const std::u16string myanmar = u"\U0001F600\u1020\u00FC";
    const std::u16string thai = u"\U0001F600\u0E01x";
    // Traced: Right lands at 2, past both units, and Shift+Right leaves the anchor at 0. Delete
    // and Backspace remove both units. Typing a after Right inserts at 2 and leaves the caret at
    // 3.
    const Case cases[] = {
        {"Right over the pair", myanmar, {{Qt::Key_Right, {}}}, 2, myanmar},
        {"Right, then Left", myanmar, {{Qt::Key_Right, {}}, {Qt::Key_Left, {}}}, 0, myanmar},
        {"Shift+Right selects the pair",
         myanmar,
         {{Qt::Key_Right, Qt::ShiftModifier}},
         2,
         myanmar,
         true},
        {"Delete takes the pair", myanmar, {{Qt::Key_Delete, {}}}, 0, u"\u1020\u00FC"},
        {"Right, then Backspace",
         thai,
         {{Qt::Key_Right, {}}, {Qt::Key_Backspace, {}}},
         0,
         u"\u0E01x"},
        {"typing after Right",
         thai,
         {{Qt::Key_Right, {}}, {Qt::Key_A, {}}},
         3,
         u"\U0001F600a\u0E01x"},
    };
    for (const Case& c : cases) {
        memo->Text = UnicodeString(c.text);
        memo->SelStart = 0;
        for (const auto& [key, modifiers] : c.keys)
            QTest::keyClick(Editor(), key, modifiers);
        // Position and anchor come from the widget's cursor; these texts have no line breaks, so
        // document positions equal Text offsets.
        const QTextCursor caret = static_cast<QPlainTextEdit*>(memo->widget())->textCursor();
        EXPECT_EQ(caret.position(), c.position) << c.what;
        EXPECT_EQ(caret.anchor(), c.selected ? 0 : c.position) << c.what;
        EXPECT_EQ(memo->Text.get().str(), c.after) << c.what;
    }
}
