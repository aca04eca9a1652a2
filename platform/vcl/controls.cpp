/*
 * Backs each control with a Qt widget and lays windowed controls out. An EventBridge watches the
 * widget's mouse events and calls the control's handlers through guarded, which hands any
 * exception to handle_current_exception. Sizes flow from SetBounds to set_bounds_quiet, which
 * clamps them, moves the widget and calls bounds_changed. A windowed control then shifts its
 * anchored children and runs Realign, which places aligned children with set_bounds_quiet so that
 * no realign request comes back from them. Windowed controls also keep their children's stacking
 * and tab chain, applied whenever a child comes or its order changes.
 */
#include "vcl/controls.h"

#include <algorithm>
#include <climits>

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

#include "vcl/detail.h"

namespace vcl::detail {

// Any exception from a handler stops here and goes to handle_current_exception with the sender, so
// none leaves the event callback.
void guarded(TObject* sender, const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        handle_current_exception(sender);
    }
}

void deliver(TControl* target, TMessage message)
{
    guarded(target, [&] { target->Dispatch(message); });
}

namespace {

TShiftState shift_state(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Each modifier and held button adds its own flag: a drag with Ctrl and the left button gives
    // {ssCtrl, ssLeft}.
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift << ssShift;
    if (modifiers & Qt::AltModifier)
        shift << ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift << ssCtrl;
    if (buttons & Qt::LeftButton)
        shift << ssLeft;
    if (buttons & Qt::RightButton)
        shift << ssRight;
    if (buttons & Qt::MiddleButton)
        shift << ssMiddle;
    return shift;
}

TMouseButton mouse_button(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    // Any other button is reported as the left one.
    default:
        return mbLeft;
    }
}

} // namespace

EventBridge::EventBridge(TControl* control, QWidget* widget) : QObject(widget), control_(control)
{
    // The bridge is a child of the widget and filters its events. Mouse tracking lets MouseMove
    // arrive even with no button held.
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
}

bool EventBridge::eventFilter(QObject* watched, QEvent* event)
{
    TControl* const control = control_;
    switch (event->type()) {
    case QEvent::MouseMove:
        if (control->OnMouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            guarded(control, [&] {
                control->OnMouseMove(control, shift_state(mouse->modifiers(), mouse->buttons()),
                                     at.x(), at.y());
            });
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Press and release share one path; only the handler chosen differs.
        const TMouseEvent& handler =
            event->type() == QEvent::MouseButtonPress ? control->OnMouseDown : control->OnMouseUp;
        if (handler) {
            const QPoint at = mouse->position().toPoint();
            guarded(control, [&] {
                handler(control, mouse_button(mouse->button()),
                        shift_state(mouse->modifiers(), mouse->buttons()), at.x(), at.y());
            });
        }
        break;
    }
    case QEvent::Enter:
        if (control->OnMouseEnter)
            guarded(control, [&] { control->OnMouseEnter(control); });
        break;
    case QEvent::Leave:
        if (control->OnMouseLeave)
            guarded(control, [&] { control->OnMouseLeave(control); });
        break;
    default:
        break;
    }
    // The base filter blocks nothing, so the widget still gets every event; the bridge only
    // observes.
    return QObject::eventFilter(watched, event);
}

void PaintedWidget::paintEvent(QPaintEvent*)
{
    // Without a paint function the widget draws nothing of its own.
    if (!paint)
        return;
    QPainter painter(this);
    paint(painter);
}

} // namespace vcl::detail

namespace {

// The limits apply to the size without the frame, and a limit of 0 or less means none. With max
// 100 and frame 4, a width of 120 becomes 96. The minimum is applied last, so it wins when the two
// conflict.
int clamp_into(int size, int min, int max, int frame)
{
    if (max > 0)
        size = std::min(size, std::max(max - frame, 0));
    if (min > 0)
        size = std::max(size, min - frame);
    return size;
}

} // namespace

int TSizeConstraints::clamp_width(int width, int frame) const
{
    return clamp_into(width, min_width_, max_width_, frame);
}

int TSizeConstraints::clamp_height(int height, int frame) const
{
    return clamp_into(height, min_height_, max_height_, frame);
}

// QPointer turns null once Qt has deleted the object, so the destructor never deletes it twice.
struct TControl::Impl {
    QPointer<QWidget> widget;
    QPointer<vcl::detail::EventBridge> bridge;
};

TControl::TControl(TComponent* owner, QWidget* widget)
    : TComponent(owner), Margins(std::make_unique<TMargins>([this] {
          if (align_with_margins_)
              request_parent_realign();
      })),
      Constraints(std::make_unique<TSizeConstraints>([this] { constraints_changed(); })),
      Font(std::make_unique<TFont>()), impl_(std::make_unique<Impl>())
{
    impl_->widget = widget;
    // A child of the widget; the control removes it before the widget goes.
    impl_->bridge = new vcl::detail::EventBridge(this, widget);
    // Changing any font property makes the control stop following its parent's font.
    Font->OnChange = [this] {
        parent_font_ = false;
        apply_font();
    };
    // The widget starts at zero geometry, matching the zero bounds fields.
    widget->setGeometry(0, 0, 0, 0);
}

TControl::~TControl()
{
    // From here on IsDestroying answers true for code running during teardown.
    MarkDestroying();
    if (parent_ != nullptr)
        parent_->remove_control(this);
    // The derived parts are gone: nothing the widget does while it dies may reach them.
    delete impl_->bridge.data();
    if (QWidget* const w = impl_->widget.data()) {
        // Dropping the widget's signal connections first keeps them from firing into this
        // half-destroyed control during the delete.
        w->disconnect();
        delete w; // the control owns its widget
    }
}

QWidget* TControl::widget() const
{
    return impl_->widget.data();
}

int TControl::GetClientWidth() const
{
    return width_;
}

int TControl::GetClientHeight() const
{
    return height_;
}

void TControl::SetClientWidth(int value)
{
    // Adds the frame, the outer width minus the client width, so a derived control with a border
    // keeps it; in this class the two are equal and `value` passes through.
    SetWidth(value + width_ - GetClientWidth());
}

void TControl::SetClientHeight(int value)
{
    SetHeight(value + height_ - GetClientHeight());
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // The old values let a realign be requested only when an aligned control really moved or
    // changed size.
    const int old_width = width_;
    const int old_height = height_;
    const int old_left = left_;
    const int old_top = top_;
    set_bounds_quiet(left, top, width, height);
    const bool changed =
        old_width != width_ || old_height != height_ || old_left != left_ || old_top != top_;
    if (changed && align_ != alNone)
        request_parent_realign();
}

void TControl::set_bounds_quiet(int left, int top, int width, int height)
{
    // A negative size becomes 0 before the constraints apply, each with the control's own frame.
    width = Constraints->clamp_width(std::max(width, 0), constraints_frame_width());
    height = Constraints->clamp_height(std::max(height, 0), constraints_frame_height());
    // With nothing changed there is no widget call and no bounds_changed, which also ends chains
    // of layout calls.
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // Read before the fields change, so bounds_changed gets the old client size to compare with.
    const int old_client_width = GetClientWidth();
    const int old_client_height = GetClientHeight();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    apply_bounds();
    bounds_changed(old_client_width, old_client_height);
}

void TControl::apply_bounds()
{
    if (QWidget* const w = widget())
        w->setGeometry(left_, top_, width_, height_);
}

void TControl::bounds_changed(int, int) {}

void TControl::defocus()
{
    QWidget* const w = widget();
    // Nothing to do without a widget, without a parent, or while the parent is being destroyed.
    if (w == nullptr || parent_ == nullptr || parent_->IsDestroying())
        return;
    const QWidget* const focus = w->window()->focusWidget();
    // Only when this widget or one inside it holds focus does the focus move to the parent's
    // widget, so a hidden or disabled control does not keep it.
    if (focus == nullptr || (focus != w && !w->isAncestorOf(focus)))
        return;
    if (QWidget* const to = parent_->widget())
        to->setFocus(Qt::OtherFocusReason);
}

void TControl::request_parent_realign()
{
    if (parent_ != nullptr)
        parent_->Realign();
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_)
        return;
    align_ = align;
    request_parent_realign();
}

void TControl::SetAlignWithMargins(bool value)
{
    if (value == align_with_margins_)
        return;
    align_with_margins_ = value;
    if (align_ != alNone)
        request_parent_realign();
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (!visible)
        defocus();
    // A widget without a parent is left alone; SetParent applies `visible_` once there is one.
    if (QWidget* const w = widget(); w != nullptr && parent_ != nullptr)
        w->setVisible(visible);
    if (align_ != alNone)
        request_parent_realign();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled)
        defocus();
    if (QWidget* const w = widget())
        w->setEnabled(enabled);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    // Only the control itself is rejected here as its own parent.
    if (parent == this)
        throw Exception(u"Ein Steuerelement kann nicht sein eigenes übergeordnetes Element sein.");
    if (parent_ != nullptr) {
        defocus();
        parent_->remove_control(this);
    }
    parent_ = parent;
    if (QWidget* const w = widget()) {
        // Children live in the parent's client_widget, and a null parent leaves the widget without
        // one.
        w->setParent(parent != nullptr ? parent->client_widget() : nullptr);
        // The geometry is reapplied in the new parent's coordinates, and the visibility is
        // restored, because reparenting a Qt widget hides it.
        apply_bounds();
        if (parent != nullptr)
            w->setVisible(visible_);
    }
    // Inserted last, so the parent's restacking, tab chain and realign see the child already
    // attached.
    if (parent != nullptr)
        parent->insert_control(this);
}

void TControl::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    apply_color();
}

void TControl::SetParentFont(bool value)
{
    parent_font_ = value;
    apply_font();
}

void TControl::apply_color()
{
    Invalidate();
}

void TControl::apply_font()
{
    QWidget* const w = widget();
    if (w == nullptr)
        return;
    if (parent_font_) {
        // An empty font and palette, with nothing set, let the widget take its parent's again.
        w->setFont(QFont());
        w->setPalette(QPalette());
        return;
    }
    w->setFont(Font->to_qfont());
    // Starts from the current palette so that other roles stay; the three text roles cover labels,
    // edits and buttons.
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, vcl::to_qcolor(Font->Color));
    palette.setColor(QPalette::Text, vcl::to_qcolor(Font->Color));
    palette.setColor(QPalette::ButtonText, vcl::to_qcolor(Font->Color));
    w->setPalette(palette);
}

void TControl::Invalidate()
{
    if (QWidget* const w = widget())
        w->update();
}

void TControl::Repaint()
{
    if (QWidget* const w = widget())
        w->repaint();
}

TPoint TControl::ClientToScreen(TPoint point) const
{
    const QWidget* const w = widget();
    // Without a widget the point comes back unchanged; the same holds in ScreenToClient.
    if (w == nullptr)
        return point;
    const QPoint at = w->mapToGlobal(QPoint(point.X, point.Y));
    return {at.x(), at.y()};
}

TPoint TControl::ScreenToClient(TPoint point) const
{
    const QWidget* const w = widget();
    if (w == nullptr)
        return point;
    const QPoint at = w->mapFromGlobal(QPoint(point.X, point.Y));
    return {at.x(), at.y()};
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget)
{
    vcl::detail::register_window(this);
}

TWinControl::~TWinControl()
{
    MarkDestroying();
    // Leave the parent while this is still a windowed control: once this part is gone,
    // ~TControl could no longer tell the parent to drop it from its tab list.
    if (TWinControl* const parent = GetParent()) {
        defocus();
        parent->remove_control(this);
        // Cleared so that ~TControl does not remove this control from the parent a second time.
        parent_ = nullptr;
    }
    // Children go first, the last one first, as their parent's destruction demands.
    while (!controls_.empty()) {
        TControl* const child = controls_.back();
        remove_control(child);
        // Cleared before the delete so the child's destructors do not call remove_control on this
        // parent again.
        child->parent_ = nullptr;
        delete child; // a parent destroys its child controls
    }
    vcl::detail::unregister_window(this);
}

QWidget* TWinControl::client_widget() const
{
    return widget();
}

HWND TWinControl::GetHandle() const
{
    return const_cast<TWinControl*>(this);
}

void TWinControl::insert_control(TControl* control)
{
    controls_.push_back(control);
    // Only windowed controls take part in the tab order.
    if (control->IsWindowed())
        tab_list_.push_back(static_cast<TWinControl*>(control));
    // Restacks and rechains on every insert, so a new child takes its place right away.
    restack();
    apply_tab_chain();
    if (control->GetAlign() != alNone)
        Realign();
}

void TWinControl::remove_control(TControl* control)
{
    // By address: the control may be half destroyed, its virtual answers no longer hold.
    std::erase(controls_, control);
    std::erase_if(tab_list_, [control](const TWinControl* c) {
        return static_cast<const TControl*>(c) == control;
    });
    // No realign while this parent is itself being destroyed.
    if (control->GetAlign() != alNone && !IsDestroying())
        Realign();
}

void TWinControl::restack()
{
    // Painted children are raised first and windowed ones after, so every windowed child ends
    // above every painted one; within each group, list order decides.
    for (TControl* control : controls_)
        if (!control->IsWindowed() && control->widget() != nullptr)
            control->widget()->raise();
    for (TControl* control : controls_)
        if (control->IsWindowed() && control->widget() != nullptr)
            control->widget()->raise();
}

void TWinControl::collect_tab_stops(std::vector<QWidget*>& stops) const
{
    QWidget* const w = widget();
    if (w == nullptr)
        return;
    // A widget that takes focus is a stop only with tab_stop_, and its children are not walked
    // either way.
    if (w->focusPolicy() != Qt::NoFocus) {
        if (tab_stop_)
            stops.push_back(w);
        return;
    }
    // A panel is no stop itself: Tab goes through its children in their order.
    for (const TWinControl* child : tab_list_)
        child->collect_tab_stops(stops);
}

void TWinControl::apply_tab_chain()
{
    std::vector<QWidget*> stops;
    for (const TWinControl* control : tab_list_)
        control->collect_tab_stops(stops);
    // Links each stop to the next: stops A, B, C give setTabOrder(A, B) and setTabOrder(B, C).
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

int TWinControl::GetTabOrder() const
{
    const TWinControl* const parent = GetParent();
    if (parent == nullptr)
        return -1;
    const auto& list = parent->tab_list_;
    // A control missing from the list gets the list's length.
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    TWinControl* const parent = GetParent();
    // During a description, or without a parent, the order waits for Loaded.
    if (InDescription() || parent == nullptr) {
        pending_tab_order_ = order;
        return;
    }
    auto& list = parent->tab_list_;
    std::erase(list, this);
    // Clamped into the list: order 9 among 3 other controls puts this one last, at 3, and a
    // negative order puts it first.
    const auto at = static_cast<std::size_t>(std::clamp(order, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    parent->apply_tab_chain();
}

void TWinControl::SetTabStop(bool value)
{
    tab_stop_ = value;
    if (GetParent() != nullptr)
        GetParent()->apply_tab_chain();
}

void TWinControl::Loaded()
{
    // The description's tab orders, applied once every child exists.
    std::stable_sort(tab_list_.begin(), tab_list_.end(), [](TWinControl* a, TWinControl* b) {
        // A child without a pending order (-1) sorts after every child with one, and the stable
        // sort keeps list order among equals: pending orders 2, -1, 0 become 0, 2, -1.
        const int ka = a->pending_tab_order_ < 0 ? INT_MAX : a->pending_tab_order_;
        const int kb = b->pending_tab_order_ < 0 ? INT_MAX : b->pending_tab_order_;
        return ka < kb;
    });
    // Reset, so a later Loaded does not sort by stale orders.
    for (TWinControl* child : tab_list_)
        child->pending_tab_order_ = -1;
    apply_tab_chain();
}

void TWinControl::bounds_changed(int old_client_width, int old_client_height)
{
    // The change in client size that the anchored children follow.
    const int dw = GetClientWidth() - old_client_width;
    const int dh = GetClientHeight() - old_client_height;
    if (dw == 0 && dh == 0)
        return;
    for (TControl* child : controls_) {
        if (child->GetAlign() != alNone)
            continue;
        const TAnchors anchors = child->GetAnchors();
        int left = child->GetLeft();
        int top = child->GetTop();
        int width = child->GetWidth();
        int height = child->GetHeight();
        // Anchored both left and right, a child stretches; anchored right only, it moves. If the
        // client area grows by 20, a right-anchored button at left 100 moves to 120.
        if (anchors.Contains(akRight)) {
            if (anchors.Contains(akLeft))
                width += dw;
            else
                left += dw;
        }
        if (anchors.Contains(akBottom)) {
            if (anchors.Contains(akTop))
                height += dh;
            else
                top += dh;
        }
        // Moved quietly, since the one Realign below lays out the aligned children after the loop.
        child->set_bounds_quiet(left, top, width, height);
    }
    Realign();
}

void TWinControl::Realign()
{
    // `aligning_` drops any re-entry while children are being placed.
    if (aligning_ || IsDestroying())
        return;
    aligning_ = true;
    TRect area = aligned_area();
    // Takes the visible children with one alignment, sorted by position, so the layout keeps their
    // order on screen.
    const auto take = [this](TAlign align, auto less) {
        std::vector<TControl*> list;
        for (TControl* child : controls_)
            if (child->GetAlign() == align && child->GetVisible())
                list.push_back(child);
        std::stable_sort(list.begin(), list.end(), less);
        return list;
    };
    struct Margin {
        int l = 0, t = 0, r = 0, b = 0;
    };
    const auto margin = [](const TControl* c) {
        if (!c->GetAlignWithMargins())
            return Margin{};
        return Margin{c->Margins->GetLeft(), c->Margins->GetTop(), c->Margins->GetRight(),
                      c->Margins->GetBottom()};
    };
    // Top children stack downwards across the full width minus margins. Area top 0 with heights 20
    // and 30 puts them at 0 and 20, leaving the area top at 50. The height is read again after
    // placing because the constraints may have changed it.
    for (TControl* c : take(alTop, [](auto*a, auto*b) { return a->GetTop() < b->GetTop(); })) {
        const Margin m = margin(c);
        const int h = c->GetHeight();
        c->set_bounds_quiet(area.Left + m.l, area.Top + m.t, area.Width() - m.l - m.r, h);
        area.Top += m.t + c->GetHeight() + m.b;
    }
    // Sorted by bottom edge, lowest first, and stacked upwards from the bottom of the area.
    for (TControl* c : take(alBottom, [](auto*a, auto*b) {
             return a->GetTop() + a->GetHeight() > b->GetTop() + b->GetHeight();
         })) {
        const Margin m = margin(c);
        const int h = c->GetHeight();
        area.Bottom -= m.t + h + m.b;
        c->set_bounds_quiet(area.Left + m.l, area.Bottom + m.t, area.Width() - m.l - m.r, h);
    }
    // Left and right children take the height that the top and bottom children left over.
    for (TControl* c : take(alLeft, [](auto*a, auto*b) { return a->GetLeft() < b->GetLeft(); })) {
        const Margin m = margin(c);
        const int w = c->GetWidth();
        c->set_bounds_quiet(area.Left + m.l, area.Top + m.t, w, area.Height() - m.t - m.b);
        area.Left += m.l + c->GetWidth() + m.r;
    }
    for (TControl* c : take(alRight, [](auto*a, auto*b) {
             return a->GetLeft() + a->GetWidth() > b->GetLeft() + b->GetWidth();
         })) {
        const Margin m = margin(c);
        const int w = c->GetWidth();
        area.Right -= m.l + w + m.r;
        c->set_bounds_quiet(area.Right + m.l, area.Top + m.t, w, area.Height() - m.t - m.b);
    }
    // The comparator keeps list order; every client-aligned child gets the whole remaining area,
    // so two of them overlap.
    for (TControl* c : take(alClient, [](auto*, auto*) { return false; })) {
        const Margin m = margin(c);
        c->set_bounds_quiet(area.Left + m.l, area.Top + m.t, area.Width() - m.l - m.r,
                            area.Height() - m.t - m.b);
    }
    aligning_ = false;
}

void TWinControl::SetFocus()
{
    if (QWidget* const w = widget())
        w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    // True only when the widget itself has focus, not a widget inside it.
    const QWidget* const w = widget();
    return w != nullptr && w->hasFocus();
}

TPoint TMouse::GetCursorPos() const
{
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

namespace {
TMouse the_mouse;
} // namespace

// Mouse always points at this single file-level TMouse.
TMouse* const Mouse = &the_mouse;
