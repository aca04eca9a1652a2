#pragma once
// Layer internals shared by the control sources; Qt types allowed here.

#include <functional>
#include <string>
#include <string_view>

#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "vcl/core/ustring.h"

class TControl;
class TWinControl;
namespace System {
class TObject;
}
using System::TObject;

namespace vcl::detail {

// Text crosses to and from Qt unit for unit: Qt's UTF-16 conversions take a leading U+FEFF or
// U+FFFE for a byte-order mark and drop it or swap every unit after it.
inline QString to_qstring(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

inline QString to_qstring(const UnicodeString& text)
{
    return to_qstring(text.view());
}

inline UnicodeString from_qstring(const QString& text)
{
    return UnicodeString(
        std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

// Forwards a widget's mouse events to the control's events.
class EventBridge : public QObject {
public:
    EventBridge(TControl* control, QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TControl* control_;
};

// A widget that the layer paints itself (panels, shapes, labels' backgrounds, images).
class PaintedWidget : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Exception routing for Qt callbacks; defined with TApplication.
void handle_current_exception(TObject* sender) noexcept;

// The window table: handles of the living windowed controls.
void register_window(TWinControl* control);
void unregister_window(TWinControl* control);

} // namespace vcl::detail
