// Geometry is set and read at once; alignment is applied by the layer itself.
#include <memory>

#include <QLabel>
#include <QWidget>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// Reads the rectangle the layer keeps in BoundsRect; widget_bounds below reads the Qt widget, so
// comparing the two shows the geometry was applied at once.
TRect bounds(const TControl* c)
{
    return c->BoundsRect;
}
TRect widget_bounds(const TControl* c)
{
    // QRect's right() is left + width - 1, so the right and bottom edges are built from width and
    // height instead: left 30 with width 757 gives 787.
    const QRect r = c->widget()->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Creates a T owned by the form and gives it a parent, which may be another control, before
// setting its bounds within that parent.
template <class T> T* make(TForm* form, TWinControl* parent, int l, int t, int w, int h)
{
    auto* const control = new T(form);
    control->Parent = parent;
    control->SetBounds(l, t, w, h);
    return control;
}

TEST(Align, PlacesChildrenInTheOrderOfTheOriginal)
{
    TForm form(nullptr);
    auto* const menu = new TMainMenu(&form);
    auto* const file = new TMenuItem(&form);
    file->Caption = u"&Datei";
    menu->Items->Add(file);
    form.Menu = menu;
    form.ClientWidth = 804;
    form.ClientHeight = 800;
    ASSERT_GT(form.menu_height(), 0);
    EXPECT_EQ(form.Height, 800 + form.menu_height()) << "the client area excludes the menu bar";

    auto* const top = make<TPanel>(&form, &form, 0, 0, 804, 91);
    top->Align = alTop;
    auto* const list = make<TPanel>(&form, &form, 0, 91, 804, 710);
    list->Align = alTop;
    list->BevelOuter = bvNone;
    auto* const status = new TStatusBar(&form);
    status->Parent = &form;
    auto* const bar = make<TScrollBar>(&form, list, 0, 0, 17, 100);
    bar->Align = alRight;
    auto* const left = make<TPanel>(&form, list, 0, 0, 30, 5);
    left->Align = alLeft;
    auto* const fill = make<TPanel>(&form, list, 0, 0, 1, 1);
    fill->Align = alClient;

    struct Case {
        const char* name;
        const TControl* control;
        TRect expected;
    };
    // Traced: top keeps its 91 rows from 0. List stacks under it and keeps its height of 710,
    // ending at 91 + 710 = 801. The status bar, given no Align, sits on the bottom 19 rows. Inside
    // list, which has no bevel, the bar takes the right 17 columns (804 - 17 = 787) at list's full
    // height of 710, left takes the first 30, and fill gets what remains, 30 to 787.
    const Case cases[] = {
        {"top panel", top, {0, 0, 804, 91}},
        {"list below it", list, {0, 91, 804, 801}},
        {"status bar at the bottom", status, {0, 781, 804, 800}},
        {"scroll bar at the right", bar, {787, 0, 804, 710}},
        {"left strip", left, {0, 0, 30, 710}},
        {"the rest", fill, {30, 0, 787, 710}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bounds(c.control), c.expected) << c.name;
        // The layer's value and the Qt widget must agree for every control.
        EXPECT_EQ(widget_bounds(c.control), c.expected) << c.name;
    }

    // Height of an aligned control: kept, its place forced; the others follow.
    list->Height = 648;
    // List's new height of 648 moves its bottom to 91 + 648 = 739, and its aligned children shrink
    // to the same 648 rows.
    EXPECT_EQ(bounds(list), (TRect{0, 91, 804, 739}));
    EXPECT_EQ(bounds(bar), (TRect{787, 0, 804, 648}));
    EXPECT_EQ(bounds(fill), (TRect{30, 0, 787, 648}));
    // Invisible controls take no room.
    left->Visible = false;
    // With the 30-column strip gone, fill starts at the left edge.
    EXPECT_EQ(bounds(fill), (TRect{0, 0, 787, 648}));
    // A wider window widens what is aligned.
    form.ClientWidth = 900;
    // At 900 the right-aligned bar moves to 900 - 17 = 883 and keeps its width.
    EXPECT_EQ(bounds(top), (TRect{0, 0, 900, 91}));
    EXPECT_EQ(bounds(bar), (TRect{883, 0, 900, 648}));
    EXPECT_EQ(bounds(status), (TRect{0, 781, 900, 800}));
}

// Shape and image are both client-aligned in a borderless 400 x 400 form; with AlignWithMargins
// set, the image's one-pixel margins shrink it to 1 through 399 on each axis.
TEST(Align, WithMarginsAndBevels)
{
    TForm form(nullptr);
    form.BorderStyle = bsNone;
    form.ClientWidth = 400;
    form.ClientHeight = 400;
    auto* const shape = make<TShape>(&form, &form, 0, 0, 10, 10);
    shape->Align = alClient;
    auto* const image = make<TImage>(&form, &form, 0, 0, 10, 10);
    image->Margins->Left = 1;
    image->Margins->Top = 1;
    image->Margins->Right = 1;
    image->Margins->Bottom = 1;
    image->AlignWithMargins = true;
    image->Align = alClient;
    EXPECT_EQ(bounds(shape), (TRect{0, 0, 400, 400}));
    EXPECT_EQ(bounds(image), (TRect{1, 1, 399, 399}));

    // A raised panel keeps aligned children inside its bevel.
    auto* const panel = make<TPanel>(&form, &form, 0, 0, 100, 100);
    auto* const inner = make<TPanel>(&form, panel, 0, 0, 5, 5);
    inner->Align = alClient;
    // The panel's default outer bevel takes one pixel on each side, so inner spans 1 to 99;
    // without the bevel it fills all 100 x 100.
    EXPECT_EQ(bounds(inner), (TRect{1, 1, 99, 99}));
    panel->BevelOuter = bvNone;
    EXPECT_EQ(bounds(inner), (TRect{0, 0, 100, 100}));
}

TEST(Anchors, RightAnchoredControlsFollowTheParent)
{
    TForm form(nullptr);
    auto* const row = make<TPanel>(&form, &form, 0, 0, 787, 162);
    auto* const memo = make<TMemo>(&form, row, 161, 31, 616, 108);
    memo->Anchors = TAnchors{akLeft, akRight};
    auto* const right = make<TButton>(&form, row, 700, 0, 50, 20);
    right->Anchors = TAnchors{akRight, akTop};
    auto* const fixed = make<TLabel>(&form, row, 171, 1, 633, 25);
    row->Width = 887;
    // Row is widened by 100, from 787 to 887. Memo, anchored left and right, keeps its left edge
    // at 161 and stretches to 161 + 616 + 100 = 877. The button, anchored right, moves 100 to span
    // 800 to 850. The label, whose anchors are not set, stays at 171 to 804.
    EXPECT_EQ(bounds(memo), (TRect{161, 31, 877, 139}));
    EXPECT_EQ(bounds(right), (TRect{800, 0, 850, 20}));
    EXPECT_EQ(bounds(fixed), (TRect{171, 1, 804, 26}));
}

TEST(FormGeometry, ConstraintsLimitLaterChanges)
{
    TForm form(nullptr);
    form.BorderIcons = TBorderIcons{biSystemMenu, biMinimize};
    form.SetBounds(0, 0, 700, 700);
    form.Constraints->MinWidth = 820;
    form.Constraints->MinHeight = 800;
    EXPECT_EQ(form.Width, 700) << "a designed size stands until the next change";
    // The Qt minimum is held at the current 700 x 700 rather than raised above it while the
    // designed size stands.
    EXPECT_EQ(form.widget()->minimumSize(), QSize(700, 700));
    form.Width = 500;
    form.Height = 300;
    // From the next change on, the 820 x 800 minimum applies less the sizeable frame of 16 x 39,
    // giving 804 x 761.
    EXPECT_EQ(form.Width, 804);
    EXPECT_EQ(form.Height, 761);
    EXPECT_EQ(form.widget()->minimumSize(), QSize(804, 761));
    form.Width = 1000;
    EXPECT_EQ(form.Width, 1000);
    // BorderIcons without biMaximize leaves no maximize button hint, while biMinimize sets the
    // minimize one.
    EXPECT_FALSE(form.widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
    form.Left = 30;
    form.Top = 40;
    EXPECT_EQ(form.widget()->pos(), QPoint(30, 40));
}

TEST(FormGeometry, ConstraintsAreTheOriginalsOuterSizesLessItsFrame)
{
    // The original's sizeable frame adds 16 x 39 to the size; here the frame counts 0.
    struct Case {
        const char* name;
        TFormBorderStyle style;
        QSize smallest;
        QSize largest;
    };
    // Traced: a sizeable form subtracts the frame, so 820 - 16 = 804, 800 - 39 = 761, 1000 - 16 =
    // 984 and 900 - 39 = 861. A borderless form takes the constraints unchanged.
    const Case cases[] = {
        {"sizeable", bsSizeable, {804, 761}, {984, 861}},
        {"borderless", bsNone, {820, 800}, {1000, 900}},
    };
    for (const Case& c : cases) {
        TForm form(nullptr);
        form.BorderStyle = c.style;
        form.Constraints->MaxWidth = 1000;
        form.Constraints->MaxHeight = 900;
        form.Constraints->MinWidth = 820;
        form.Constraints->MinHeight = 800;
        form.SetBounds(0, 0, 100, 100);
        EXPECT_EQ(QSize(form.Width, form.Height), c.smallest) << c.name;
        form.SetBounds(0, 0, 5000, 5000);
        EXPECT_EQ(QSize(form.Width, form.Height), c.largest) << c.name;
        EXPECT_EQ(form.widget()->minimumSize(), c.smallest) << c.name;
        EXPECT_EQ(form.widget()->maximumSize(), c.largest) << c.name;
    }
}

TEST(FormGeometry, TheWindowKnowsItsLimitsBeforeItFirstShows)
{
    // As the main window's description sets it up: size first, then the limits.
    TForm form(nullptr);
    auto* const menu = new TMainMenu(&form);
    auto* const file = new TMenuItem(&form);
    file->Caption = u"&Datei";
    menu->Items->Add(file);
    form.Menu = menu;
    form.ClientWidth = 804;
    form.ClientHeight = 800;
    form.Constraints->MinWidth = 820;
    form.Constraints->MinHeight = 800;
    // The limits reach the widget before it is ever shown. The width of 804 set earlier already
    // meets the lower limit, and the client height stays 800.
    EXPECT_EQ(form.widget()->minimumSize(), QSize(804, 761)) << "while hidden";
    EXPECT_EQ(form.Width, 804) << "opens at its smallest width";
    EXPECT_EQ(form.ClientHeight, 800);
}

// Ownership and parenthood are separate links. The form owns panel and label, while row has a
// parent but no owner. Destroying a control removes it from its parent's Controls and from its
// owner's Components.
TEST(Controls, ParentOwnerAndDestruction)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* const panel = make<TPanel>(form.get(), form.get(), 0, 0, 100, 100);
    auto* const label = make<TLabel>(form.get(), panel, 0, 0, 10, 10);
    // A control without an owner, held by its creator, with a parent: deleting it first
    // leaves the parent intact.
    auto row = std::make_unique<TPanel>(nullptr);
    row->Parent = panel;
    EXPECT_EQ(panel->ControlCount, 2);
    row.reset();
    EXPECT_EQ(panel->ControlCount, 1);
    EXPECT_EQ(panel->Controls[0], label);
    EXPECT_EQ(label->Parent.get(), panel);
    EXPECT_EQ(form->ComponentCount, 2);
    delete label;
    EXPECT_EQ(form->ComponentCount, 1);
    form.reset(); // destroys the panel through both its owner and its parent, once
}

TEST(Controls, TabOrderOfADescriptionIsFixedUpWhenLoaded)
{
    TForm form(nullptr);
    // Between BeginLoading and EndLoading, tab orders are taken as given even out of sequence, and
    // EndLoading keeps the permutation 0, 1, 3, 6, 4, 5, 2.
    form.BeginLoading();
    const int wanted[] = {0, 1, 3, 6, 4, 5, 2};
    std::vector<TWinControl*> controls;
    for (const int order : wanted) {
        auto* const edit = make<TEdit>(&form, &form, 0, 0, 10, 10);
        edit->TabOrder = order;
        controls.push_back(edit);
    }
    form.EndLoading();
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->TabOrder, wanted[i]) << i;
    // Outside loading, setting an order moves the control and shifts the others.
    controls[3]->TabOrder = 0;
    // Control 3 held order 6; moving it to 0 pushes control 0 from 0 to 1.
    EXPECT_EQ(controls[3]->TabOrder, 0);
    EXPECT_EQ(controls[0]->TabOrder, 1);
}

TEST(Controls, LabelShowsPlainTextAndSizesToIt)
{
    TForm form(nullptr);
    auto* const label = make<TLabel>(&form, &form, 5, 5, 65, 13);
    label->Caption = u"<b>a&b</b>";
    auto* const widget = static_cast<QLabel*>(label->widget());
    // With the plain text format, the markup is shown as characters instead of being rendered.
    EXPECT_EQ(widget->textFormat(), Qt::PlainText);
    EXPECT_EQ(widget->text(), QStringLiteral("<b>a&b</b>"));
    // The width follows the text while AutoSize is on; once AutoSize is off, a longer caption
    // leaves the width at 10.
    EXPECT_GT(label->Width, 40);
    label->AutoSize = false;
    label->Width = 10;
    label->Caption = u"longer text than ten pixels";
    EXPECT_EQ(label->Width, 10);
}

TEST(Bitmap, PixelFormatsSizeAndScanLines)
{
    TBitmap bitmap;
    bitmap.PixelFormat = pf16bit;
    bitmap.SetSize(3, 2);
    EXPECT_EQ(bitmap.image().format(), QImage::Format_RGB16);
    auto* const row0 = static_cast<std::uint16_t*>(bitmap.ScanLine[0]);
    auto* const row1 = static_cast<std::uint16_t*>(bitmap.ScanLine[1]);
    // Three 16-bit pixels take 6 bytes, padded to 8 before the next row starts.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(row1) - reinterpret_cast<std::uintptr_t>(row0), 8u)
        << "rows padded to 4 bytes";
    row0[0] = 0xF800; // red, top left
    EXPECT_EQ(bitmap.image().pixelColor(0, 0), QColor(255, 0, 0));
    // Row 2 lies past a height of 2, so ScanLine throws.
    EXPECT_THROW(bitmap.ScanLine[2], Exception);

    bitmap.PixelFormat = pf32bit;
    EXPECT_EQ(bitmap.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(bitmap.image().pixelColor(0, 0), QColor(255, 0, 0)) << "converted, not lost";
    bitmap.SetSize(140, 70);
    EXPECT_EQ(bitmap.Width, 140);
    EXPECT_EQ(bitmap.Height, 70);
    EXPECT_EQ(bitmap.image().pixelColor(0, 0), QColor(255, 0, 0));
    bitmap.SetSize(0, 5);
    // A width of 0 makes the bitmap Empty whatever its height.
    EXPECT_TRUE(bitmap.Empty);
}

} // namespace
