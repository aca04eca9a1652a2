/*
 * Converts the library's colours and fonts to Qt values and keeps fonts, brushes, pens and
 * bitmaps. Their setters report each real change through Changed, and most store through
 * vcl::assign, so writing an equal value fires no OnChange. A bitmap keeps its pixels in one
 * QImage, which SetSize, resize and SetPixelFormat replace or convert; TPicture owns one bitmap
 * and forwards its changes as its own.
 */
#include "vcl/graphics.h"

#include <algorithm>

#include <QColor>
#include <QFont>
#include <QImage>

#include "vcl/detail.h"

namespace vcl {

QColor to_qcolor(TColor color)
{
    // A top byte of 0xFF marks a system colour, picked by its low byte. Every other value is read
    // only from its low three bytes as red, green and blue, so clRed (0x0000FF) gives 255, 0, 0.
    const auto value = static_cast<unsigned>(color);
    if ((value & 0xFF000000u) == 0xFF000000u) {
        switch (value & 0xFFu) {
        case 0x05: // window background
        case 0x14: // button highlight
            return QColor(255, 255, 255);
        case 0x08: // window text
            return QColor(0, 0, 0);
        case 0x10: // button shadow
            return QColor(160, 160, 160);
        default: // button face and the rest
            return QColor(240, 240, 240);
        }
    }
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

} // namespace vcl

void TFont::SetName(UnicodeString name)
{
    if (vcl::assign(name_, name))
        Changed();
}

void TFont::SetHeight(int height)
{
    if (vcl::assign(height_, height))
        Changed();
}

// With the default Height -11 this is (792 + 48) / 96 = 8. A positive cell height of 16 gives
// (-1152 - 48) / 96 = -12, truncated toward zero, so the sign flips.
int TFont::GetSize() const
{
    // Size = -Height * 72 / 96, rounded like the original.
    return (-height_ * 72 + (height_ < 0 ? 48 : -48)) / 96;
}

void TFont::SetSize(int size)
{
    // The inverse of GetSize: size 8 gives -(768 + 36) / 72 = -11, a negative character height. It
    // goes through SetHeight, so an unchanged height fires nothing.
    SetHeight(-(size * 96 + 36) / 72);
}

void TFont::SetColor(TColor color)
{
    if (vcl::assign(color_, color))
        Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (vcl::assign(style_, style))
        Changed();
}

void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    // Fires once even when every copied field was already equal.
    Changed();
}

QFont TFont::to_qfont() const
{
    QFont font(QStringLiteral("DejaVu Sans"));
    const QString wanted = vcl::detail::to_qstring(name_);
    // An empty name, Tahoma and MS Sans Serif keep DejaVu Sans alone. Any other name is tried
    // first, with DejaVu Sans as the fallback.
    if (!wanted.isEmpty() && wanted != QLatin1String("Tahoma") &&
        wanted != QLatin1String("MS Sans Serif"))
        font.setFamilies({wanted, QStringLiteral("DejaVu Sans")});
    // A negative height is used as pixels (-11 gives 11). A positive cell height takes three
    // quarters plus one (16 gives 13). The result is at least 1 pixel.
    font.setPixelSize(std::max(1, height_ < 0 ? -height_ : height_ * 3 / 4 + 1));
    font.setBold(style_.Contains(fsBold));
    font.setItalic(style_.Contains(fsItalic));
    font.setUnderline(style_.Contains(fsUnderline));
    font.setStrikeOut(style_.Contains(fsStrikeOut));
    return font;
}

void TBrush::SetColor(TColor color)
{
    if (vcl::assign(color_, color))
        Changed();
}

void TBrush::SetStyle(TBrushStyle style)
{
    if (vcl::assign(style_, style))
        Changed();
}

void TPen::SetColor(TColor color)
{
    if (vcl::assign(color_, color))
        Changed();
}

void TPen::SetWidth(int width)
{
    if (vcl::assign(width_, width))
        Changed();
}

namespace {

QImage::Format qt_format(TPixelFormat format)
{
    // pfDevice and pf32bit both map to 32-bit RGB.
    return format == pf16bit ? QImage::Format_RGB16 : QImage::Format_RGB32;
}

} // namespace

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}

TBitmap::~TBitmap() = default;

int TBitmap::GetWidth() const
{
    return image_->width();
}

int TBitmap::GetHeight() const
{
    return image_->height();
}

void TBitmap::SetWidth(int width)
{
    SetSize(width, GetHeight());
}

void TBitmap::SetHeight(int height)
{
    SetSize(GetWidth(), height);
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    format_ = format;
    // A null image has no pixels to convert; the new format takes effect at the next resize.
    if (!image_->isNull())
        *image_ = image_->convertToFormat(qt_format(format));
    Changed();
}

void* TBitmap::GetScanLine(int y) const
{
    if (y < 0 || y >= image_->height())
        throw Exception(u"Zeilenindex außerhalb des gültigen Bereichs.");
    return image_->scanLine(y);
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == GetWidth() && height == GetHeight())
        return;
    resize(width, height);
    Changed();
}

void TBitmap::resize(int width, int height)
{
    // A zero side gives a null QImage, so width and height then both read 0.
    if (width == 0 || height == 0) {
        *image_ = QImage();
        return;
    }
    QImage next(width, height, qt_format(format_));
    if (next.isNull())
        throw Exception(u"Nicht genügend Arbeitsspeicher für das Bild.");
    next.fill(0);
    // Only the rows and bytes both images have are copied, row by row, because the row lengths may
    // differ. Growing a 10-pixel 32-bit row to 20 pixels copies 40 of its 80 bytes; the rest stays
    // black from fill(0).
    const int rows = std::min(height, image_->height());
    const qsizetype bytes =
        std::min<qsizetype>(next.bytesPerLine(), image_->isNull() ? 0 : image_->bytesPerLine());
    for (int y = 0; y < rows && bytes > 0; ++y)
        std::copy_n(image_->constScanLine(y), std::min<qsizetype>(bytes, width * next.depth() / 8),
                    next.scanLine(y));
    *image_ = std::move(next);
}

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>())
{
    // Every change to the owned bitmap reaches the picture's own OnChange.
    bitmap_->OnChange = [this] { Changed(); };
}
