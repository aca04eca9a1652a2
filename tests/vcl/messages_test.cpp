// Messages reach Dispatch; exceptions of handlers end in Application->HandleException.
#include <memory>
#include <stdexcept>
#include <vector>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

using lumivant_test::pump_until;

// Records WM_TIMER, WM_MOUSEWHEEL and WM_EXITSIZEMOVE in handled and may throw after recording.
// Every other id goes to the inherited dispatch, and ids that reach DefaultHandler are logged in
// unhandled. The tests read these two vectors to see what the layer delivered.
class Recorder : public TForm {
public:
    using TForm::TForm;
    // Copies of the recorded messages in arrival order. Tests index it directly, so handled[0] is
    // the first delivery since the last clear.
    std::vector<TMessage> handled;
    std::vector<UINT> unhandled;
    // When true, each recorded message throws an Exception after it has been stored. The test can
    // therefore count deliveries that ended in an exception.
    bool raise = false;

    void Dispatch(TMessage& message) override
    {
        switch (message.Msg) {
        case WM_TIMER:
        case WM_MOUSEWHEEL:
        case WM_EXITSIZEMOVE:
            handled.push_back(message);
            // The push comes before the throw; if the order were swapped, a throwing delivery
            // would leave no trace and count would miss it.
            if (raise)
                throw Exception(u"from the handler");
            break;
        default:
            // Ids not handled above take the inherited path; in
            // OtherMessagesGoToTheInheritedHandling that path ends in the DefaultHandler override
            // below.
            TForm::Dispatch(message);
        }
    }
    // Overridden only to log the id, so a message that no handler took becomes visible to the test
    // instead of being dropped.
    void DefaultHandler(TMessage& message) override { unhandled.push_back(message.Msg); }

    // Linear count over handled by id; for example, after two timer ticks and one wheel turn,
    // count(WM_TIMER) is 2 and count(WM_MOUSEWHEEL) is 1.
    int count(UINT msg) const
    {
        int n = 0;
        for (const TMessage& m : handled)
            n += m.Msg == msg ? 1 : 0;
        return n;
    }
};

// Each test gets a shown form at (10, 10), sized 300 by 200, plus a list of the texts that the
// exception display was given, filled by the lambda in display.
struct Shown : ::testing::Test {
    // Held by unique_ptr so a test can destroy the form partway through (see form.reset()) and
    // then probe its dead handle.
    std::unique_ptr<Recorder> form = std::make_unique<Recorder>(nullptr);
    std::vector<UnicodeString> shown;
    // Exception texts end up in shown rather than on screen, which lets the handler tests assert
    // the exact strings.
    vcl::scoped_exception_display display{[this](const UnicodeString& m) { shown.push_back(m); }};

    void SetUp() override
    {
        // Bounds are set before Show so the window first appears at its final place and size.
        form->SetBounds(10, 10, 300, 200);
        form->Show();
    }
};

using Timers = Shown;

TEST_F(Timers, DeliverWmTimerWithTheIdUntilKilled)
{
    // With a window, no callback and a nonzero id, SetTimer returns that same id; the 10 ms
    // interval lets repeated ticks arrive quickly.
    EXPECT_EQ(SetTimer(form->Handle, 0xF001, 10, nullptr), 0xF001u);
    // Waiting for two ticks shows the timer repeats rather than firing once.
    ASSERT_TRUE(pump_until([&] { return form->count(WM_TIMER) >= 2; }));
    EXPECT_EQ(form->handled[0].WParam, 0xF001u);
    EXPECT_EQ(KillTimer(form->Handle, 0xF001), TRUE);
    // The second KillTimer fails because the first one already removed the timer.
    EXPECT_EQ(KillTimer(form->Handle, 0xF001), FALSE);
    // Snapshot, then wait 60 ms (six intervals): an unchanged count shows that no tick was still
    // queued or scheduled.
    const int seen = form->count(WM_TIMER);
    QTest::qWait(60);
    EXPECT_EQ(form->count(WM_TIMER), seen);

    // A window that is gone has no timers.
    HWND const gone = form->Handle;
    // Destroys the form; gone keeps the now dead handle value.
    form.reset();
    // A dead handle makes SetTimer return 0 and KillTimer return FALSE.
    EXPECT_EQ(SetTimer(gone, 1, 10, nullptr), 0u);
    EXPECT_EQ(KillTimer(gone, 1), FALSE);
}

TEST_F(Timers, HandlerExceptionsAreShownAndTheLoopGoesOn)
{
    // Each tick throws from Dispatch; two ticks still arriving proves the event loop survived the
    // first exception.
    form->raise = true;
    SetTimer(form->Handle, 7, 10, nullptr);
    ASSERT_TRUE(pump_until([&] { return form->count(WM_TIMER) >= 2; }));
    KillTimer(form->Handle, 7);
    // At least two, not exactly two: more ticks can land between the pump stopping and KillTimer.
    ASSERT_GE(shown.size(), 2u);
    // The display receives the Exception's own message text unchanged.
    EXPECT_EQ(shown[0], UnicodeString(u"from the handler"));
}

TEST_F(Timers, LockWindowUpdateSuspendsOneWindow)
{
    TForm other(nullptr);
    // Only one window can be locked at a time. Locking turns off updates on that window's widget.
    EXPECT_EQ(LockWindowUpdate(form->Handle), TRUE);
    EXPECT_FALSE(form->widget()->updatesEnabled());
    // Fails while form holds the lock, even though other is a different window.
    EXPECT_EQ(LockWindowUpdate(other.Handle), FALSE);
    // A null handle releases the lock and turns updates back on.
    EXPECT_EQ(LockWindowUpdate(nullptr), TRUE);
    EXPECT_TRUE(form->widget()->updatesEnabled());
    EXPECT_EQ(LockWindowUpdate(other.Handle), TRUE);
    // Releases the lock on other before other is destroyed at the end of the test.
    EXPECT_EQ(LockWindowUpdate(nullptr), TRUE);
}

using Wheel = Shown;

TEST_F(Wheel, BecomesWmMouseWheelInNotches)
{
    // Qt hands the window what its controls leave (only the window system's own events
    // travel up, so the test turns the wheel over the window itself).
    QWidget* const window = form->widget();
    const auto turn = [&](QWidget* target, int delta) {
        // The angle delta is in eighths of a degree, so 120 is one notch. The second point (20,
        // 30) is the global position, the first (5, 5) the local one.
        QWheelEvent event(QPointF(5, 5), QPointF(20, 30), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        // sendEvent hands the event straight to the window widget, so no child control is
        // involved.
        QApplication::sendEvent(target, &event);
    };
    turn(window, -120);
    turn(window, 240);
    // 60 alone sends nothing; the next 60 completes a notch, so the four turns give three messages
    // with deltas -120, 240 and 120.
    turn(window, 60); // half a notch: gathered
    turn(window, 60);
    ASSERT_EQ(form->count(WM_MOUSEWHEEL), 3);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(form->handled[0].WParam), -120);
    // The low word of WParam holds the key state; the high word holds the signed delta read by
    // GET_WHEEL_DELTA_WPARAM.
    EXPECT_EQ(LOWORD(form->handled[0].WParam), 0x0008) << "MK_CONTROL";
    // LParam carries the global position (20, 30), not the local (5, 5).
    EXPECT_EQ(LOWORD(static_cast<WPARAM>(form->handled[0].LParam)), 20);
    EXPECT_EQ(HIWORD(static_cast<WPARAM>(form->handled[0].LParam)), 30);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(form->handled[1].WParam), 240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(form->handled[2].WParam), 120);
}

// A list as the main window has one: rows with a caption memo, a label, and the list's
// scroll bar.
struct WheelOverTheList : Shown {
    // list fills the form. The bar takes its right 17 pixels and row the top 100 pixels of the
    // rest.
    TPanel* list = nullptr;
    TPanel* row = nullptr;
    // long_memo is filled with 40 lines in 60 pixels, so its text bar has a maximum above 0;
    // short_memo holds one word, so its maximum stays 0.
    TMemo* long_memo = nullptr;
    TMemo* short_memo = nullptr;
    TLabel* label = nullptr;
    TScrollBar* bar = nullptr;
    // A focus target that is neither memo, so cases can take focus away from both.
    TEdit* edit = nullptr;

    void SetUp() override
    {
        // The base SetUp runs first so the form exists and is shown before children are placed on
        // it. Every control is created with the form as owner.
        Shown::SetUp();
        list = lumivant_test::place(new TPanel(form.get()), form.get(), 0, 0, 300, 200);
        bar = lumivant_test::place(new TScrollBar(form.get()), list, 283, 0, 17, 200);
        bar->Kind = sbVertical;
        row = lumivant_test::place(new TPanel(form.get()), list, 0, 0, 283, 100);
        label = lumivant_test::place(new TLabel(form.get()), row, 100, 1, 150, 20);
        label->Caption = u"#1: strand";
        long_memo = lumivant_test::place(new TMemo(form.get()), row, 100, 30, 150, 60);
        UnicodeString text;
        for (int line = 0; line < 40; ++line)
            text += UnicodeString(u"a caption longer than its memo\r\n");
        long_memo->Text = text;
        short_memo = lumivant_test::place(new TMemo(form.get()), list, 100, 130, 150, 60);
        short_memo->Text = u"short";
        edit = lumivant_test::place(new TEdit(form.get()), list, 0, 130, 90, 20);
        // Focus changes in the tests take effect only in the active window, so SetUp waits until
        // it is active.
        form->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    }

    static QScrollBar* text_bar(TMemo* memo)
    {
        // The memo's widget is a QPlainTextEdit; its vertical bar value is the first shown line.
        return static_cast<QPlainTextEdit*>(memo->widget())->verticalScrollBar();
    }

    // The widget that the window system hands the turn to: the one under the mouse.
    static QWidget* under_mouse(TControl* control)
    {
        // A memo receives the wheel on its viewport, the child that covers the text area; other
        // controls receive it on their own widget.
        if (auto* const memo = dynamic_cast<TMemo*>(control))
            return static_cast<QPlainTextEdit*>(memo->widget())->viewport();
        return control->widget();
    }

    // A turn from the window system, which Qt passes on to the parents while ignored.
    static void turn(QWidget* target, int delta)
    {
        const QPointF at(5, 5);
        // The global point is mapped from the local one so both name the same spot.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the window system's events arrive (sendEvent would make it one from code).
        QSpontaneKeyEvent::setSpontaneous(&event);
        // notify delivers the event as the window system would, which is the path on which an
        // ignored wheel event climbs the parent chain toward the form.
        QCoreApplication::instance()->notify(target, &event);
    }
};

TEST_F(WheelOverTheList, GoesToTheFormUnlessAFocusedMemoHasMoreTextThanItShows)
{
    // Both preconditions must hold for the cases to mean anything: one memo overflows, the other
    // does not.
    ASSERT_GT(text_bar(long_memo)->maximum(), 0) << "the long caption overflows its memo";
    ASSERT_EQ(text_bar(short_memo)->maximum(), 0);
    struct Case {
        const char* name;
        TControl* under;
        TWinControl* focused;
        // -1 means scrolled to the end; in text_position_after, -1 means the end as measured once
        // the scrolling has settled.
        int text_position; // where the long memo's text starts
        bool to_form;
        int text_position_after;
    };
    const Case cases[] = {
        {"long memo without focus", long_memo, edit, 0, true, 0},
        {"long memo without focus, scrolled", long_memo, short_memo, 3, true, 3},
        {"focused long memo", long_memo, long_memo, 0, false, 3},
        {"focused long memo at its end", long_memo, long_memo, -1, false, -1},
        {"focused short memo", short_memo, short_memo, 0, true, 0},
        {"row panel", row, long_memo, 0, true, 0},
        {"label", label, long_memo, 0, true, 0},
        {"list's scroll bar", bar, long_memo, 0, true, 0},
        {"focused edit", edit, edit, 0, true, 0},
        {"list panel", list, edit, 0, true, 0},
    };
    QScrollBar* const text = text_bar(long_memo);
    for (const Case& c : cases) {
        c.focused->SetFocus();
        // Asserted because a case whose focus did not move would test the wrong thing.
        ASSERT_TRUE(c.focused->Focused()) << c.name;
        // The memo lays its lines out as it scrolls, so its end is found by going there.
        text->setValue(c.text_position);
        // The maximum can grow while lines are laid out during scrolling, so the loop repeats
        // until value and maximum agree.
        while (c.text_position < 0 && text->value() != text->maximum())
            text->setValue(text->maximum());
        // Read after the loop so the end-of-text case compares against the settled maximum.
        const int end = text->maximum();
        // Cleared so the count covers only this turn.
        form->handled.clear();
        // A -120 turn scrolls a focused long memo by 3 lines (0 to 3). At its end, the memo keeps
        // the turn and the form gets nothing.
        turn(under_mouse(c.under), -120);
        EXPECT_EQ(form->count(WM_MOUSEWHEEL), c.to_form ? 1 : 0) << c.name;
        // Guarded so handled[0] is read only when a message actually arrived.
        if (c.to_form && form->count(WM_MOUSEWHEEL) == 1) {
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(form->handled[0].WParam), -120) << c.name;
        }
        EXPECT_EQ(text->value(), c.text_position_after < 0 ? end : c.text_position_after) << c.name;
    }
}

TEST_F(WheelOverTheList, TouchpadStepsOverAMemoAreGatheredIntoNotches)
{
    // Focus is on the edit, so the memo does not scroll and every step goes toward the form.
    edit->SetFocus();
    QWidget* const memo = under_mouse(long_memo);
    // Five steps of 40 make 200: one notch of 120 is sent and 80 stays pending.
    for (int step = 0; step < 5; ++step)
        turn(memo, 40);
    ASSERT_EQ(form->count(WM_MOUSEWHEEL), 1);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(form->handled[0].WParam), 120);
    // The sixth step brings the pending 80 to 120, so a second message follows.
    turn(memo, 40);
    EXPECT_EQ(form->count(WM_MOUSEWHEEL), 2);
    EXPECT_EQ(text_bar(long_memo)->value(), 0);
}

TEST_F(Wheel, OtherMessagesGoToTheInheritedHandling)
{
    // WM_NULL is 0, so the id is 0x400, which is none of the three ids Recorder intercepts.
    TMessage message{WM_NULL + 0x400, 1, 2, 0};
    form->Dispatch(message);
    EXPECT_EQ(form->unhandled, std::vector<UINT>{0x400});
}

using MoveSize = Shown;

TEST_F(MoveSize, OnlyAMoveOrResizeByTheUserEndsInWmExitSizeMove)
{
    // Changes made by code alone; the 400 ms wait gives any delayed report time to arrive.
    form->Width = 350;
    form->Left = 40;
    QTest::qWait(400);
    EXPECT_EQ(form->count(WM_EXITSIZEMOVE), 0) << "not for code";

    auto* const child = new TPanel(form.get());
    child->Parent = form.get();
    child->Align = alClient;
    // The window system resizes the window, as a user's drag does.
    form->widget()->windowHandle()->setGeometry(QRect(40, 10, 420, 260));
    ASSERT_TRUE(pump_until([&] { return form->count(WM_EXITSIZEMOVE) == 1; }));
    EXPECT_EQ(form->Width, 420);
    EXPECT_EQ(form->ClientHeight, 260);
    // The alClient child already has the new width when the message arrives.
    EXPECT_EQ(child->Width, 420) << "aligned at once";
    // A further wait confirms that one gesture produces a single message.
    QTest::qWait(300);
    EXPECT_EQ(form->count(WM_EXITSIZEMOVE), 1) << "one message per gesture";
}

TEST_F(MoveSize, TheWindowStaysWhereTheWindowManagerPutIt)
{
    form->Constraints->MinWidth = 316; // 300 wide at least, the original's frame taken off
    form->Constraints->MinHeight = 189;
    QWindow* const window = form->widget()->windowHandle();
    // The window manager places the window; code resizes it afterwards.
    window->setFramePosition(QPoint(200, 150));
    ASSERT_TRUE(pump_until([&] { return form->Left == 200; }));
    form->Width = 350;
    form->Height = 250;
    QTest::qWait(50);
    // The code resize keeps the frame where the window manager put it.
    EXPECT_EQ(window->framePosition(), QPoint(200, 150)) << "not pushed back to where it was";
    EXPECT_EQ((TRect{form->Left, form->Top, form->Width, form->Height}),
              (TRect{200, 150, 350, 250}));

    // The user drags it smaller than its limits: the size comes back, the place stays.
    window->resize(120, 80);
    // The user's resize below the limits is undone; the test waits until the width is back at 300.
    ASSERT_TRUE(pump_until([&] { return window->width() == 300; }));
    QTest::qWait(50);
    EXPECT_EQ(window->framePosition(), QPoint(200, 150));
    // Height comes back as 150, width as 300, while the frame position is unchanged.
    EXPECT_EQ(window->size(), QSize(300, 150));
    EXPECT_EQ((TRect{form->Left, form->Top, form->Width, form->Height}),
              (TRect{200, 150, 300, 150}));

    // Code still moves it.
    form->Left = 40;
    // Moving from code still works after all this: x becomes 40 and y stays 150.
    ASSERT_TRUE(pump_until([&] { return window->framePosition() == QPoint(40, 150); }));
}

using Handlers = Shown;

TEST_F(Handlers, UserEventExceptionsAreRoutedStandardOnesInGerman)
{
    auto* const button = new TButton(form.get());
    button->Parent = form.get();
    button->SetBounds(0, 0, 80, 25);
    // The English text and path of a std::runtime_error never reach the display; a fixed German
    // message is shown instead.
    button->OnClick = [](TObject*) { throw std::runtime_error("cannot create directory: /x"); };
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    // An Exception from the platform's own hierarchy is shown with its own message.
    button->OnClick = [](TObject*) { throw Exception(u"platform"); };
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    // The standard exception's English text is never shown; the platform's own is.
    EXPECT_EQ(shown[0], UnicodeString(u"Der Vorgang ist fehlgeschlagen (interner Fehler)."));
    EXPECT_EQ(shown[1], UnicodeString(u"platform"));

    // OnException takes precedence over the display.
    TObject* sender = nullptr;
    // When set, OnException receives the sender and the display is not called, so shown stays at
    // two entries. The lambda captures the local sender by reference.
    Application->OnException = [&](TObject* s, Exception*) { sender = s; };
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    // Cleared right after the click because the lambda refers to a local.
    Application->OnException = nullptr;
    EXPECT_EQ(sender, button);
    EXPECT_EQ(shown.size(), 2u);

    // From code, a handler's exception reaches the caller of the setter.
    auto* const box = new TCheckBox(form.get());
    box->OnClick = [](TObject*) { throw Exception(u"to the caller"); };
    // Setting Checked from code runs OnClick synchronously; the exception reaches this statement
    // instead of the display.
    EXPECT_THROW(box->Checked = true, Exception);
}

} // namespace
