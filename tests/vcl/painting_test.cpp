// What the layer draws itself: shapes, images, panels' bevels.
#include <memory>

#include <QImage>
#include <QWidget>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// Renders only the control's widget, so pixel coordinates are relative to the control itself.
QImage grab(TControl* control)
{
    return control->widget()->grab().toImage();
}

TEST(Painting, ShapeOutlineCoversTheOutermostPixels)
{
    TForm form(nullptr);
    form.ClientWidth = 100;
    form.ClientHeight = 100;
    form.Color = clWhite;
    // A 20 by 10 shape at (7, 7) covers pixels 7 through 26 and 7 through 16; its one-pixel
    // outline sits on those outermost pixels.
    auto* const frame = vcl::create<TShape>(&form, &form, u"frame", 7, 7, 20, 10);
    frame->Brush->Style = bsClear;
    auto* const filled = vcl::create<TShape>(&form, &form, u"filled", 40, 40, 12, 12);
    filled->Brush->Color = clSkyBlue;
    const QImage window = form.widget()->grab().toImage();
    // The window grab includes the menu area above the client area, so every y is shifted by its
    // height.
    const int menu = form.menu_height();
    const auto at = [&](int x, int y) { return window.pixelColor(x, y + menu); };
    EXPECT_EQ(at(7, 7), QColor(0, 0, 0));
    EXPECT_EQ(at(26, 16), QColor(0, 0, 0));
    EXPECT_EQ(at(27, 17), QColor(255, 255, 255)) << "nothing outside the bounds";
    EXPECT_EQ(at(12, 12), QColor(255, 255, 255)) << "a clear brush leaves the inside";
    // The filled shape also has a black outline at its edge; its centre (45, 45) shows the brush
    // colour.
    EXPECT_EQ(at(40, 40), QColor(0, 0, 0));
    EXPECT_EQ(at(45, 45), QColor(166, 202, 240)) << "sky blue";
}

TEST(Painting, ImageDrawsItsBitmapCentred)
{
    TForm form(nullptr);
    auto* const image = vcl::create<TImage>(&form, &form, u"image", 0, 0, 140, 140);
    image->Center = true;
    TBitmap* const bitmap = image->Picture->Bitmap;
    // With pf16bit, each row holds 140 uint16_t values; ScanLine[y] points at row y.
    bitmap->PixelFormat = pf16bit;
    bitmap->SetSize(140, 70);
    for (int y = 0; y < 70; ++y) {
        auto* const row = static_cast<std::uint16_t*>(bitmap->ScanLine[y]);
        std::fill_n(row, 140, std::uint16_t(0x001F)); // blue
    }
    // Centring 70 rows in a 140-pixel control leaves (140 - 70) / 2 = 35 rows above, so blue
    // covers rows 35 through 104.
    const QImage shown = grab(image);
    EXPECT_EQ(shown.pixelColor(70, 35), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(70, 104), QColor(0, 0, 255));
    EXPECT_NE(shown.pixelColor(70, 34), QColor(0, 0, 255)) << "35-pixel band above";
    EXPECT_NE(shown.pixelColor(70, 105), QColor(0, 0, 255)) << "and below";
}

TEST(Painting, FlatBottomEdgeAndLeftLineBevel)
{
    TForm form(nullptr);
    auto* const panel = vcl::create<TPanel>(&form, &form, u"panel", 0, 0, 50, 30);
    panel->BevelOuter = bvNone;
    panel->BevelKind = bkFlat;
    // With only the bottom edge, row 29 (the last of 30) is grey and the top row and left column
    // keep the background.
    panel->BevelEdges = TBevelEdges{beBottom};
    const QImage drawn = grab(panel);
    EXPECT_EQ(drawn.pixelColor(25, 29), QColor(160, 160, 160));
    EXPECT_EQ(drawn.pixelColor(25, 0), QColor(240, 240, 240));
    EXPECT_EQ(drawn.pixelColor(0, 15), QColor(240, 240, 240));

    auto* const bevel = vcl::create<TBevel>(&form, &form, u"bevel", 0, 0, 10, 67);
    // The left line is two pixels wide: grey in column 0 and white in column 1.
    bevel->Shape = bsLeftLine;
    const QImage line = grab(bevel);
    EXPECT_EQ(line.pixelColor(0, 30), QColor(160, 160, 160));
    EXPECT_EQ(line.pixelColor(1, 30), QColor(255, 255, 255));
}

} // namespace
