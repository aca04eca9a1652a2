// The row view: its controls, the caption shown by the program, and the user's edits.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <QTest>
#include <QWidget>

#include "app/Lumivant_MainUnit.h"
#include "app/app_fixture.h"
#include "app/item_view.h"
#include "app/row_geometry.h"
#include "app/rows_fixture.h"
#include "app/session_document.h"
#include "trovix/encoding.h"
#include "vcl/gui_environment.h"

namespace {

using namespace rows_test;
using namespace trovix::json;

TEST(RowView, ControlsStandWhereTheRowWidthPutsThem)
{
    // One width and the bounds expected at it for the label, the memo and the frame around the
    // memo.
    struct Case {
        int width;
        TRect label, memo, frame;
    };
    // For width w the label ends at w+17, the memo at w-10 and the frame at w-8. At 787 that gives
    // 804, 777 and 779. The frame is the memo grown by two pixels on each side: 159..779 against
    // 161..777.
    const Case cases[] = {
        {787, {171, 1, 804, 26}, {161, 31, 777, 139}, {159, 29, 779, 141}},
        {400, {171, 1, 417, 26}, {161, 31, 390, 139}, {159, 29, 392, 141}},
    };
    for (const Case& c : cases) {
        TItemView row(c.width);
        // The row's height stays 162 at every width; only its right edge follows the width.
        EXPECT_EQ(row.BoundsRect.get(), (TRect{0, 0, c.width, 162}));
        EXPECT_EQ(row.FLabel->BoundsRect.get(), c.label) << c.width;
        EXPECT_EQ(row.FMemo->BoundsRect.get(), c.memo) << c.width;
        EXPECT_EQ(row.FMemoFrame->BoundsRect.get(), c.frame) << c.width;
        // The picture is 140 by 140 at any width. Its backdrop reaches one pixel further on each
        // side.
        EXPECT_EQ(row.FImage->BoundsRect.get(), (TRect{11, 11, 151, 151}));
        EXPECT_EQ(row.FImageBackdrop->BoundsRect.get(), (TRect{10, 10, 152, 152}));
        // The frame must also match RowGeometryFor, so the view and the geometry helper give the
        // same rectangle.
        EXPECT_EQ(row.FMemoFrame->BoundsRect.get(), RowGeometryFor(c.width).memo_frame);
    }
}

// The row is built at width 787 and its fixed looks, flags and child stacking are checked,
// followed by rebuilding and deleting its controls.
TEST(RowView, LooksAndStacking)
{
    TItemView row(787);
    EXPECT_EQ(row.BevelOuter.get(), bvNone);
    EXPECT_EQ(row.BevelKind.get(), bkFlat);
    EXPECT_EQ(row.BevelEdges.get(), TBevelEdges{beBottom});
    EXPECT_EQ(row.FImageBackdrop->Brush->Color.get(), clSkyBlue);
    EXPECT_EQ(row.FImageBackdrop->Brush->Style.get(), bsSolid);
    EXPECT_EQ(row.FMemoFrame->Brush->Style.get(), bsClear);
    EXPECT_TRUE(row.FImage->Center);
    EXPECT_EQ(row.FImage->Picture->Bitmap->PixelFormat.get(), pf16bit);
    EXPECT_TRUE(row.FImage->Picture->Bitmap->Empty);
    EXPECT_FALSE(row.FLabel->AutoSize);
    EXPECT_EQ(row.FMemo->ScrollBars.get(), ssVertical);
    EXPECT_EQ(row.FMemo->BorderStyle.get(), bsNone);
    EXPECT_EQ(row.FMemo->Anchors.get(), (TAnchors{akLeft, akRight}));
    // Tracking starts on, so any later memo change counts as a user edit; no item is bound until
    // rows are shown.
    EXPECT_TRUE(row.FTrackChanges);
    EXPECT_EQ(row.FItem, nullptr);
    // Only the presence of the handlers is checked here, not their behaviour.
    EXPECT_TRUE(row.FImage->OnMouseMove);
    EXPECT_TRUE(row.FImage->OnMouseLeave);

    // Bottom to top: frame, backdrop, picture, label, memo.
    const QObjectList& stack = row.widget()->children();
    // A control's index among the row widget's children gives its stacking place: a lower index
    // lies further down.
    const auto at = [&](const TControl& c) { return stack.indexOf(c.widget()); };
    EXPECT_LT(at(*row.FMemoFrame), at(*row.FImageBackdrop));
    EXPECT_LT(at(*row.FImageBackdrop), at(*row.FImage));
    EXPECT_LT(at(*row.FImage), at(*row.FLabel));
    EXPECT_LT(at(*row.FLabel), at(*row.FMemo));

    // Made again, the row holds one set of controls.
    row.CreateControls();
    // A second CreateControls still leaves five controls, so it does not add a second set beside
    // the first.
    EXPECT_EQ(row.ControlCount, 5);
    TMemo other(nullptr);
    other.Parent = &row;
    other.Parent = nullptr;

    row.DeleteControls();
    EXPECT_FALSE(row.FMemo);
    EXPECT_FALSE(row.FLabel);
    EXPECT_FALSE(row.FImage);
    // Two of the five controls are still there once the memo, label and image are gone.
    EXPECT_EQ(row.ControlCount, 2);
    // A row without its controls shows and loads nothing.
    row.SetInfoText(u"text");
    // With no memo or image, SetInfoText has nothing to fill and LoadThumbnail reports false.
    EXPECT_FALSE(row.LoadThumbnail(u"/nowhere.png"));
}

// A row in the main window pointed at an item of its session document.
struct RowEdit : app_test::MainWindowTest {
    node* item = nullptr;
    TItemView* row = nullptr;

    // Two items are added and both are shown from index 0. Row 0 is then bound to the first item,
    // whose caption is "old".
    void SetUp() override
    {
        MainWindowTest::SetUp();
        AddItem(form->FSession, "/pics/one.png", "old");
        AddItem(form->FSession, "/pics/two.png", "second");
        // The count is set to the two items just added before ShowItems lays out the rows.
        form->FItemCount = 2;
        form->ShowItems(0, 2, false);
        row = form->FItemViews[0];
        item = row->FItem;
    }
    // Looks up a direct child of the bound item by name; the result is null when no such key
    // exists.
    node* Key(const char* key) { return find_child(item, node_search::by_name(key)); }
};

TEST_F(RowEdit, TextShownByTheProgramIsNoEdit)
{
    // SetInfoText changes only the memo: the stored caption, the modified flag and the status
    // panel stay as they were.
    ASSERT_NE(item, nullptr);
    row->SetInfoText(u"different");
    EXPECT_EQ(row->FMemo->Text.get().str(), u"different");
    EXPECT_EQ(ItemText(item, "info_text"), "old");
    EXPECT_FALSE(ItemModified(item));
    EXPECT_TRUE(row->FTrackChanges);
    EXPECT_EQ(StatusText(*form, 1), u"");

    // Tracking is on again after an assignment that raised.
    row->FMemo->OnChange = [](TObject*) { throw std::runtime_error("refused"); };
    EXPECT_THROW(row->SetInfoText(u"again"), std::runtime_error);
    EXPECT_TRUE(row->FTrackChanges);
    EXPECT_FALSE(ItemModified(item));
}

// Each case resets the item, optionally damages it, then assigns text to the memo as an edit. The
// caption must end up as a string node holding the UTF-8 of the typed text.
TEST_F(RowEdit, EditsReachTheItem)
{
    struct Case {
        const char* name;
        void (*prepare)(node* item);
        const char16_t* typed;
        const char* stored;
    };
    // With the caption "old" holding no break, every break becomes CR LF: "a\nb\rc" is stored as
    // "a\r\nb\r\nc". The emoji is stored as four UTF-8 bytes and the non-breaking space as two.
    const Case cases[] = {
        {"cleared", nullptr, u"", ""},
        {"line breaks as the memo gives them", nullptr, u"a\nb\rc", "a\r\nb\r\nc"},
        {"non-BMP and non-breaking", nullptr, u"\U0001F600\u00A0x", "\xF0\x9F\x98\x80\xC2\xA0x"},
        {"missing caption",
         [](node* i) {
             auto& list = i->data.nodes_ptr()->items;
             for (std::size_t k = 0; k < list.size(); ++k)
                 if (list[k]->data.name == "info_text") {
                     // The node is freed first and only then removed from the list, so the list
                     // never holds a freed pointer.
                     delete_nodes(list.begin() + k, list.begin() + k + 1);
                     list.erase(list.begin() + k);
                     break;
                 }
         },
         u"new", "new"},
        {"caption that is a number",
         [](node* i) {
             // The caption is created as a string and then retyped to the integer 7, which the
             // edit must turn back into a string.
             node* n = make_node_by_path(i, "info_text", jt_string);
             n->data.set_type(jt_integer);
             n->data.value.integer = 7;
         },
         u"text", "text"},
        {"modified that is a string",
         [](node* i) { make_node_by_path(i, "modified", jt_boolean)->data.set_type(jt_string); },
         u"x", "x"},
    };
    for (const Case& c : cases) {
        SetText(item, "info_text", "old");
        MakeTypedNode(item, "modified", jt_boolean)->data.value.boolean = false;
        // The memo is reset through SetInfoText so that the reset itself does not count as an
        // edit.
        row->SetInfoText(u"old");
        if (c.prepare)
            c.prepare(item);
        // Assigning Text fires the memo's change handler, the same path that typing takes.
        row->FMemo->Text = c.typed;
        const node* caption = Key("info_text");
        ASSERT_NE(caption, nullptr) << c.name;
        EXPECT_TRUE(caption->data.is_type(jt_string)) << c.name;
        EXPECT_EQ(ItemText(item, "info_text"), c.stored) << c.name;
        EXPECT_TRUE(ItemModified(item)) << c.name;
        EXPECT_EQ(ItemMemory(item), nullptr) << c.name;
    }
}

// Typing "x" and deleting it again leaves the text equal to the original, but the item still
// counts as modified.
TEST_F(RowEdit, TypingBackTheOldTextStaysModified)
{
    // Ctrl+End puts the caret at the end of the memo, so the keys that follow append.
    QTest::keyClick(row->FMemo->widget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(row->FMemo->widget(), "x");
    EXPECT_EQ(ItemText(item, "info_text"), "oldx");
    QTest::keyClick(row->FMemo->widget(), Qt::Key_Backspace);
    EXPECT_EQ(ItemText(item, "info_text"), "old");
    EXPECT_TRUE(ItemModified(item));
    // The other item is untouched.
    EXPECT_FALSE(ItemModified(form->FItemViews[1]->FItem));
}

// Typed at the end of the caption: '\n' is Enter, '\v' Shift+Enter, '\b' Backspace.
void TypeAtEnd(TItemView& row, const std::string& keys)
{
    // The keys go to the memo's Qt editor, so they pass through the same handling as real typing.
    QWidget* const editor = row.FMemo->widget();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    for (const char key : keys) {
        if (key == '\n')
            QTest::keyClick(editor, Qt::Key_Return);
        else if (key == '\v')
            QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        else if (key == '\b')
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, QString(QChar(key)));
    }
}

// Typed breaks, whether Enter or Shift+Enter, take the kind the caption already uses. "a\r\nb"
// with "x\vy\nz" becomes "a\r\nbx\r\ny\r\nz". Existing breaks are never rewritten.
TEST_F(RowEdit, TypedLineBreaksFollowTheCaption)
{
    struct Case {
        const char* name;
        std::string caption;
        std::string keys;
        std::string stored;
    };
    // In the last case two Backspaces turn "a\nb" into "a". The typed Enter still gives LF, so the
    // kind is remembered even while the caption has no break.
    const Case cases[] = {
        {"LF stays LF", "a\nb", "x\vy\nz", "a\nbx\ny\nz"},
        {"CR LF stays CR LF", "a\r\nb", "x\vy\nz", "a\r\nbx\r\ny\r\nz"},
        {"no break yet: CR LF", "ab", "x\vy\nz", "abx\r\ny\r\nz"},
        {"CR stays CR", "a\rb", "\nz", "a\rb\rz"},
        {"mixed: kept, typed CR LF", "a\r\nb\nc", "x\n", "a\r\nb\ncx\r\n"},
        {"the last LF typed again", "a\nb", "\b\b\nb", "a\nb"},
    };
    for (const Case& c : cases) {
        SetText(item, "info_text", c.caption);
        row->SetInfoText(trovix::to_utf16(c.caption));
        TypeAtEnd(*row, c.keys);
        EXPECT_EQ(ItemText(item, "info_text"), c.stored) << c.name;
    }
    // The kind belongs to the caption, not to the row: the row showing another caption
    // without breaks gives it CR LF; shown again, the first keeps its LF.
    SetText(item, "info_text", "a\nb");
    row->SetInfoText(u"a\nb");
    TypeAtEnd(*row, "\b\b");
    node* const other = form->FItemViews[1]->FItem;
    // The row is rebound by hand to the second item, whose caption "second" has no break, so the
    // break typed there becomes CR LF.
    row->FItem = other;
    row->SetInfoText(u"second");
    TypeAtEnd(*row, "\n");
    EXPECT_EQ(ItemText(other, "info_text"), "second\r\n");
    row->FItem = item;
    row->SetInfoText(u"a");
    TypeAtEnd(*row, "\n");
    // Back on the first item, its remembered LF is used again even though its text "a" holds no
    // break.
    EXPECT_EQ(ItemText(item, "info_text"), "a\n");
}

TEST_F(RowEdit, TheFirstEditShowsTheNotice)
{
    // The first edit sets FModifiedShown and writes the notice into status panel 1.
    row->FMemo->Text = u"one";
    EXPECT_TRUE(form->FModifiedShown);
    EXPECT_EQ(StatusText(*form, 1), u"Inhalt wurde geändert");
    // While the flag stays, the panel is left alone.
    form->statStatus->Panels->Items[1]->Text = u"-";
    row->FMemo->Text = u"two";
    EXPECT_EQ(StatusText(*form, 1), u"-");
}

TEST_F(RowEdit, ChangesThatAreNoEdits)
{
    // A row without an item (past the last item).
    TItemView* empty = form->FItemViews[3];
    ASSERT_EQ(empty->FItem, nullptr);
    empty->FMemo->Text = u"typed";
    EXPECT_FALSE(form->IsAnyItemModified());
    EXPECT_EQ(StatusText(*form, 1), u"");

    // Events from something that is no memo, or from a memo outside a row.
    TMemo stray(nullptr);
    stray.Parent = form->pnlList;
    // The stray memo is wired to the row's handler, but it is not the row's own memo, so its
    // change must be ignored, as must a button or null sender.
    stray.OnChange = vcl::method(row, &TItemView::MemoChange);
    stray.Text = u"stray";
    row->MemoChange(form->btnInsert);
    row->MemoChange(nullptr);
    EXPECT_FALSE(form->IsAnyItemModified());
    EXPECT_EQ(ItemText(item, "info_text"), "old");

    // Outside the main window the edit is still recorded.
    Lumivant_MainForm = nullptr;
    row->FMemo->Text = u"alone";
    EXPECT_TRUE(ItemModified(item));
    EXPECT_EQ(StatusText(*form, 1), u"");
    Lumivant_MainForm = form.get();
}

} // namespace
