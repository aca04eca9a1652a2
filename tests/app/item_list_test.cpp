// The item list: fitting rows to the panel, filling a page, the scroll bar and the wheel.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Lumivant_MainUnit.h"
#include "app/app_fixture.h"
#include "app/item_page.h"
#include "app/item_view.h"
#include "app/rows_fixture.h"
#include "app/session_document.h"
#include "trovix/encoding.h"
#include "vcl/gui_environment.h"

#include <QTest>
#include <QWidget>

namespace {

using namespace rows_test;

// Rows are 162 pixels high, and the panel is cut to the whole rows that fit: 690 / 162 gives 4
// rows and a 648-pixel panel, 161 gives 0, and a zero or negative height also gives 0 rather than
// a negative count.
TEST(ItemPage, RowsThatFitThePanel)
{
    struct Case {
        int height, rows, panel;
    };
    const Case cases[] = {{690, 4, 648}, {710, 4, 648}, {648, 4, 648}, {161, 0, 0},
                          {162, 1, 162}, {0, 0, 0},     {-5, 0, 0}};
    for (const Case& c : cases) {
        const ListFit fit = FitListRows(c.height);
        EXPECT_EQ(fit.rows, c.rows) << c.height;
        EXPECT_EQ(fit.panel_height, c.panel) << c.height;
    }
}

TEST(ItemPage, WhichItemEachRowShows)
{
    struct Case {
        int first;
        std::size_t rows;
        int total;
        std::size_t available;
        std::vector<long long> shown;
    };
    // A row shows index first + row only while that index is below both the item count and the
    // number of children the document really has; otherwise it shows -1. A negative first clears
    // every row.
    const Case cases[] = {
        {0, 4, 3, 3, {0, 1, 2, -1}},
        {0, 4, 0, 0, {-1, -1, -1, -1}},
        {6, 4, 10, 10, {6, 7, 8, 9}},
        {7, 4, 10, 10, {7, 8, 9, -1}},
        {-1, 4, 3, 3, {-1, -1, -1, -1}},
        // A count larger than the document: rows past the last child show nothing.
        {0, 4, 10, 2, {0, 1, -1, -1}},
        // A position left beyond the items (a hidden bar keeps its range).
        {1, 4, 3, 3, {1, 2, -1, -1}},
        {INT_MAX, 2, INT_MAX, 5, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageItemIndices(c.first, c.rows, c.total, c.available), c.shown)
            << c.first << "/" << c.rows << "/" << c.total;
}

TEST(ItemPage, StatusAndLabelTexts)
{
    // The range is first + 1 to first + rows and is not clamped to the total, so three items on a
    // four-row page read "1-4/3".
    EXPECT_EQ(PageStatusText(0, 4, 3).str(), u"Bilder: 1-4/3");
    EXPECT_EQ(PageStatusText(6, 4, 10).str(), u"Bilder: 7-10/10");
    EXPECT_EQ(PageStatusText(-1, 4, 3).str(), u"Bilder: 0-3/3");
    // The upper end is computed wider than int: INT_MAX - 1 + 4 prints as 2147483650 instead of
    // wrapping.
    EXPECT_EQ(PageStatusText(INT_MAX - 1, 4, INT_MAX).str(),
              u"Bilder: 2147483647-2147483650/2147483647");

    struct Case {
        long long index;
        const char16_t* picture;
        const char16_t* label;
    };
    // The label is "#" plus index + 1, then the picture's name without its last extension. Dots in
    // folder names do not count, a backslash also ends the folder part, and HTML-like characters
    // stay as they are.
    const Case cases[] = {
        {6, u"/pics/strand.2020.png", u"#7: strand"},
        {0, u"/pics.old/summer/beach", u"#1: beach"},
        {0, u"C:\\a.b\\name", u"#1: name"},
        {9, u"", u"#10: "},
        {2, u"/pics/100% & <b>.jpg", u"#3: 100% & <b>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowLabelText(c.index, trovix::path_t(c.picture)).str(), c.label) << c.index;
}

TEST(ItemPage, WheelSteps)
{
    struct Case {
        int position, distance, step, min, max;
        std::optional<int> moved;
    };
    // Any message of at least 120 in size moves by one step only, so -240 moves as far as -120. A
    // negative distance moves forward and a positive one back. Anything smaller returns nullopt,
    // and the result is clamped to min and max (4 + 4 becomes 6) without overflowing at INT_MAX.
    const Case cases[] = {
        {0, -120, 1, 0, 6, 1},
        {0, -240, 1, 0, 6, 1},
        {0, -60, 1, 0, 6, std::nullopt},
        {0, 119, 1, 0, 6, std::nullopt},
        {0, 120, 1, 0, 6, 0},
        {3, 120, 1, 0, 6, 2},
        {0, -120, 4, 0, 6, 4},
        {4, -120, 4, 0, 6, 6},
        {6, -120, 1, 0, 6, 6},
        {INT_MAX, -120, 4, 0, INT_MAX, INT_MAX},
        {0, -32768, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelPosition(c.position, c.distance, c.step, c.min, c.max), c.moved)
            << c.position << " " << c.distance << " " << c.step;
}

// The main window as the constructor leaves it: four rows, 787 wide.
struct ItemList : app_test::MainWindowTest {
    std::vector<RowLook> Looks() const
    {
        std::vector<RowLook> looks;
        for (const TItemView* view : form->FItemViews)
            looks.push_back(Look(*view));
        return looks;
    }
    // The index is not checked: it must be below the number of items the last Fill added.
    const node* Item(int index)
    {
        return (*SessionItems(form->FSession)->data.nodes_ptr())[static_cast<std::size_t>(index)];
    }
    // Item n (0-based) gets picture name "pic" n+1 and caption "caption " n+1, as the row checks
    // below expect. The count the window believes in is set to match.
    void Fill(int count)
    {
        AddItems(form->FSession, count);
        form->FItemCount = count;
    }
};

TEST_F(ItemList, ConstructionAndRebuildFitRowsToThePanel)
{
    ASSERT_EQ(form->FItemViews.size(), 4u);
    EXPECT_EQ(form->pnlList->Height, 648);
    form->pnlList->Height = 161;
    form->LayoutItemViews(form->pnlList);
    EXPECT_EQ(form->pnlList->Height, 0);

    form->RebuildItemViews();
    EXPECT_EQ(form->pnlList->Height, 648); // 800 - 91 - 19 = 690, cut to whole rows
    ASSERT_EQ(form->FItemViews.size(), 4u);
    int top = 0;
    for (TItemView* view : form->FItemViews) {
        EXPECT_EQ(view->BoundsRect.get(), (TRect{0, top, 787, top + 162}));
        EXPECT_EQ(view->Parent.get(), form->pnlList);
        top += 162;
    }

    // A taller window gives more rows once the user ends the resize (the window cannot be
    // made lower than designed); drawing of the list is on again afterwards.
    form->ClientHeight = 1300;
    // Changing the height alone does not rebuild the rows; only the end of the resize does.
    EXPECT_EQ(form->FItemViews.size(), 4u);
    TMessage ended{WM_EXITSIZEMOVE, 0, 0, 0};
    form->Dispatch(ended);
    EXPECT_TRUE(form->pnlList->widget()->updatesEnabled());
    EXPECT_EQ(form->pnlList->Height, 1134); // 1190 cut to 7 rows
    EXPECT_EQ(form->FItemViews.size(), 7u);
}

TEST_F(ItemList, FillingAPage)
{
    const RowLook empty;
    struct Case {
        int items, first;
        const char16_t* status;
        std::vector<int> shown; // item per row, -1: cleared
    };
    const Case cases[] = {
        {3, 0, u"Bilder: 1-4/3", {0, 1, 2, -1}},
        {0, 0, u"Bilder: 1-4/0", {-1, -1, -1, -1}},
        {10, 6, u"Bilder: 7-10/10", {6, 7, 8, 9}},
        {3, -1, u"Bilder: 0-3/3", {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        trovix::json::clear_nodes(*form->FSession.data.nodes_ptr());
        // Every row shows something first, so that a row left stale would show.
        Fill(9);
        // Rows 5 to 8 are filled, so any row the next fill fails to clear or replace still shows
        // one of them.
        form->ShowItems(5, 9, false);
        trovix::json::clear_nodes(*form->FSession.data.nodes_ptr());
        Fill(c.items);

        // The count passed here is also the total in the status text, which is why zero items
        // still read "1-4/0".
        form->ShowItems(c.first, c.items, false);
        EXPECT_EQ(StatusText(*form), c.status);
        const std::vector<RowLook> looks = Looks();
        for (std::size_t row = 0; row < looks.size(); ++row) {
            const int index = c.shown[row];
            if (index < 0) {
                EXPECT_EQ(looks[row], empty)
                    << "row " << row << " of " << c.items << "/" << c.first;
                continue;
            }
            EXPECT_EQ(looks[row].item, Item(index));
            EXPECT_EQ(looks[row].memo, u"caption " + trovix::to_utf16(std::to_string(index + 1)));
            EXPECT_EQ(looks[row].label, u"#" + trovix::to_utf16(std::to_string(index + 1)) +
                                            u": pic" + trovix::to_utf16(std::to_string(index + 1)));
        }
        EXPECT_FALSE(form->IsAnyItemModified());
    }
}

TEST_F(ItemList, WithoutItemsEveryRowIsCleared)
{
    Fill(4);
    form->ShowItems(0, 4, false);
    trovix::json::clear_nodes(*form->FSession.data.nodes_ptr());
    // The status keeps the count of 4 that was passed in, but with no children in the document
    // every row is cleared, as PageItemIndices does when the item count exceeds what is available.
    form->ShowItems(0, 4, false);
    EXPECT_EQ(StatusText(*form), u"Bilder: 1-4/4");
    for (const RowLook& look : Looks())
        EXPECT_EQ(look, RowLook{});
}

TEST_F(ItemList, AKeystrokeInAClearedRowChangesNoItem)
{
    Fill(10);
    form->ShowItems(6, 10, false);
    // The list shrinks to three items (a filter): the fourth row must not keep item 10.
    form->ShowItems(0, 3, false);
    // Row 3 was showing item 10 before the shrink; typing into it must neither change that
    // caption, nor mark anything modified, nor set the second status panel.
    TItemView* last = form->FItemViews[3];
    last->FMemo->Text = u"typed";
    EXPECT_EQ(ItemText(Item(9), "info_text"), "caption 10");
    EXPECT_FALSE(form->IsAnyItemModified());
    EXPECT_EQ(StatusText(*form, 1), u"");
}

// A wheel message as the window delivers it.
void Wheel(TLumivant_MainForm& form, int distance)
{
    // The wheel distance sits in the high word of wParam as a 16-bit value, so -120 goes in as
    // 0xFF88 shifted left by 16.
    TMessage message{WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(distance)) << 16,
                     0, 0};
    form.Dispatch(message);
}

TEST_F(ItemList, WheelMovesTheFirstItem)
{
    Fill(10);
    form->scrlbrItems->Max = 6;
    struct Case {
        int start, distance;
        bool pages;
        int position;
        const char16_t* status; // null: the list was not filled again
    };
    // With 10 items, 4 rows and a maximum of 6, the last page starts at 6. Paging moves by 4, so 4
    // becomes 6 after clamping and 6 with +360 becomes 2. At the maximum a full notch still
    // refills the list, while half a notch leaves the "-" marker untouched.
    const Case cases[] = {
        {0, -240, false, 1, u"Bilder: 2-5/10"},
        {0, -60, false, 0, nullptr},
        {0, 60, false, 0, nullptr},
        {0, 120, false, 0, u"Bilder: 1-4/10"},
        {0, -120, true, 4, u"Bilder: 5-8/10"},
        {4, -120, true, 6, u"Bilder: 7-10/10"},
        {6, -120, false, 6, u"Bilder: 7-10/10"},
        {6, 360, true, 2, u"Bilder: 3-6/10"},
    };
    for (const Case& c : cases) {
        form->Seitenweisescrollen1->Checked = c.pages;
        form->scrlbrItems->Position = c.start;
        // A marker that only a refill of the list can replace.
        form->statStatus->Panels->Items[0]->Text = u"-";
        Wheel(*form, c.distance);
        EXPECT_EQ(form->scrlbrItems->Position, c.position) << c.start << " " << c.distance;
        EXPECT_EQ(StatusText(*form), c.status ? c.status : u"-") << c.start << " " << c.distance;
    }
}

TEST_F(ItemList, WheelInsideTheRangeOfAHiddenBar)
{
    Fill(3);
    form->scrlbrItems->Max = 100;
    form->scrlbrItems->Hide();
    // The hidden bar keeps its range of 100, so the wheel moves to 1 even with only three items.
    // The status then reads "2-5/3" and the rows past item 3 are cleared.
    form->ShowItems(0, 3, true);
    Wheel(*form, -120);
    EXPECT_EQ(StatusText(*form), u"Bilder: 2-5/3");
    const std::vector<RowLook> looks = Looks();
    EXPECT_EQ(looks[0].item, Item(1));
    EXPECT_EQ(looks[1].item, Item(2));
    EXPECT_EQ(looks[2], RowLook{});
    EXPECT_EQ(looks[3], RowLook{});
}

TEST_F(ItemList, ScrollBarFillsTheRowsAtEachStep)
{
    Fill(10);
    form->scrlbrItems->Max = 6;
    // A drag refills the rows at every track step, not only when the drag ends.
    form->scrlbrItems->Scroll(scTrack, 3);
    EXPECT_EQ(form->scrlbrItems->Position, 3);
    EXPECT_EQ(StatusText(*form), u"Bilder: 4-7/10");
    EXPECT_EQ(Looks()[0].item, Item(3));
    form->scrlbrItems->Scroll(scEndScroll, 3);
    EXPECT_EQ(Looks()[3].item, Item(6));

    // Without rows nothing is filled.
    form->ClearItemViews();
    form->statStatus->Panels->Items[0]->Text = u"-";
    // With no rows left, neither a scroll nor an explicit fill touches the status text.
    form->scrlbrItems->Scroll(scEndScroll, 5);
    form->ShowItems(0, 10, true);
    EXPECT_EQ(StatusText(*form), u"-");
}

TEST_F(ItemList, CaptionsAreShownAsTheyAreAndNotWrittenBack)
{
    Fill(2);
    node* first = const_cast<node*>(Item(0));
    SetText(first, "info_text", "a\nb\xC3\x28 end");
    // A caption that is not a string shows as empty text.
    node* second = const_cast<node*>(Item(1));
    trovix::json::make_node_by_path(second, "info_text", trovix::json::jt_string)
        ->data.set_type(trovix::json::jt_integer);
    form->ShowItems(0, 2, false);
    // A bare newline shows as CR LF, and the invalid byte 0xC3 before "(" shows as U+FFFD. The
    // stored bytes stay unchanged and nothing is marked modified.
    EXPECT_EQ(Looks()[0].memo, u"a\r\nb\uFFFD( end");
    EXPECT_EQ(Looks()[1].memo, u"");
    EXPECT_EQ(ItemText(first, "info_text"), "a\nb\xC3\x28 end");
    EXPECT_FALSE(form->IsAnyItemModified());
}

TEST_F(ItemList, AnExceptionWhileFillingBecomesTheWindowsException)
{
    Fill(4);
    TItemView* third = form->FItemViews[2];
    third->FMemo->OnChange = [](TObject*) { throw std::runtime_error("memo refused"); };
    try {
        form->ShowItems(0, 4, false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The reason in German, never the exception's own English text.
        EXPECT_EQ(e.Message.str(), u"Die Bilder können nicht angezeigt werden (interner Fehler).");
    }
    // Change tracking in the row is on again even though its fill threw.
    EXPECT_TRUE(third->FTrackChanges);
}

} // namespace

namespace {

// The whole window, as the user drives it: a folder of ten pictures opened from the menu,
// paged through, one caption edited.
struct FolderInTheWindow : app_test::MainWindowTest {
    app_test::PictureFolder folder;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (int n = 1; n <= 10; ++n) {
            // The two-digit stems keep pic10 after pic09, so the labels run in number order.
            const std::string stem = (n < 10 ? "pic0" : "pic") + std::to_string(n);
            folder.picture(stem + ".png", 320, 240);
            folder.caption(stem + ".txt", "caption " + std::to_string(n));
        }
    }
    std::vector<std::u16string> Labels() const
    {
        std::vector<std::u16string> labels;
        for (const TItemView* view : form->FItemViews)
            labels.push_back(view->FLabel->Caption.get().str());
        return labels;
    }
    bool AllThumbnails() const
    {
        // A 320 x 240 picture fitted into 140 x 140 keeps its aspect: 140 wide and 240 * 140 / 320
        // = 105 high.
        for (const TItemView* view : form->FItemViews)
            if (view->FImage->Picture->Bitmap->Width != 140 ||
                view->FImage->Picture->Bitmap->Height != 105)
                return false;
        return true;
    }
};

TEST_F(FolderInTheWindow, PagesThumbnailsAndAnEdit)
{
    app_test::ScriptedFolderDialog dialog(folder.path().u16string());
    app_test::ScriptedMessages messages;
    form->Ordnerffnen1->Click();
    ASSERT_EQ(form->FItemCount, 10);
    EXPECT_EQ(StatusText(*form), u"Bilder: 1-4/10");
    EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"#1: pic01", u"#2: pic02", u"#3: pic03",
                                                     u"#4: pic04"}));
    EXPECT_TRUE(AllThumbnails());
    EXPECT_EQ(form->FItemViews[0]->FMemo->Text.get().str(), u"caption 1");

    // Down to the end by the bar, and one notch of the wheel that stays there.
    form->scrlbrItems->Scroll(scTrack, 6);
    form->scrlbrItems->Scroll(scEndScroll, 6);
    // The bar already stands at its maximum of 6, so the notch leaves the page at items 7 to 10.
    Wheel(*form, -120);
    EXPECT_EQ(StatusText(*form), u"Bilder: 7-10/10");
    EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"#7: pic07", u"#8: pic08", u"#9: pic09",
                                                     u"#10: pic10"}));
    EXPECT_TRUE(AllThumbnails());

    TMemo& memo = *form->FItemViews[1]->FMemo;
    memo.widget()->setFocus();
    // Ctrl+End puts the cursor after the last character, so the "!" lands at the end of "caption
    // 8". The edit goes straight into the item shown in row 1 and marks it modified, with no
    // message asked.
    QTest::keyClick(memo.widget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo.widget(), "!");
    EXPECT_EQ(ItemText(form->FItemViews[1]->FItem, "info_text"), "caption 8!");
    EXPECT_TRUE(ItemModified(form->FItemViews[1]->FItem));
    EXPECT_EQ(StatusText(*form, 1), u"Inhalt wurde geändert");
    EXPECT_TRUE(messages.asked.empty());
}

} // namespace
