// The scroll bar as the user moves it: every way ends with one end-of-scroll report, and the
// bar is a tab stop that the keys move.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

using Scrolls = std::vector<std::pair<TScrollCode, int>>;

// A vertical bar with range 0 to 20 and a page of 4 in an active window. OnScroll appends each
// (code, position) pair to scrolls, which the tests compare whole.
struct BarInAWindow : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TScrollBar* bar = nullptr;
    Scrolls scrolls;

    void SetUp() override
    {
        form->SetBounds(10, 10, 100, 300);
        bar = new TScrollBar(form.get());
        bar->Parent = form.get();
        bar->Kind = sbVertical;
        bar->SetBounds(80, 0, 17, 200);
        // SetParams takes position, minimum and maximum, so the bar starts at 0.
        bar->SetParams(0, 0, 20);
        bar->LargeChange = 4;
        // position is passed by reference; the handler only records it, so the bar keeps the value
        // the layer chose.
        bar->OnScroll = [this](TObject*, TScrollCode code, int& position) {
            scrolls.emplace_back(code, position);
        };
        form->Show();
        form->widget()->activateWindow();
        // Key presses reach the bar only in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    }

    QScrollBar* widget() const { return static_cast<QScrollBar*>(bar->widget()); }

    // Asks the style where a part lies for the bar's current state, so a click lands on the arrow,
    // trough or thumb as they are drawn now.
    QPoint centre_of(QStyle::SubControl part) const
    {
        QStyleOptionSlider option;
        option.initFrom(widget());
        option.orientation = Qt::Vertical;
        option.minimum = widget()->minimum();
        option.maximum = widget()->maximum();
        // The thumb's place depends on the slider position, so the option copies it along with
        // range and steps.
        option.sliderPosition = widget()->sliderPosition();
        option.sliderValue = widget()->value();
        option.singleStep = widget()->singleStep();
        option.pageStep = widget()->pageStep();
        option.subControls = QStyle::SC_All;
        return widget()
            ->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, part, widget())
            .center();
    }

    // The bar's own menu at `at`, and its entry `index` (separators not counted) chosen
    // with the keys, as a user would.
    void choose_from_menu(QPoint at, int index)
    {
        // The timer fires once the menu's own event loop is running, because the sendEvent below
        // does not return until the menu closes. Pressing Down index + 1 times selects entry
        // index.
        QTimer::singleShot(0, [index] {
            QWidget* const menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr);
            for (int i = 0; i <= index; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // A mouse-reason context menu event at the local point, with its global position mapped
        // from it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget()->mapToGlobal(at));
        QApplication::sendEvent(widget(), &event);
    }
};

// Each way of moving reports its own code and then scEndScroll with the same position. For
// example, page down from 5 with a page of 4 gives 9, and page up gives 1.
TEST_F(BarInAWindow, EveryWayOfMovingItEndsWithOneEndOfScroll)
{
    struct Case {
        const char* name;
        int start;
        std::function<void(BarInAWindow&)> act;
        Scrolls expected;
    };
    const auto key = [](Qt::Key k) {
        return [k](BarInAWindow& t) { QTest::keyClick(t.widget(), k); };
    };
    const auto click = [](QStyle::SubControl part) {
        return [part](BarInAWindow& t) {
            QTest::mouseClick(t.widget(), Qt::LeftButton, Qt::NoModifier, t.centre_of(part));
        };
    };
    // The default y of 100 is mid-bar; the scroll-here case uses 199, the bar's lower end, which
    // maps to the maximum 20.
    const auto menu = [](int index, int y = 100) {
        return [index, y](BarInAWindow& t) { t.choose_from_menu(QPoint(8, y), index); };
    };
    const Case cases[] = {
        {"key down", 5, key(Qt::Key_Down), {{scLineDown, 6}, {scEndScroll, 6}}},
        {"key up", 5, key(Qt::Key_Up), {{scLineUp, 4}, {scEndScroll, 4}}},
        {"page down key", 5, key(Qt::Key_PageDown), {{scPageDown, 9}, {scEndScroll, 9}}},
        {"page up key", 5, key(Qt::Key_PageUp), {{scPageUp, 1}, {scEndScroll, 1}}},
        {"end key", 5, key(Qt::Key_End), {{scBottom, 20}, {scEndScroll, 20}}},
        {"home key", 5, key(Qt::Key_Home), {{scTop, 0}, {scEndScroll, 0}}},
        {"lower arrow", 5, click(QStyle::SC_ScrollBarAddLine), {{scLineDown, 6}, {scEndScroll, 6}}},
        {"upper arrow", 5, click(QStyle::SC_ScrollBarSubLine), {{scLineUp, 4}, {scEndScroll, 4}}},
        {"trough below the thumb",
         0,
         click(QStyle::SC_ScrollBarAddPage),
         {{scPageDown, 4}, {scEndScroll, 4}}},
        // The menu: Scroll here, Top, Bottom, Page up, Page down, Scroll up, Scroll down.
        // "Scroll here" at the bar's lower end: as far as the thumb goes.
        {"menu: scroll here", 0, menu(0, 199), {{scPosition, 20}, {scEndScroll, 20}}},
        {"menu: top", 5, menu(1), {{scTop, 0}, {scEndScroll, 0}}},
        {"menu: bottom", 5, menu(2), {{scBottom, 20}, {scEndScroll, 20}}},
        {"menu: page up", 5, menu(3), {{scPageUp, 1}, {scEndScroll, 1}}},
        {"menu: page down", 5, menu(4), {{scPageDown, 9}, {scEndScroll, 9}}},
        {"menu: scroll up", 5, menu(5), {{scLineUp, 4}, {scEndScroll, 4}}},
        {"menu: scroll down", 5, menu(6), {{scLineDown, 6}, {scEndScroll, 6}}},
    };
    for (const Case& c : cases) {
        bar->Position = c.start;
        bar->SetFocus();
        // Cleared after setting the position and focus, so anything reported by those steps is
        // discarded.
        scrolls.clear();
        c.act(*this);
        EXPECT_EQ(scrolls, c.expected) << c.name;
        if (!c.expected.empty()) {
            // The bar ends where the last report said.
            EXPECT_EQ(bar->Position, c.expected.back().second) << c.name;
        }
    }
}

TEST_F(BarInAWindow, ADragEndsWhenTheThumbIsLetGo)
{
    const QPoint thumb = centre_of(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(widget(), Qt::LeftButton, Qt::NoModifier, thumb);
    // Two moves while pressed; each reports scTrack and no scEndScroll yet.
    QTest::mouseMove(widget(), thumb + QPoint(0, 40));
    QTest::mouseMove(widget(), thumb + QPoint(0, 80));
    ASSERT_GE(scrolls.size(), 2u);
    for (const auto& [code, position] : scrolls)
        EXPECT_EQ(code, scTrack) << position;
    const int dragged_to = bar->Position;
    EXPECT_GT(dragged_to, 0);
    QTest::mouseRelease(widget(), Qt::LeftButton, Qt::NoModifier, thumb + QPoint(0, 80));
    ASSERT_GE(scrolls.size(), 2u);
    // Letting go reports scPosition and then scEndScroll, both at the dragged-to position.
    EXPECT_EQ(scrolls[scrolls.size() - 2], std::make_pair(scPosition, dragged_to));
    EXPECT_EQ(scrolls.back(), std::make_pair(scEndScroll, dragged_to));
}

TEST_F(BarInAWindow, AMenuClosedWithoutAChoiceReportsNothing)
{
    bar->Position = 5;
    // Escape closes the menu without a choice; sendEvent returns only after that.
    QTimer::singleShot(0, [] {
        QWidget* const menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(8, 100),
                            widget()->mapToGlobal(QPoint(8, 100)));
    QApplication::sendEvent(widget(), &event);
    EXPECT_TRUE(scrolls.empty());
    // Nothing was reported and the position stays at 5.
    EXPECT_EQ(bar->Position, 5);
}

} // namespace
