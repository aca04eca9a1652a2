#pragma once
// Layer internals shared by the control sources; Qt types allowed here.

#include <functional>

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

inline QString to_qstring(const UnicodeString& text)
{
    return QString::fromStdU16String(text.str());
}

inline UnicodeString from_qstring(const QString& text)
{
    return UnicodeString(text.toStdU16String());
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
