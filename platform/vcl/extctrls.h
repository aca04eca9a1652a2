/*
 * Declares four painted controls: a captioned panel whose two bevels also inset its aligned
 * children, a shape filled and outlined from its Brush and Pen, a bevel that draws lines or boxes
 * in shadow and highlight, and an image. Each setter stores its value and repaints, and the
 * drawing lives in paint callbacks set up by the constructors.
 */
#pragma once
// Panel, shape, bevel and image.

#include "vcl/stdctrls.h"

class TPanel : public TBevelledControl {
public:
    explicit TPanel(TComponent* owner);

    UnicodeString GetCaption() const { return caption_; }
    void SetCaption(UnicodeString caption);
    vcl::property<TPanel, UnicodeString, &TPanel::GetCaption, &TPanel::SetCaption> Caption{this};

protected:
    // Aligned children stay inside the raised or lowered bevels.
    TRect aligned_area() const override;
    // Runs when a bevel changes: it repaints and realigns the children, since aligned_area depends
    // on the bevels.
    void bevels_changed() override;

private:
    UnicodeString caption_;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);

    TShapeType GetShape() const { return shape_; }
    void SetShape(TShapeType shape);
    vcl::property<TShape, TShapeType, &TShape::GetShape, &TShape::SetShape> Shape{this};

    // Owned for the shape's whole life; the constructor hooks their OnChange to a repaint.
    const std::unique_ptr<TBrush> Brush;
    const std::unique_ptr<TPen> Pen;

private:
    TShapeType shape_ = stRectangle;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape GetShape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle GetStyle() const { return style_; }
    void SetStyle(TBevelStyle style);
    vcl::property<TBevel, TBevelShape, &TBevel::GetShape, &TBevel::SetShape> Shape{this};
    vcl::property<TBevel, TBevelStyle, &TBevel::GetStyle, &TBevel::SetStyle> Style{this};

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Draws its picture's bitmap unscaled, at the top left or centred.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);

    bool GetCenter() const { return center_; }
    void SetCenter(bool value);
    vcl::property<TImage, bool, &TImage::GetCenter, &TImage::SetCenter> Center{this};

    // Its OnChange repaints, so a new bitmap shows without a call to Invalidate.
    const std::unique_ptr<TPicture> Picture;

private:
    bool center_ = false;
};
