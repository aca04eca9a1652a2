// Change events fire during the assignment that causes them, and only on a change.
#include <functional>
#include <memory>

#include <QAbstractSlider>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// Owns one form. Each control that make creates is owned and parented by that form, so destroying
// the form at teardown frees them.
struct Fixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);

    template <class T> T* make()
    {
        auto* const control = new T(form.get());
        control->Parent = form.get();
        return control;
    }
};

using SetterEvents = Fixture;

TEST_F(SetterEvents, FireOnlyWhenTheValueChanges)
{
    auto* const edit = make<TEdit>();
    auto* const memo = make<TMemo>();
    auto* const box = make<TCheckBox>();
    auto* const bar = make<TScrollBar>();
    int fired = 0;
    edit->OnChange = [&](TObject*) { ++fired; };
    memo->OnChange = [&](TObject*) { ++fired; };
    box->OnClick = [&](TObject*) { ++fired; };
    bar->OnChange = [&](TObject*) { ++fired; };

    // act performs one or more assignments, and events is the number of change or click events
    // they must fire together.
    struct Case {
        const char* what;
        std::function<void()> act;
        int events;
    };
    // The memo reads its text back with CRLF line ends, so assigning the same lines with bare LF
    // or CR counts as no change and fires nothing.
    const Case cases[] = {
        {"edit text changes", [&] { edit->Text = u"abc"; }, 1},
        {"edit text the same", [&] { edit->Text = u"abc"; }, 0},
        {"edit text emptied", [&] { edit->Text = u""; }, 1},
        {"memo text changes", [&] { memo->Text = u"a\r\nb"; }, 1},
        {"memo text the same", [&] { memo->Text = u"a\r\nb"; }, 0},
        {"memo text the same with LF", [&] { memo->Text = u"a\nb"; }, 0},
        {"memo text the same with CR", [&] { memo->Text = u"a\rb"; }, 0},
        {"check box checked", [&] { box->Checked = true; }, 1},
        {"check box checked again", [&] { box->Checked = true; }, 0},
        {"check box disabled, unchecked",
         [&] {
             // Disabling the box does not stop the Checked assignment from firing OnClick.
             box->Enabled = false;
             box->Checked = false;
         },
         1},
        {"scroll bar moves", [&] { bar->Position = 10; }, 1},
        {"scroll bar stays", [&] { bar->Position = 10; }, 0},
        {"scroll bar clamped to where it is",
         [&] {
             // Traced: moving from 10 to 100 fires once. 1000 is clamped to the bar's maximum, 100
             // here, which equals the position, so it fires no second event.
             bar->Position = 100;
             bar->Position = 1000;
         },
         1},
        {"scroll bar max below position", [&] { bar->Max = 50; }, 1},
        {"scroll bar max above position", [&] { bar->Max = 60; }, 0},
    };
    // The counter is reset for each case, so every expectation counts only that case's events.
    for (const Case& c : cases) {
        fired = 0;
        c.act();
        EXPECT_EQ(fired, c.events) << c.what;
    }
    // Lowering Max to 50 clamped the position from 100 to 50 and fired OnChange; raising it to 60
    // left the position at 50.
    EXPECT_EQ(bar->Position, 50);
    // A negative Max is refused with an Exception.
    EXPECT_THROW(bar->Max = -1, Exception);
}

TEST_F(SetterEvents, UserEditsFireTheSameEvents)
{
    auto* const edit = make<TEdit>();
    auto* const memo = make<TMemo>();
    auto* const box = make<TCheckBox>();
    form->Show();
    UnicodeString seen;
    int fired = 0;
    edit->OnChange = [&](TObject* sender) {
        ++fired;
        seen = static_cast<TEdit*>(sender)->Text;
    };
    // Each typed character fires OnChange once, and the handler already reads the updated text.
    QTest::keyClicks(edit->widget(), "xy");
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(seen, UnicodeString(u"xy"));

    fired = 0;
    memo->OnChange = [&](TObject* sender) {
        ++fired;
        seen = static_cast<TMemo*>(sender)->Text;
    };
    auto* const editor = static_cast<QPlainTextEdit*>(memo->widget());
    // Keys go to the viewport, which receives QPlainTextEdit's input. "a", Return and "b" are
    // three edits, and the text reads back with CRLF.
    QTest::keyClicks(editor->viewport(), "a");
    QTest::keyClick(editor->viewport(), Qt::Key_Return);
    QTest::keyClicks(editor->viewport(), "b");
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(seen, UnicodeString(u"a\r\nb"));

    bool state = false;
    // OnClick reads Checked, so state being true shows Checked is updated before OnClick runs.
    box->OnClick = [&](TObject*) { state = box->Checked; };
    QTest::mouseClick(box->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(state);
    EXPECT_TRUE(box->Checked);
}

TEST_F(SetterEvents, MemoTextRoundTrips)
{
    auto* const memo = make<TMemo>();
    // Non-breaking space, U+2028, a tab, an empty line and a trailing space all survive the round
    // trip unchanged.
    const UnicodeString kept(u"a\u00A0b\u2028c\td\r\n\r\nend ");
    memo->Text = kept;
    EXPECT_EQ(memo->Text, kept);
    // Bare LF and bare CR are each stored as CRLF; an existing CRLF stays one line break.
    memo->Text = u"one\ntwo\rthree\r\n";
    EXPECT_EQ(memo->Text, UnicodeString(u"one\r\ntwo\r\nthree\r\n"));
    // A user edit keeps non-breaking spaces too.
    memo->Text = u"";
    form->Show();
    auto* const editor = static_cast<QPlainTextEdit*>(memo->widget());
    // Text inserted through the editor is read back with the non-breaking space kept.
    editor->insertPlainText(QString(QChar(0x00A0)));
    EXPECT_EQ(memo->Text, UnicodeString(u"\u00A0"));
}

TEST_F(SetterEvents, EveryEnterKeyBreaksTheLineTheSameWay)
{
    auto* const memo = make<TMemo>();
    form->Show();
    auto* const editor = static_cast<QPlainTextEdit*>(memo->widget());
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // All three keys must make a new block: blockCount 2 rules out a line break inside one block.
    // The text reads back as CRLF.
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier},
        {"Shift+Enter on the keypad", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier},
    };
    for (const Case& c : cases) {
        // The memo is cleared before each key so every case starts from empty text.
        memo->Text = u"";
        QTest::keyClicks(editor->viewport(), "a");
        QTest::keyClick(editor->viewport(), c.key, c.modifiers);
        QTest::keyClicks(editor->viewport(), "b");
        EXPECT_EQ(memo->Text, UnicodeString(u"a\r\nb")) << c.what;
        EXPECT_EQ(editor->blockCount(), 2) << c.what;
    }
}

using MenuItems = Fixture;

TEST_F(MenuItems, CodeFiresNothingClicksAutoCheck)
{
    auto* const menu = new TMainMenu(form.get());
    auto* const top = new TMenuItem(form.get());
    menu->Items->Add(top);
    auto* const plain = new TMenuItem(form.get());
    plain->AutoCheck = true;
    top->Add(plain);
    int clicks = 0;
    plain->OnClick = [&](TObject*) { ++clicks; };

    // Assigning Checked from code fires no OnClick.
    plain->Checked = true;
    EXPECT_EQ(clicks, 0);
    // trigger acts as a user click: OnClick fires, AutoCheck flips Checked from true to false, and
    // the QAction's check state follows.
    plain->qaction()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(plain->Checked);
    EXPECT_FALSE(plain->qaction()->isChecked());
    plain->qaction()->trigger();
    EXPECT_TRUE(plain->Checked);

    // Without AutoCheck the click leaves Checked true, and the QAction stays checked as well.
    plain->AutoCheck = false;
    plain->qaction()->trigger();
    EXPECT_TRUE(plain->Checked) << "without AutoCheck a click leaves the check alone";
    EXPECT_TRUE(plain->qaction()->isChecked());
}

TEST_F(MenuItems, RadioItemsOfOneGroupAreExclusive)
{
    auto* const parent = new TMenuItem(form.get());
    // Four radio items share GroupIndex 10. A fifth item in group 11 is checked and must stay
    // untouched by them.
    TMenuItem* items[4];
    for (TMenuItem*& item : items) {
        item = new TMenuItem(form.get());
        item->AutoCheck = true;
        item->RadioItem = true;
        item->GroupIndex = 10;
        parent->Add(item);
    }
    auto* const other_group = new TMenuItem(form.get());
    other_group->RadioItem = true;
    other_group->GroupIndex = 11;
    other_group->Checked = true;
    parent->Add(other_group);
    items[0]->Checked = true;

    // Bit i is set when items[i] is checked, so only item 2 checked gives 0b0100.
    const auto checked = [&] {
        int mask = 0;
        for (int i = 0; i < 4; ++i)
            if (items[i]->Checked)
                mask |= 1 << i;
        return mask;
    };
    // Clicking item 2 unchecks item 0. Clicking it again leaves it checked rather than toggling it
    // off.
    items[2]->qaction()->trigger();
    EXPECT_EQ(checked(), 0b0100);
    items[2]->qaction()->trigger();
    EXPECT_EQ(checked(), 0b0100) << "clicking the checked radio item keeps it checked";
    // An assignment from code is exclusive within group 10 as well, and the group 11 item keeps
    // its check.
    items[3]->Checked = true;
    EXPECT_EQ(checked(), 0b1000);
    EXPECT_TRUE(other_group->Checked);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items[i]->qaction()->isChecked(), items[i]->Checked) << i;
}

TEST_F(MenuItems, SplitButtonDropsDownItsPopupMenu)
{
    auto* const popup = new TPopupMenu(form.get());
    auto* const first = new TMenuItem(form.get());
    first->Caption = u"am Anfang";
    popup->Items->Add(first);
    auto* const button = make<TButton>();
    button->SetBounds(0, 0, 90, 25);
    button->Caption = u"Einfügen";
    // With a DropDownMenu and bsSplitButton, the control is a QToolButton carrying the popup's
    // QMenu in MenuButtonPopup mode, as checked below.
    button->DropDownMenu = popup;
    button->Style = bsSplitButton;
    form->Show();
    int button_clicks = 0;
    int item_clicks = 0;
    button->OnClick = [&](TObject*) { ++button_clicks; };
    first->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, first);
        ++item_clicks;
    };
    auto* const widget = static_cast<QToolButton*>(button->widget());
    EXPECT_EQ(widget->menu(), popup->qmenu());
    EXPECT_EQ(widget->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_EQ(popup->qmenu()->actions().size(), 1);
    // A click at (10, 12) on the button part fires OnClick; triggering the menu's action fires the
    // item's OnClick with the item as sender.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 12));
    popup->qmenu()->actions()[0]->trigger();
    EXPECT_EQ(button_clicks, 1);
    EXPECT_EQ(item_clicks, 1);
}

using ScrollBars = Fixture;

TEST_F(ScrollBars, UserActionsReportScrollCodesAndOneEndScroll)
{
    auto* const bar = make<TScrollBar>();
    bar->Kind = sbVertical;
    bar->SetBounds(0, 0, 17, 200);
    form->Show();
    std::vector<std::pair<TScrollCode, int>> scrolls;
    int changes = 0;
    bar->OnScroll = [&](TObject*, TScrollCode code, int& position) {
        scrolls.emplace_back(code, position);
    };
    bar->OnChange = [&](TObject*) { ++changes; };
    auto* const widget = static_cast<QScrollBar*>(bar->widget());

    // Each single step reports scLineDown with the new position, 1 and then 2, and fires OnChange.
    // The mouse release then adds one scEndScroll carrying the final position.
    widget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    widget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    const std::vector<std::pair<TScrollCode, int>> expected{
        {scLineDown, 1}, {scLineDown, 2}, {scEndScroll, 2}};
    EXPECT_EQ(scrolls, expected);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(bar->Position, 2);

    // A handler may change the new position; code changes never report a scroll.
    scrolls.clear();
    // The handler sees scBottom with the maximum, 100, and overrides it with 40; both the property
    // and the widget take 40.
    bar->OnScroll = [&](TObject*, TScrollCode code, int& position) {
        scrolls.emplace_back(code, position);
        position = 40;
    };
    widget->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar->Position, 40);
    EXPECT_EQ(widget->value(), 40);
    // Setting Position from code reports no scroll, so one entry remains.
    bar->Position = 7;
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0], std::make_pair(scBottom, 100));
}

} // namespace
