// The keyboard focus: Tab through panels, a control that loses the focus hands it to its
// parent, the form's active control, and a memo's selection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// A window as the editor's: an edit above, a list panel of rows (panels with a memo each)
// and the list's scroll bar after the rows in the tab order.
struct FocusWindow : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* top = nullptr;
    TEdit* edit = nullptr;
    TPanel* list = nullptr;
    TScrollBar* bar = nullptr;
    std::vector<TPanel*> rows;
    std::vector<TMemo*> memos;

    void SetUp() override
    {
        form->SetBounds(10, 10, 400, 400);
        top = lumivant_test::place(new TPanel(form.get()), form.get(), 0, 0, 400, 50);
        edit = lumivant_test::place(new TEdit(form.get()), top, 10, 10, 100, 20);
        list = lumivant_test::place(new TPanel(form.get()), form.get(), 0, 50, 400, 300);
        bar = lumivant_test::place(new TScrollBar(form.get()), list, 383, 0, 17, 300);
        bar->Kind = sbVertical;
        for (int i = 0; i < 3; ++i) {
            rows.push_back(
                lumivant_test::place(new TPanel(form.get()), list, 0, 100 * i, 383, 100));
            memos.push_back(
                lumivant_test::place(new TMemo(form.get()), rows.back(), 100, 10, 250, 80));
        }
        bar->TabOrder = 3;
        form->Show();
        form->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    }

    // A key as the window system delivers it: to the widget that has the focus.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* const focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, modifiers);
    }
};

TEST_F(FocusWindow, TabGoesThroughThePanelsRowsAndOnToTheBar)
{
    memos[0]->SetFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl.get(), memos[1]);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl.get(), bar);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl.get(), memos[2]);

    // A disabled caption is passed over both ways.
    memos[2]->Enabled = false;
    memos[1]->SetFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl.get(), bar);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl.get(), memos[1]);

    // A click on the bar moves it but leaves the focus where it was.
    QTest::mouseClick(bar->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 290));
    EXPECT_EQ(bar->Position, 1);
    EXPECT_EQ(form->ActiveControl.get(), memos[1]);
}

TEST_F(FocusWindow, AControlThatLosesTheFocusHandsItToItsParent)
{
    struct Case {
        const char* name;
        std::function<void(TMemo*)> act;
    };
    const Case cases[] = {
        {"hidden", [](TMemo* m) { m->Visible = false; }},
        {"disabled", [](TMemo* m) { m->Enabled = false; }},
        {"taken out", [](TMemo* m) { m->Parent = nullptr; }},
        {"deleted", [](TMemo* m) { delete m; }},
    };
    for (const Case& c : cases) {
        auto* const memo = lumivant_test::place(new TMemo(form.get()), rows[1], 100, 10, 250, 80);
        memo->SetFocus();
        ASSERT_EQ(form->ActiveControl.get(), memo) << c.name;
        c.act(memo);
        EXPECT_EQ(form->ActiveControl.get(), rows[1]) << c.name;
        if (std::string(c.name) != "deleted")
            delete memo;
    }
    // A whole row taken out of the list: the list takes it, never the edit above.
    memos[2]->SetFocus();
    rows[2]->Parent = nullptr;
    EXPECT_EQ(form->ActiveControl.get(), list);
}

TEST_F(FocusWindow, TheActiveControlOutlastsAnotherActiveWindow)
{
    memos[1]->SetFocus();
    TForm other(nullptr);
    other.SetBounds(50, 50, 100, 100);
    other.Show();
    other.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.widget()));
    EXPECT_FALSE(memos[1]->Focused());
    EXPECT_EQ(form->ActiveControl.get(), memos[1]);
    form->ActiveControl = memos[0];
    EXPECT_EQ(form->ActiveControl.get(), memos[0]);
    EXPECT_EQ(other.ActiveControl.get(), nullptr);
}

TEST(MemoSelection, CountsTheCharactersOfText)
{
    TMemo memo(nullptr);
    memo.Text = u"ab\r\ncde\r\n\r\nf";
    struct Case {
        int start, length;
        int got_start, got_length;
        const char16_t* selected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, u""},
        {1, 3, 1, 3, u"b\u2029"},
        {4, 3, 4, 3, u"cde"},
        {2, 6, 2, 5, u"\u2029cde"},
        {11, 1, 11, 1, u"f"},
        // Between CR and LF counts as the line's end; past the end as the end.
        {3, 0, 2, 0, u""},
        {10, 99, 9, 3, u"\u2029f"},
        {99, 0, 12, 0, u""},
        {-3, 2, 0, 2, u"ab"},
    };
    const auto* const edit = static_cast<QPlainTextEdit*>(memo.widget());
    for (const Case& c : cases) {
        memo.SelStart = c.start;
        memo.SelLength = c.length;
        EXPECT_EQ(memo.SelStart, c.got_start) << c.start << "+" << c.length;
        EXPECT_EQ(memo.SelLength, c.got_length) << c.start << "+" << c.length;
        EXPECT_EQ(edit->textCursor().selectedText().toStdU16String(), c.selected)
            << c.start << "+" << c.length;
    }
    // The caret stands at the selection's end.
    memo.SelStart = 4;
    memo.SelLength = 3;
    EXPECT_EQ(edit->textCursor().position(), 6); // after "cde" in the document

    // Inside a surrogate pair counts as its start: typing there never splits the character.
    memo.Text = u"a\U0001F600b";
    const Case pairs[] = {
        {2, 0, 1, 0, u""},
        {1, 1, 1, 0, u""},
        {1, 2, 1, 2, u"\U0001F600"},
        {0, 2, 0, 1, u"a"},
    };
    for (const Case& c : pairs) {
        memo.SelStart = c.start;
        memo.SelLength = c.length;
        EXPECT_EQ(memo.SelStart, c.got_start) << c.start << "+" << c.length;
        EXPECT_EQ(memo.SelLength, c.got_length) << c.start << "+" << c.length;
        EXPECT_EQ(edit->textCursor().selectedText().toStdU16String(), c.selected)
            << c.start << "+" << c.length;
    }
    memo.SelStart = 2;
    QTest::keyClicks(memo.widget(), "y");
    EXPECT_EQ(memo.Text.get().str(), u"ay\U0001F600b");
}

} // namespace
