#include "vcl/forms.h"

#include <cstdlib>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>

#include "vcl/detail.h"
#include "vcl/dialogs.h"
#include "vcl/exception_text.h"
#include "vcl/style.h"
#include "vcl/translation.h"

TApplication* Application = nullptr;

namespace vcl::detail {

// The top-level window of a form: the menu bar above the client area.
class FormWindow : public QWidget {
public:
    FormWindow()
    {
        client = new PaintedWidget(this);
        // Sees every wheel turn first; gone with the window.
        QCoreApplication::instance()->installEventFilter(this);
        settle.setSingleShot(true);
        settle.setInterval(250);
        QObject::connect(&settle, &QTimer::timeout, this, [this] {
            if (form != nullptr)
                form->window_move_size_ended();
        });
    }

    TForm* form = nullptr;
    PaintedWidget* client = nullptr;
    QMenuBar* menu_bar = nullptr;
    // The user's move or resize counts as ended once the window stayed put this long.
    QTimer settle;
    int wheel_rest = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (form != nullptr)
            form->window_close_requested();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (form != nullptr)
            form->window_geometry_changed(event->spontaneous());
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        if (form != nullptr)
            form->window_geometry_changed(event->spontaneous());
    }
    void wheelEvent(QWheelEvent* event) override
    {
        event->accept();
        take_wheel(*event);
    }

    // Qt hands a wheel turn to the widget under the mouse, and any child that can scroll
    // keeps it. The form's message map decides instead: the turn goes to WM_MOUSEWHEEL
    // wherever the mouse is in the window, unless it is over a memo that has the keyboard
    // focus and more text than it shows; that memo scrolls its own text, also at its ends.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto* const target = static_cast<QWidget*>(watched);
        if (target->window() != this)
            return false;
        auto* const wheel = static_cast<QWheelEvent*>(event);
        // Qt passes an ignored turn on to the parents: decide by where the mouse is.
        QWidget* under = childAt(mapFromGlobal(wheel->globalPosition().toPoint()));
        if (under == nullptr)
            under = target;
        if (const QWidget* const memo = memo_keeping_wheel(under)) {
            if (memo == target || memo->isAncestorOf(target))
                return false; // the memo scrolls its text
            wheel->accept();  // what the memo left at its end goes no further
            return true;
        }
        wheel->accept();
        take_wheel(*wheel);
        return true;
    }

private:
    // The focused text area (the memo) around `w` whose text is longer than it shows.
    const QWidget* memo_keeping_wheel(const QWidget* w) const
    {
        for (; w != nullptr && w != this; w = w->parentWidget()) {
            if (const auto* const area = qobject_cast<const QAbstractScrollArea*>(w)) {
                const QScrollBar* const bar = area->verticalScrollBar();
                const bool overflows = bar != nullptr && bar->maximum() > bar->minimum();
                return area->hasFocus() && overflows ? area : nullptr;
            }
        }
        return nullptr;
    }

    void take_wheel(const QWheelEvent& event)
    {
        const int delta = event.angleDelta().y();
        if (delta == 0 || form == nullptr)
            return;
        unsigned keys = 0;
        if (event.buttons() & Qt::LeftButton)
            keys |= 0x0001;
        if (event.buttons() & Qt::RightButton)
            keys |= 0x0002;
        if (event.modifiers() & Qt::ShiftModifier)
            keys |= 0x0004;
        if (event.modifiers() & Qt::ControlModifier)
            keys |= 0x0008;
        if (event.buttons() & Qt::MiddleButton)
            keys |= 0x0010;
        const QPoint at = event.globalPosition().toPoint();
        // A wheel reports whole notches; finer devices are gathered into notches.
        if (std::abs(delta) >= WHEEL_DELTA) {
            wheel_rest = 0;
            form->window_wheel(delta, keys, {at.x(), at.y()});
            return;
        }
        wheel_rest += delta;
        while (std::abs(wheel_rest) >= WHEEL_DELTA) {
            const int notch = wheel_rest > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
            wheel_rest -= notch;
            form->window_wheel(notch, keys, {at.x(), at.y()});
        }
    }
};

void handle_current_exception(TObject* sender) noexcept
{
    try {
        if (Application != nullptr) {
            Application->HandleException(sender);
            return;
        }
        try {
            throw;
        } catch (Exception& e) {
            vcl::display_exception(e.Message);
        } catch (...) {
            vcl::display_exception(vcl::current_exception_message());
        }
    } catch (...) {
        // Showing the exception failed as well; the loop must go on regardless.
    }
}

} // namespace vcl::detail

using vcl::detail::FormWindow;

TForm::TForm(TComponent* owner) : TWinControl(owner, new FormWindow)
{
    window()->form = this;
    window()->client->paint = [this](QPainter& painter) {
        painter.fillRect(window()->client->rect(), vcl::to_qcolor(GetColor()));
    };
    SetVisible(false);
    SetParentFont(false);
    apply_window_flags();
}

TForm::~TForm()
{
    window()->form = nullptr;
    window()->settle.stop();
    if (menu_ != nullptr)
        menu_->structure_changed = nullptr;
    if (Application != nullptr)
        Application->form_destroyed(this);
}

FormWindow* TForm::window() const
{
    return static_cast<FormWindow*>(widget());
}

QWidget* TForm::client_widget() const
{
    return window()->client;
}

int TForm::GetClientHeight() const
{
    return GetHeight() - menu_height_;
}

void TForm::SetParent(TWinControl* parent)
{
    if (parent != nullptr)
        throw Exception(u"Ein Formular bleibt ein Fenster für sich.");
}

void TForm::SetVisible(bool visible)
{
    TControl::SetVisible(visible);
    window()->setVisible(visible);
}

namespace {

// The windowed control among `parent`'s descendants that stands on `w`.
TWinControl* control_on(const TWinControl& parent, const QWidget* w)
{
    for (int i = 0; i < parent.GetControlCount(); ++i) {
        auto* const child = dynamic_cast<TWinControl*>(parent.GetControl(i));
        if (child == nullptr)
            continue;
        if (child->widget() == w)
            return child;
        if (TWinControl* const found = control_on(*child, w))
            return found;
    }
    return nullptr;
}

} // namespace

TWinControl* TForm::GetActiveControl() const
{
    // The window's focus child stays while the window is inactive; a control's inner
    // widgets (a memo's viewport) count as the control.
    const QWidget* const top = window();
    for (const QWidget* w = top->focusWidget(); w != nullptr && w != top; w = w->parentWidget())
        if (TWinControl* const control = control_on(*this, w))
            return control;
    return nullptr;
}

void TForm::SetActiveControl(TWinControl* control)
{
    if (control != nullptr)
        control->SetFocus();
}

void TForm::SetCaption(UnicodeString caption)
{
    caption_ = std::move(caption);
    window()->setWindowTitle(vcl::detail::to_qstring(caption_));
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    border_icons_ = icons;
    apply_window_flags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    border_style_ = style;
    apply_window_flags();
    update_minimum_size(); // the frame that the constraints count goes with the style
}

void TForm::SetMenu(TMainMenu* menu)
{
    const int old_client_height = GetClientHeight();
    if (menu_ != nullptr)
        menu_->structure_changed = nullptr;
    menu_ = menu;
    FormWindow* const w = window();
    if (menu == nullptr) {
        delete w->menu_bar; // a Qt child of the window, built for the old menu
        w->menu_bar = nullptr;
        menu_height_ = 0;
    } else {
        if (w->menu_bar == nullptr)
            w->menu_bar = new QMenuBar(w);
        menu->fill(w->menu_bar);
        menu->structure_changed = [this] {
            if (menu_ != nullptr && window()->menu_bar != nullptr)
                menu_->fill(window()->menu_bar);
        };
        menu_height_ = w->menu_bar->sizeHint().height();
        w->menu_bar->show();
    }
    layout_window();
    bounds_changed(GetClientWidth(), old_client_height);
}

void TForm::apply_window_flags()
{
    FormWindow* const w = window();
    const bool shown = w->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    if (border_style_ == bsNone) {
        // Borderless windows (the preview) never take the focus and let the mouse through.
        flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                Qt::WindowTransparentForInput;
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (border_icons_.Contains(biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (border_icons_.Contains(biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (border_icons_.Contains(biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        w->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    w->setWindowFlags(flags);
    if (shown)
        w->show();
}

void TForm::apply_bounds()
{
    const bool was_applying = applying_;
    applying_ = true;
    FormWindow* const w = window();
    update_minimum_size();
    // A hidden window takes its place when shown. A shown one stays where the window manager
    // put it: what the layer holds may be older than the window manager's placement.
    const TPoint at{GetLeft(), GetTop()};
    if (!w->isVisible() || (!reporting_ && (at.X != placed_.X || at.Y != placed_.Y)))
        w->move(at.X, at.Y);
    placed_ = at;
    if (w->size() != QSize(GetWidth(), GetHeight()))
        w->resize(GetWidth(), GetHeight());
    layout_window();
    applying_ = was_applying;
}

void TForm::layout_window()
{
    FormWindow* const w = window();
    if (w->menu_bar != nullptr)
        w->menu_bar->setGeometry(0, 0, GetWidth(), menu_height_);
    w->client->setGeometry(0, menu_height_, GetWidth(), std::max(GetHeight() - menu_height_, 0));
}

void TForm::update_minimum_size()
{
    // The user cannot go below the constraints; a designed size below them stands until
    // the next change, as with the original.
    const int frame_width = constraints_frame_width();
    const int frame_height = constraints_frame_height();
    const int min_width = std::min(Constraints->GetMinWidth() - frame_width, GetWidth());
    const int min_height = std::min(Constraints->GetMinHeight() - frame_height, GetHeight());
    const int max_width = Constraints->GetMaxWidth();
    const int max_height = Constraints->GetMaxHeight();
    const bool was_applying = applying_;
    applying_ = true; // Qt may resize the window into the new limits
    window()->setMinimumSize(std::max(min_width, 0), std::max(min_height, 0));
    window()->setMaximumSize(
        max_width > 0 ? std::max(max_width - frame_width, GetWidth()) : QWIDGETSIZE_MAX,
        max_height > 0 ? std::max(max_height - frame_height, GetHeight()) : QWIDGETSIZE_MAX);
    applying_ = was_applying;
}

void TForm::constraints_changed()
{
    // At once, so that the window manager has the limits before the window first shows.
    update_minimum_size();
}

int TForm::constraints_frame_width() const
{
    return border_style_ == bsSizeable ? 16 : 0;
}

int TForm::constraints_frame_height() const
{
    return border_style_ == bsSizeable ? 39 : 0;
}

void TForm::apply_color()
{
    window()->client->update();
}

void TForm::apply_font()
{
    window()->setFont(Font->to_qfont());
    if (window()->menu_bar != nullptr)
        menu_height_ = window()->menu_bar->sizeHint().height();
}

bool TForm::CloseQuery()
{
    bool can_close = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can_close);
    return can_close;
}

void TForm::Close()
{
    if (!CloseQuery())
        return;
    Hide();
    if (Application != nullptr && Application->GetMainForm() == this)
        Application->Terminate();
}

void TForm::window_close_requested()
{
    vcl::detail::guarded(this, [this] { Close(); });
}

void TForm::window_geometry_changed(bool by_user)
{
    if (applying_)
        return;
    FormWindow* const w = window();
    const QRect frame = w->frameGeometry();
    const QSize size = w->size();
    if (frame.x() == GetLeft() && frame.y() == GetTop() && size.width() == GetWidth() &&
        size.height() == GetHeight())
        return;
    // The window system moved or sized the window: take its bounds as they are (a size
    // below the limits is set back, the place never).
    const int old_client_width = GetClientWidth();
    const int old_client_height = GetClientHeight();
    applying_ = true;
    reporting_ = true;
    placed_ = {frame.x(), frame.y()};
    set_bounds_quiet(frame.x(), frame.y(), size.width(), size.height());
    reporting_ = false;
    applying_ = false;
    layout_window();
    if (GetClientWidth() == old_client_width && GetClientHeight() == old_client_height)
        update_minimum_size();
    if (by_user && w->isVisible())
        w->settle.start();
}

void TForm::window_wheel(int delta, unsigned keys, TPoint screen)
{
    const auto wparam =
        (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) | (keys & 0xFFFF);
    const auto lparam = static_cast<LPARAM>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(screen.Y)) << 16) |
        static_cast<std::uint16_t>(screen.X));
    vcl::detail::deliver(this, TMessage{WM_MOUSEWHEEL, wparam, lparam, 0});
}

void TForm::window_move_size_ended()
{
    vcl::detail::deliver(this, TMessage{WM_EXITSIZEMOVE, 0, 0, 0});
}

TApplication::TApplication() : TComponent(nullptr)
{
    Application = this;
    QApplication::setStyle(vcl::detail::make_style());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);
    title_ = vcl::detail::from_qstring(QCoreApplication::applicationName());
    // The interface is German: Qt's own dialogs and context menus too.
    german_qt_texts_ = vcl::install_german_qt_texts(vcl::qt_translations_folder());
}

TApplication::~TApplication()
{
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Run()
{
    if (main_form_ == nullptr || terminated_)
        return;
    main_form_->Show();
    if (!terminated_)
        QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TApplication::ShowException(Exception* e)
{
    vcl::display_exception(e->Message);
}

void TApplication::HandleException(TObject* sender)
{
    const auto handle = [&](Exception& e) {
        if (OnException)
            OnException(sender, &e);
        else
            ShowException(&e);
    };
    try {
        throw;
    } catch (Exception& e) {
        handle(e);
    } catch (...) {
        // The user reads German: a standard exception's own text is never shown.
        Exception wrapped{vcl::current_exception_message()};
        handle(wrapped);
    }
}

UnicodeString TApplication::GetTitle() const
{
    return title_;
}

void TApplication::SetTitle(UnicodeString title)
{
    title_ = std::move(title);
    QCoreApplication::setApplicationName(vcl::detail::to_qstring(title_));
}

void TApplication::form_destroyed(TForm* form)
{
    if (main_form_ == form)
        main_form_ = nullptr;
}
