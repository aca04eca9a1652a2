// The preview window over a row's thumbnail: placement, the fitted picture, one decode per
// visit, failures without a message, and its end.
#include <QCursor>
#include <QImage>
#include <QWidget>

#include "app/Lumivant_FrameUnit.h"
#include "app/app_fixture.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "com/shlwapi.h"
#include "vcl/gui_environment.h"

namespace {

using namespace app_test;

TEST(PreviewPosition, FollowsTheCursorAndStaysOnTheScreen)
{
    const TRect screen{0, 0, 1280, 1024};
    const TRect right_screen{1280, 0, 2560, 1024};
    struct Row {
        TPoint cursor;
        TRect screen;
        TPoint expected;
    };
    const Row rows[] = {
        {{100, 200}, screen, {105, 205}},
        {{874, 618}, screen, {879, 623}},       // just fits: 879 + 400 = 1279
        {{875, 619}, screen, {880, 624}},       // ends exactly on the edge
        {{876, 620}, screen, {880, 624}},       // one pixel too far: moved back by one
        {{1270, 1000}, screen, {880, 624}},     // corner: left and up
        {{1270, 100}, screen, {880, 105}},      // right edge only
        {{100, 1020}, screen, {105, 624}},      // bottom edge only
        {{2550, 10}, right_screen, {2160, 15}}, // a second screen on the right
        {{-5, -5}, screen, {0, 0}},
    };
    for (const Row& r : rows) {
        const TPoint at = PreviewPosition(r.cursor, 400, 400, r.screen);
        EXPECT_EQ(at.X, r.expected.X) << r.cursor.X << "," << r.cursor.Y;
        EXPECT_EQ(at.Y, r.expected.Y) << r.cursor.X << "," << r.cursor.Y;
    }
    // A screen smaller than the preview: its top-left corner, never beyond.
    const TPoint small = PreviewPosition({50, 50}, 400, 400, TRect{0, 0, 300, 300});
    EXPECT_EQ(small.X, 0);
    EXPECT_EQ(small.Y, 0);
}

// The main window, one row with an item, and a picture folder.
struct Preview : MainWindowTest {
    PictureFolder folder;
    trovix::json::node item;
    std::unique_ptr<TItemView> row;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        row = std::make_unique<TItemView>(700);
    }
    void TearDown() override
    {
        ClosePreviewFrame();
        row.reset();
        MainWindowTest::TearDown();
    }

    void point_at(const std::string& name)
    {
        *MakeTypedNode(&item, "@/image", trovix::json::jt_string)->data.string_ptr() =
            trovix::u8string((folder.path() / name).string());
        row->FItem = &item;
    }
    void move(int x = 300, int y = 200)
    {
        QCursor::setPos(x, y);
        row->ImageMouseMove(row.get(), TShiftState{}, 1, 1);
    }
    static QSize shown_size()
    {
        const TBitmap* bitmap = PreviewFrame->imgImage->Picture->Bitmap;
        return {bitmap->Width, bitmap->Height};
    }
};

TEST_F(Preview, PictureFittedAndCentredOverTheSkyBlueBox)
{
    struct Row {
        const char* name;
        unsigned width;
        unsigned height;
        QSize shown;
    };
    const Row rows[] = {
        {"wide.png", 100, 50, {398, 199}},
        {"tall.png", 1000, 2000, {199, 398}},
        {"square.bmp", 40, 40, {398, 398}},
        {"photo.jpg", 640, 480, {398, 298}},
    };
    const QColor sky_blue(166, 202, 240);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        folder.picture(r.name, r.width, r.height);
        point_at(r.name);
        move();
        ASSERT_NE(PreviewFrame, nullptr);
        EXPECT_EQ(PreviewFrame->ClientWidth, 400);
        EXPECT_EQ(PreviewFrame->ClientHeight, 400);
        EXPECT_EQ(shown_size(), r.shown);

        const QImage shot = PreviewFrame->widget()->grab().toImage();
        ASSERT_EQ(shot.size(), QSize(400, 400));
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(shot.pixelColor(399, 399), QColor(Qt::black));
        // The picture sits in the middle of the 398 x 398 box at (1, 1).
        const int left = 1 + (398 - r.shown.width()) / 2;
        const int top = 1 + (398 - r.shown.height()) / 2;
        EXPECT_NE(shot.pixelColor(left + r.shown.width() / 2, top + 2), sky_blue);
        EXPECT_NE(shot.pixelColor(left + 2, top + r.shown.height() / 2), sky_blue);
        if (top > 1) {
            EXPECT_EQ(shot.pixelColor(200, top - 1), sky_blue);
            EXPECT_EQ(shot.pixelColor(200, top + r.shown.height()), sky_blue);
        }
        if (left > 1) {
            EXPECT_EQ(shot.pixelColor(left - 1, 200), sky_blue);
            EXPECT_EQ(shot.pixelColor(left + r.shown.width(), 200), sky_blue);
        }
        ClosePreviewFrame();
    }
}

TEST_F(Preview, FollowsTheMouseAndDecodesOncePerVisit)
{
    folder.picture("a.png", 100, 50);
    point_at("a.png");
    move(300, 200);
    ASSERT_NE(PreviewFrame, nullptr);
    TLumivant_Frame* const frame = PreviewFrame.get();
    EXPECT_EQ(shown_size(), QSize(398, 199));
    // Another picture under the same name: a second decode would show it.
    folder.picture("a.png", 50, 100);
    for (int i = 0; i < 50; ++i) {
        move(300 + i, 200 + i % 7);
        ASSERT_EQ(PreviewFrame.get(), frame) << "the window is moved, not made again";
        EXPECT_EQ(PreviewFrame->Left, 305 + i);
        EXPECT_EQ(PreviewFrame->Top, 205 + i % 7);
    }
    EXPECT_EQ(shown_size(), QSize(398, 199));

    // Leaving ends the visit; the next one decodes afresh.
    row->ImageMouseLeave(row.get());
    EXPECT_EQ(PreviewFrame, nullptr);
    move();
    ASSERT_NE(PreviewFrame, nullptr);
    EXPECT_EQ(shown_size(), QSize(199, 398));
}

TEST_F(Preview, FromOneThumbnailToAnother)
{
    folder.picture("a.png", 100, 50);
    folder.picture("b.png", 50, 100);
    TItemView other(700);
    trovix::json::node other_item;
    *MakeTypedNode(&other_item, "@/image", trovix::json::jt_string)->data.string_ptr() =
        trovix::u8string((folder.path() / "b.png").string());
    other.FItem = &other_item;

    point_at("a.png");
    move();
    EXPECT_EQ(shown_size(), QSize(398, 199));
    row->ImageMouseLeave(row.get());
    EXPECT_EQ(PreviewFrame, nullptr);
    QCursor::setPos(300, 250);
    other.ImageMouseMove(&other, TShiftState{}, 1, 1);
    ASSERT_NE(PreviewFrame, nullptr);
    EXPECT_EQ(shown_size(), QSize(199, 398));
    EXPECT_EQ(PreviewFrame->Top, 255);
    other.ImageMouseLeave(&other);
    EXPECT_EQ(PreviewFrame, nullptr);
}

TEST_F(Preview, NoWindowWithoutThePreviewSettingOrAnItem)
{
    folder.picture("a.png");
    row->FItem = nullptr;
    move();
    EXPECT_EQ(PreviewFrame, nullptr);

    point_at("a.png");
    form->Vorschaubild1->Checked = false;
    move();
    EXPECT_EQ(PreviewFrame, nullptr);

    // Unchecking does not close a window that is open.
    form->Vorschaubild1->Checked = true;
    move();
    ASSERT_NE(PreviewFrame, nullptr);
    form->Vorschaubild1->Checked = false;
    move(400, 400);
    ASSERT_NE(PreviewFrame, nullptr);
    EXPECT_EQ(PreviewFrame->Left, 305) << "no longer follows";

    // Without a main window nothing happens either.
    ClosePreviewFrame();
    form->Vorschaubild1->Checked = true;
    Lumivant_MainForm = nullptr;
    move();
    EXPECT_EQ(PreviewFrame, nullptr);
    Lumivant_MainForm = form.get();
}

// Pictures that cannot be shown: the window still opens and follows, nothing is said, and
// a file whose decode failed is not tried again until the mouse leaves its thumbnail (one
// that is no file is not decoded at all, so it shows once it is there).
TEST_F(Preview, FailingPictures)
{
    ScriptedMessages messages;
    UnicodeString shown_error;
    Application->OnException = [&](TObject*, Exception* e) { shown_error = e->Message; };

    struct Row {
        const char* name;
        bool decoded;
        std::function<void(Preview&)> break_it;
        std::function<void(Preview&)> repair_it;
    };
    const Row rows[] = {
        {"deleted.png", false, [](Preview& p) { fs::remove(p.folder.path() / "deleted.png"); },
         [](Preview& p) { p.folder.picture("deleted.png", 100, 50); }},
        {"damaged.png", true,
         [](Preview& p) { p.folder.caption("damaged.png", "\x89PNG\r\n\x1a\n broken"); },
         [](Preview& p) { p.folder.picture("damaged.png", 100, 50); }},
        {"not-openable.png", true,
         [](Preview&) { com::test_hooks::set_stream_open_failure(E_ACCESSDENIED); },
         [](Preview&) { com::test_hooks::set_stream_open_failure(S_OK); }},
        {"a-directory.png", false,
         [](Preview& p) {
             fs::remove(p.folder.path() / "a-directory.png");
             fs::create_directory(p.folder.path() / "a-directory.png");
         },
         [](Preview& p) {
             fs::remove(p.folder.path() / "a-directory.png");
             p.folder.picture("a-directory.png", 100, 50);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        folder.picture(r.name, 100, 50);
        point_at(r.name);
        r.break_it(*this);
        move();
        ASSERT_NE(PreviewFrame, nullptr);
        EXPECT_TRUE(PreviewFrame->FShownPath.empty());
        EXPECT_EQ(shown_size(), QSize(0, 0));
        // Repaired while the mouse stays: not tried again.
        r.repair_it(*this);
        move(320, 210);
        EXPECT_EQ(PreviewFrame->Left, 325);
        EXPECT_EQ(shown_size(), r.decoded ? QSize(0, 0) : QSize(398, 199));
        // The next visit tries again.
        row->ImageMouseLeave(row.get());
        move();
        ASSERT_NE(PreviewFrame, nullptr);
        EXPECT_EQ(shown_size(), QSize(398, 199));
        ClosePreviewFrame();
    }
    com::test_hooks::set_stream_open_failure(S_OK);
    Application->OnException = nullptr;
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(shown_error.IsEmpty()) << shown_error.str().size();
}

// A full wheel step over the main window closes the preview, also at the end of the list;
// half a step leaves it open.
TEST_F(Preview, WheelClosesOnAFullStep)
{
    folder.picture("a.png");
    point_at("a.png");
    struct Row {
        int delta;
        bool closes;
    };
    const Row rows[] = {{120, true}, {-120, true}, {240, true}, {60, false}, {-60, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.delta);
        move();
        ASSERT_NE(PreviewFrame, nullptr);
        TMessage wheel{WM_MOUSEWHEEL,
                       static_cast<WPARAM>(static_cast<std::uint16_t>(r.delta)) << 16, 0, 0};
        form->Dispatch(wheel);
        EXPECT_EQ(PreviewFrame == nullptr, r.closes);
        ClosePreviewFrame();
    }
}

// The program's end with the preview still open: the main window goes first, the preview
// with its unit afterwards.
TEST_F(Preview, EndsWithItsUnitAfterTheMainWindow)
{
    InitFrameUnit();
    folder.picture("a.png");
    point_at("a.png");
    move();
    ASSERT_NE(PreviewFrame, nullptr);
    row.reset();
    DestroyForm();
    EXPECT_NE(PreviewFrame, nullptr);
    ExitFrameUnit();
    EXPECT_EQ(PreviewFrame, nullptr);
}

// The preview never takes the keyboard or the mouse.
TEST_F(Preview, NeitherFocusNorMouse)
{
    folder.picture("a.png");
    point_at("a.png");
    move();
    ASSERT_NE(PreviewFrame, nullptr);
    const QWidget* const window = PreviewFrame->widget();
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // No window manager frame around it that would catch the pointer.
    EXPECT_TRUE(window->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
