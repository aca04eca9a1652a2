// The list follows the user: the keyboard focus stays with its picture, rows without a
// picture take no typing, every picture stays reachable after a resize, every way of moving
// the scroll bar ends with the right thumbnails, and the keyboard reaches the bar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "app/Lumivant_MainUnit.h"
#include "app/app_fixture.h"
#include "app/item_view.h"
#include "app/rows_fixture.h"
#include "app/session_document.h"
#include "vcl/gui_environment.h"

namespace {

using namespace rows_test;

// The main window shown and active, as the user has it.
struct ShownWindow : app_test::MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form->Show();
        form->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    }

    // What the keyboard reaches: the widget with the focus.
    static QWidget* KeyTarget()
    {
        QWidget* const focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        return focus;
    }
    static void Type(const char* text) { QTest::keyClicks(KeyTarget(), text); }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(KeyTarget(), key, modifiers);
    }

    // A click into the caption box of `row`, then the caret and selection put there.
    void ClickCaption(std::size_t row, int start, int length = 0)
    {
        TMemo& memo = *form->FItemViews[row]->FMemo;
        QWidget* const viewport = static_cast<QPlainTextEdit*>(memo.widget())->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        memo.SelStart = start;
        memo.SelLength = length;
    }

    // The row whose caption box has the focus, or -1.
    int FocusedRow() const
    {
        const TWinControl* const active = form->ActiveControl;
        for (std::size_t row = 0; row < form->FItemViews.size(); ++row)
            if (form->FItemViews[row]->FMemo.get() == active)
                return static_cast<int>(row);
        return -1;
    }

    // The row that shows item `index`, or -1.
    int RowOf(int index) const
    {
        const node* const item = ItemAt(index);
        for (std::size_t row = 0; row < form->FItemViews.size(); ++row)
            if (form->FItemViews[row]->FItem == item)
                return static_cast<int>(row);
        return -1;
    }

    const node* ItemAt(int index) const
    {
        return (*SessionItems(form->FSession)->data.nodes_ptr())[static_cast<std::size_t>(index)];
    }

    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const node* item : SessionItems(form->FSession)->data.nodes_ptr()->items)
            captions.push_back(ItemText(item, "info_text"));
        return captions;
    }

    // A new document in memory of `count` items, shown as an open shows them; no row keeps
    // an item of the old one.
    void OpenItems(int count)
    {
        for (TItemView* view : form->FItemViews)
            view->FItem = nullptr;
        trovix::json::clear_nodes(*form->FSession.data.nodes_ptr());
        AddItems(form->FSession, count);
        form->ResetItemList();
        form->RebuildItemViews();
    }

    void Wheel(int notches)
    {
        for (int i = 0; i < std::abs(notches); ++i) {
            TMessage message{
                WM_MOUSEWHEEL,
                static_cast<WPARAM>(static_cast<std::uint16_t>(notches < 0 ? 120 : -120)) << 16, 0,
                0};
            form->Dispatch(message);
        }
    }

    void ResizeTo(int client_height)
    {
        form->ClientHeight = client_height;
        TMessage ended{WM_EXITSIZEMOVE, 0, 0, 0};
        form->Dispatch(ended);
    }
};

using ListFocus = ShownWindow;

TEST_F(ListFocus, TheFocusStaysWithItsPictureOrLeavesTheCaptions)
{
    struct Case {
        const char* name;
        std::function<void(ListFocus&)> act;
        bool still_shown;
    };
    const Case cases[] = {
        {"one notch of the wheel", [](ListFocus& t) { t.Wheel(1); }, true},
        {"three notches, the picture gone", [](ListFocus& t) { t.Wheel(3); }, false},
        {"a notch back up", [](ListFocus& t) { t.Wheel(-1); }, true},
        {"a step of the dragged thumb",
         [](ListFocus& t) { t.form->scrlbrItems->Scroll(scTrack, 2); }, true},
        {"the thumb let go further down",
         [](ListFocus& t) {
             t.form->scrlbrItems->Scroll(scTrack, 5);
             t.form->scrlbrItems->Scroll(scPosition, 5);
             t.form->scrlbrItems->Scroll(scEndScroll, 5);
         },
         false},
        {"insert at the end",
         [](ListFocus& t) {
             t.form->mmoInsert->Text = u" neu";
             t.form->amEnde1->Click();
         },
         true},
        {"insert and undo",
         [](ListFocus& t) {
             t.form->mmoInsert->Text = u"neu ";
             t.form->amAnfang1->Click();
             t.form->Rck1->Click();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenItems(10);
        form->scrlbrItems->Position = 0;
        form->ShowItems(0, 10, false);
        // The caret in "caption 3", "ti" selected.
        ClickCaption(2, 3, 2);
        ASSERT_EQ(FocusedRow(), 2);

        c.act(*this);
        const std::vector<std::string> before = Captions();
        Type("Q");
        std::vector<std::string> expected = before;
        if (c.still_shown) {
            EXPECT_EQ(FocusedRow(), RowOf(2));
            expected[2].erase(3, 2).insert(3, 1, 'Q');
        } else {
            EXPECT_EQ(RowOf(2), -1);
            EXPECT_EQ(FocusedRow(), -1);
            EXPECT_EQ(form->ActiveControl.get(), form->scrlbrItems);
        }
        EXPECT_EQ(Captions(), expected);
    }
}

TEST_F(ListFocus, ARebuildKeepsTheFocusWithItsPictureAndNeverGivesItToTheInsertBox)
{
    OpenItems(10);
    // A taller window: seven rows, the caret after "capt" of the third picture.
    ClickCaption(2, 4);
    ResizeTo(1300);
    ASSERT_EQ(form->FItemViews.size(), 7u);
    EXPECT_EQ(FocusedRow(), 2);
    EXPECT_EQ(form->FItemViews[2]->FMemo->SelStart, 4);

    // The seventh picture's caption, then back to four rows: it is no longer shown.
    ClickCaption(6, 0);
    ResizeTo(800);
    ASSERT_EQ(form->FItemViews.size(), 4u);
    EXPECT_EQ(FocusedRow(), -1);
    EXPECT_EQ(form->ActiveControl.get(), form->scrlbrItems);
    const std::vector<std::string> before = Captions();
    Type("Q");
    EXPECT_EQ(Captions(), before);
    EXPECT_EQ(form->mmoInsert->Text.get().str(), u"");

    // All pictures fit: the bar is hidden, the list takes the focus.
    OpenItems(4);
    ClickCaption(3, 0);
    OpenItems(2);
    EXPECT_EQ(form->ActiveControl.get(), form->pnlList);
}

// A folder on disk, opened and filtered through the window.
struct FolderFocus : ShownWindow {
    app_test::PictureFolder folder;
    app_test::ScriptedMessages messages;

    void SetUp() override
    {
        ShownWindow::SetUp();
        for (const char* stem : {"a1", "a2", "a3", "b1", "b2", "b3"}) {
            folder.picture(std::string(stem) + ".png");
            folder.caption(std::string(stem) + ".txt", std::string("caption ") + stem);
        }
        form->OpenFolder(folder.library_path());
        ASSERT_EQ(form->FItemCount, 6);
    }
};

TEST_F(FolderFocus, OpenAndFilterKeepTheFocusOnlyWithAPictureStillShown)
{
    // Opened again: the same picture is shown, its caption keeps the focus.
    ClickCaption(1, 3);
    form->OpenFolder(folder.library_path());
    EXPECT_EQ(FocusedRow(), 1);
    EXPECT_EQ(form->FItemViews[1]->FMemo->SelStart, 3);

    // Filtered to the b pictures: "a2" is gone and no caption has the focus.
    form->chkUseFilter->Checked = true;
    form->chkUseRegex->Checked = false;
    form->edtFilter->Text = u"b";
    ClickCaption(1, 3);
    form->btnFilterClick(form->btnFilter);
    ASSERT_EQ(form->FItemCount, 3);
    EXPECT_EQ(FocusedRow(), -1);
    EXPECT_NE(form->ActiveControl.get(), form->mmoInsert);
    Type("Q");
    EXPECT_EQ(form->mmoInsert->Text.get().str(), u"");
    EXPECT_FALSE(form->IsAnyItemModified());
}

TEST_F(ListFocus, ARowWithoutAPictureTakesNoTypingNorTheFocus)
{
    OpenItems(3);
    TMemo& empty = *form->FItemViews[3]->FMemo;
    EXPECT_TRUE(empty.ReadOnly);
    EXPECT_FALSE(empty.Enabled);
    EXPECT_EQ(empty.Text.get().str(), u"");

    // Neither a click nor Tab gives it the focus.
    ClickCaption(2, 0);
    QTest::mouseClick(static_cast<QPlainTextEdit*>(empty.widget())->viewport(), Qt::LeftButton,
                      Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(FocusedRow(), 2);
    Key(Qt::Key_Tab);
    EXPECT_NE(form->ActiveControl.get(), &empty);
    Type("Q");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"caption 1", "caption 2", "caption 3"}));

    // Given a picture, the row takes typing again.
    OpenItems(5);
    TMemo& filled = *form->FItemViews[3]->FMemo;
    EXPECT_FALSE(filled.ReadOnly);
    EXPECT_TRUE(filled.Enabled);
    // A fresh window's rows show no picture yet.
    DestroyForm();
    CreateForm();
    for (const TItemView* row : form->FItemViews)
        EXPECT_FALSE(row->FMemo->Enabled);
}

TEST_F(ListFocus, EveryRebuildScrollsToTheLastPicture)
{
    struct Case {
        int items;
        int open_height, resized_height;
        int position; // before the resize
        int rows, max, position_after;
        bool bar;
    };
    const Case cases[] = {
        // Opened with seven rows, made lower: the last pictures can be reached again.
        {10, 1300, 800, 3, 4, 6, 3, true},
        {6, 1300, 800, 0, 4, 2, 0, true},
        // Made taller: the first picture shown stays where it can.
        {10, 800, 1300, 2, 7, 3, 2, true},
        {10, 800, 1300, 6, 7, 3, 3, true},
        {6, 800, 1300, 2, 7, 0, 0, false},
        {4, 800, 800, 0, 4, 0, 0, false},
        {0, 800, 1300, 0, 7, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.items << " items, " << c.open_height << " to " << c.resized_height);
        ResizeTo(c.open_height);
        OpenItems(c.items);
        form->scrlbrItems->Scroll(scEndScroll, c.position);
        ResizeTo(c.resized_height);
        ASSERT_EQ(form->FItemViews.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(form->scrlbrItems->Max, c.max);
        EXPECT_EQ(form->scrlbrItems->Position, c.position_after);
        EXPECT_EQ(form->scrlbrItems->Visible, c.bar);
        EXPECT_EQ(form->scrlbrItems->LargeChange, c.rows);
        if (c.items == 0)
            continue;
        // At the end of the range the last picture stands in the last row.
        form->scrlbrItems->Scroll(scBottom, form->scrlbrItems->Max);
        form->scrlbrItems->Scroll(scEndScroll, form->scrlbrItems->Position);
        const int last_row = std::min(c.items, c.rows) - 1;
        EXPECT_EQ(RowOf(c.items - 1), last_row);
        EXPECT_EQ(form->FItemViews[0]->FItem, ItemAt(c.items - 1 - last_row));
    }
}

// Pictures whose thumbnails differ in height, so that a row shows which picture it has.
struct ThumbnailFolder : ShownWindow {
    app_test::PictureFolder folder;
    app_test::ScriptedMessages messages;
    static constexpr int Count = 12;

    void SetUp() override
    {
        ShownWindow::SetUp();
        for (int n = 0; n < Count; ++n) {
            std::string stem = n < 10 ? "p0" : "p";
            stem += std::to_string(n);
            folder.picture(stem + ".png", 200, 20 + 10 * static_cast<unsigned>(n));
            folder.caption(stem + ".txt", stem);
        }
        form->OpenFolder(folder.library_path());
        ASSERT_EQ(form->FItemCount, Count);
    }
    // 140 wide, as high as the picture `n` fitted.
    static int ThumbnailHeight(int n) { return (20 + 10 * n) * 140 / 200; }

    // Each row shows its own picture's thumbnail.
    void ExpectRowsShowTheirPictures(const char* after)
    {
        const int first = form->scrlbrItems->Position;
        for (std::size_t row = 0; row < form->FItemViews.size(); ++row) {
            const TItemView& view = *form->FItemViews[row];
            EXPECT_EQ(view.FItem, ItemAt(first + static_cast<int>(row))) << after;
            EXPECT_EQ(view.FImage->Picture->Bitmap->Height,
                      ThumbnailHeight(first + static_cast<int>(row)))
                << after << ", row " << row;
        }
    }

    QWidget* Bar() const { return form->scrlbrItems->widget(); }
};

TEST_F(ThumbnailFolder, EveryWayOfMovingTheBarEndsWithTheRightThumbnails)
{
    struct Case {
        const char* name;
        std::function<void(ThumbnailFolder&)> act;
        int position;
    };
    const auto key = [](Qt::Key k) {
        return [k](ThumbnailFolder& t) {
            t.form->scrlbrItems->SetFocus();
            QTest::keyClick(t.Bar(), k);
        };
    };
    // The bar's own menu, its entry chosen by position with the keys.
    const auto menu = [](int index) {
        return [index](ThumbnailFolder& t) {
            QTimer::singleShot(0, [index] {
                QWidget* const popup = QApplication::activePopupWidget();
                ASSERT_NE(popup, nullptr);
                for (int i = 0; i <= index; ++i)
                    QTest::keyClick(popup, Qt::Key_Down);
                QTest::keyClick(popup, Qt::Key_Return);
            });
            const QPoint at(8, 300);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, t.Bar()->mapToGlobal(at));
            QApplication::sendEvent(t.Bar(), &event);
        };
    };
    const Case cases[] = {
        {"menu: bottom", menu(2), 8},
        {"menu: top", menu(1), 0},
        {"menu: page down", menu(4), 4},
        {"menu: scroll down", menu(6), 5},
        {"menu: page up", menu(3), 1},
        {"menu: scroll up", menu(5), 0},
        {"key: end", key(Qt::Key_End), 8},
        {"key: up", key(Qt::Key_Up), 7},
        {"key: page up", key(Qt::Key_PageUp), 3},
        {"key: home", key(Qt::Key_Home), 0},
        {"key: page down", key(Qt::Key_PageDown), 4},
        {"key: down", key(Qt::Key_Down), 5},
    };
    ExpectRowsShowTheirPictures("the open");
    for (const Case& c : cases) {
        c.act(*this);
        EXPECT_EQ(form->scrlbrItems->Position, c.position) << c.name;
        ExpectRowsShowTheirPictures(c.name);
    }
}

TEST_F(ThumbnailFolder, TabReachesTheBarAndItsKeysScrollTheList)
{
    // From the last row's caption on to the bar, whose End shows the last picture.
    ClickCaption(3, 0);
    Key(Qt::Key_Tab);
    ASSERT_EQ(form->ActiveControl.get(), form->scrlbrItems);
    Key(Qt::Key_End);
    EXPECT_EQ(RowOf(Count - 1), 3);
    ExpectRowsShowTheirPictures("End");
    // Back to the caption of the last picture shown.
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(FocusedRow(), 3);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("!");
    EXPECT_EQ(ItemText(ItemAt(Count - 1), "info_text"), "p11!");
}

} // namespace
