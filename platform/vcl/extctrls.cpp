/*
 * Draws the panel, shape, bevel and image controls with Qt. Each constructor gives its
 * PaintedWidget a paint callback that reads the control's current state. Each setter, and each
 * OnChange hook of Brush, Pen and Picture, calls Invalidate so that callback runs again. The panel
 * also realigns its children when its bevels change.
 */
#include "vcl/extctrls.h"

#include "vcl/detail.h"

namespace {

using vcl::to_qcolor;

// Draws a one-pixel frame on the rectangle's edge pixels. Raised puts the highlight on the top and
// left and the shadow on the bottom and right, and any other drawn cut swaps them; bvNone and
// bvSpace draw nothing.
void frame3d(QPainter& painter, QRect rect, TBevelCut cut)
{
    if (cut == bvNone || cut == bvSpace)
        return;
    const QColor light = to_qcolor(clBtnHighlight);
    const QColor dark = to_qcolor(clBtnShadow);
    const QColor top_left = cut == bvRaised ? light : dark;
    const QColor bottom_right = cut == bvRaised ? dark : light;
    painter.setPen(top_left);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottom_right);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

// This is valid only because every control here creates its widget as a PaintedWidget.
vcl::detail::PaintedWidget* painted(QWidget* widget)
{
    return static_cast<vcl::detail::PaintedWidget*>(widget);
}

} // namespace

TPanel::TPanel(TComponent* owner)
    : TBevelledControl(owner, new vcl::detail::PaintedWidget, bvRaised)
{
    painted(widget())->paint = [this](QPainter& painter) {
        const QRect all(0, 0, GetWidth(), GetHeight());
        painter.fillRect(all, to_qcolor(GetColor()));
        QRect inner = all;
        frame3d(painter, inner, GetBevelOuter());
        // The inner bevel sits one pixel inside the outer one, or on the edge itself when there is
        // no outer bevel; aligned_area counts the same pixels.
        if (GetBevelOuter() != bvNone)
            inner.adjust(1, 1, -1, -1);
        frame3d(painter, inner, GetBevelInner());
        if (GetBevelKind() == bkFlat) {
            painter.setPen(to_qcolor(clBtnShadow));
            const TBevelEdges edges = GetBevelEdges();
            if (edges.Contains(beLeft))
                painter.drawLine(all.topLeft(), all.bottomLeft());
            if (edges.Contains(beTop))
                painter.drawLine(all.topLeft(), all.topRight());
            if (edges.Contains(beRight))
                painter.drawLine(all.topRight(), all.bottomRight());
            if (edges.Contains(beBottom))
                painter.drawLine(all.bottomLeft(), all.bottomRight());
        }
        if (!caption_.IsEmpty()) {
            painter.setPen(to_qcolor(Font->GetColor()));
            painter.drawText(all, Qt::AlignCenter, vcl::detail::to_qstring(caption_));
        }
    };
}

void TPanel::SetCaption(UnicodeString caption)
{
    caption_ = std::move(caption);
    Invalidate();
}

// Insets by one pixel per bevel that is not bvNone, matching the paint: with both bevels, a 100 by
// 50 client gives 2, 2, 98, 48.
TRect TPanel::aligned_area() const
{
    int inset = 0;
    if (GetBevelOuter() != bvNone)
        ++inset;
    if (GetBevelInner() != bvNone)
        ++inset;
    return {inset, inset, GetClientWidth() - inset, GetClientHeight() - inset};
}

void TPanel::bevels_changed()
{
    Invalidate();
    Realign();
}

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner, new vcl::detail::PaintedWidget), Brush(std::make_unique<TBrush>()),
      Pen(std::make_unique<TPen>())
{
    Brush->OnChange = [this] { Invalidate(); };
    Pen->OnChange = [this] { Invalidate(); };
    painted(widget())->paint = [this](QPainter& painter) {
        const int pen = Pen->GetWidth();
        // The outline covers the control's outermost pixels, as the original draws it.
        const int inset = pen / 2;
        // For example, pen 3 on a 50 by 30 control gives inset 1, w 48, h 28 and a 47 by 27 box at
        // 1,1. Pen 0 gives inset 0, w 50, h 30 and a 49 by 29 box.
        int w = GetWidth() - pen + 1;
        int h = GetHeight() - pen + 1;
        if (pen == 0) {
            --w;
            --h;
        }
        // Square shapes take the smaller side, so they keep to the top left corner.
        if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)
            w = h = std::min(w, h);
        const QRect box(inset, inset, std::max(w - 1, 0), std::max(h - 1, 0));
        // Only a solid brush fills; any other style leaves the inside unpainted.
        painter.setBrush(Brush->GetStyle() == bsSolid ? QBrush(to_qcolor(Brush->GetColor()))
                                                      : QBrush(Qt::NoBrush));
        painter.setPen(pen > 0 ? QPen(to_qcolor(Pen->GetColor()), pen) : QPen(Qt::NoPen));
        switch (shape_) {
        case stEllipse:
        case stCircle:
            painter.drawEllipse(box);
            break;
        case stRoundRect:
        case stRoundSquare:
            painter.drawRoundedRect(box, 4, 4);
            break;
        default:
            painter.drawRect(box);
        }
    };
}

void TShape::SetShape(TShapeType shape)
{
    shape_ = shape;
    Invalidate();
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner, new vcl::detail::PaintedWidget)
{
    // Mouse events pass through to whatever lies beneath the bevel.
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    painted(widget())->paint = [this](QPainter& painter) {
        const QColor first = to_qcolor(style_ == bsLowered ? clBtnShadow : clBtnHighlight);
        const QColor second = to_qcolor(style_ == bsLowered ? clBtnHighlight : clBtnShadow);
        const int w = GetWidth();
        const int h = GetHeight();
        // Draws a line in the first colour and its twin shifted by dx, dy in the second: lowered
        // gives shadow then highlight, raised the reverse.
        const auto line = [&](int x1, int y1, int x2, int y2, int dx, int dy) {
            painter.setPen(first);
            painter.drawLine(x1, y1, x2, y2);
            painter.setPen(second);
            painter.drawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
        };
        switch (shape_) {
        case bsLeftLine:
            line(0, 0, 0, h - 1, 1, 0);
            break;
        case bsRightLine:
            // Starts one column in so the shifted second line lands on the last column, w - 1;
            // bsBottomLine does the same for rows.
            line(w - 2, 0, w - 2, h - 1, 1, 0);
            break;
        case bsTopLine:
            line(0, 0, w - 1, 0, 0, 1);
            break;
        case bsBottomLine:
            line(0, h - 2, w - 1, h - 2, 0, 1);
            break;
        case bsBox:
        case bsFrame:
            painter.setPen(first);
            // Box and frame draw alike: two rectangles one pixel apart, the second ending on the
            // last row and column.
            painter.drawRect(0, 0, w - 2, h - 2);
            painter.setPen(second);
            painter.drawRect(1, 1, w - 2, h - 2);
            break;
        case bsSpacer:
            break;
        }
    };
}

void TBevel::SetShape(TBevelShape shape)
{
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style)
{
    style_ = style;
    Invalidate();
}

TImage::TImage(TComponent* owner)
    : TGraphicControl(owner, new vcl::detail::PaintedWidget), Picture(std::make_unique<TPicture>())
{
    Picture->OnChange = [this] { Invalidate(); };
    painted(widget())->paint = [this](QPainter& painter) {
        const QImage& image = Picture->GetBitmap()->image();
        // An empty picture draws nothing.
        if (image.isNull())
            return;
        QPoint at(0, 0);
        if (center_)
            at = QPoint((GetWidth() - image.width()) / 2, (GetHeight() - image.height()) / 2);
        painter.drawImage(at, image);
    };
}

void TImage::SetCenter(bool value)
{
    center_ = value;
    Invalidate();
}
