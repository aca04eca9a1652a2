#pragma once
// Colours, fonts, brushes, pens and bitmaps.

#include <functional>
#include <memory>

#include "vcl/classes.h"

class QColor;
class QFont;
class QImage;

// 0x00BBGGRR, or a system colour 0xFF0000nn.
using TColor = int;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010u);
constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014u);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);

namespace vcl {
// The RGB value of a colour; system colours as the classic desktop draws them.
QColor to_qcolor(TColor color);
} // namespace vcl

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle, fsBold, fsStrikeOut>;

constexpr int DEFAULT_CHARSET = 1;

// Changes are reported to the owning control, which applies them at once.
class TGraphicsObject : public TObject {
public:
    std::function<void()> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
};

class TFont : public TGraphicsObject {
public:
    UnicodeString GetName() const { return name_; }
    void SetName(UnicodeString name);
    // Negative: character height in pixels; positive: cell height.
    int GetHeight() const { return height_; }
    void SetHeight(int height);
    // Points at 96 pixels per inch.
    int GetSize() const;
    void SetSize(int size);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles style);
    int GetCharset() const { return charset_; }
    void SetCharset(int charset) { charset_ = charset; }

    vcl::property<TFont, UnicodeString, &TFont::GetName, &TFont::SetName> Name{this};
    vcl::property<TFont, int, &TFont::GetHeight, &TFont::SetHeight> Height{this};
    vcl::property<TFont, int, &TFont::GetSize, &TFont::SetSize> Size{this};
    vcl::property<TFont, TColor, &TFont::GetColor, &TFont::SetColor> Color{this};
    vcl::property<TFont, TFontStyles, &TFont::GetStyle, &TFont::SetStyle> Style{this};
    vcl::property<TFont, int, &TFont::GetCharset, &TFont::SetCharset> Charset{this};

    void Assign(const TFont& other);
    // The designed face is mapped to an installed sans face of the same pixel height.
    QFont to_qfont() const;

private:
    UnicodeString name_ = u"Tahoma";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
    int charset_ = DEFAULT_CHARSET;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
public:
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(TBrushStyle style);

    vcl::property<TBrush, TColor, &TBrush::GetColor, &TBrush::SetColor> Color{this};
    vcl::property<TBrush, TBrushStyle, &TBrush::GetStyle, &TBrush::SetStyle> Style{this};

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TPen : public TGraphicsObject {
public:
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    int GetWidth() const { return width_; }
    void SetWidth(int width);

    vcl::property<TPen, TColor, &TPen::GetColor, &TPen::SetColor> Color{this};
    vcl::property<TPen, int, &TPen::GetWidth, &TPen::SetWidth> Width{this};

private:
    TColor color_ = clBlack;
    int width_ = 1;
};

// pf16bit: 5-6-5 in 16 bits; pf32bit: blue, green, red and an unused byte.
enum TPixelFormat { pfDevice, pf16bit, pf32bit };

class TBitmap : public TGraphicsObject {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int GetWidth() const;
    void SetWidth(int width);
    int GetHeight() const;
    void SetHeight(int height);
    TPixelFormat GetPixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    bool GetEmpty() const { return GetWidth() == 0 || GetHeight() == 0; }
    // Row y of the pixels, row 0 on top; rows are padded to 4 bytes.
    void* GetScanLine(int y) const;

    vcl::property<TBitmap, int, &TBitmap::GetWidth, &TBitmap::SetWidth> Width{this};
    vcl::property<TBitmap, int, &TBitmap::GetHeight, &TBitmap::SetHeight> Height{this};
    vcl::property<TBitmap, TPixelFormat, &TBitmap::GetPixelFormat, &TBitmap::SetPixelFormat>
        PixelFormat{this};
    vcl::readonly_property<TBitmap, bool, &TBitmap::GetEmpty> Empty{this};
    vcl::indexed_property<TBitmap, void*, &TBitmap::GetScanLine> ScanLine{this};

    // New pixels are black; a negative size counts as 0.
    void SetSize(int width, int height);
    // The pixels as Qt draws them.
    const QImage& image() const { return *image_; }

private:
    void resize(int width, int height);

    TPixelFormat format_ = pfDevice;
    std::unique_ptr<QImage> image_;
};

class TPicture : public TGraphicsObject {
public:
    TPicture();
    TBitmap* GetBitmap() const { return bitmap_.get(); }
    vcl::readonly_property<TPicture, TBitmap*, &TPicture::GetBitmap> Bitmap{this};

private:
    std::unique_ptr<TBitmap> bitmap_;
};
