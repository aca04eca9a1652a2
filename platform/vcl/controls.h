#pragma once
// Controls: geometry set and read at once, alignment inside the parent, anchors,
// visibility, tab order, fonts and mouse events. Each control stands on one Qt widget.

#include <memory>
#include <vector>

#include "vcl/graphics.h"

class QWidget;
class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = Set<TAnchorKind, akLeft, akBottom>;

enum TShiftStateValue { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateValue, ssShift, ssDouble>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;

class TMargins {
public:
    explicit TMargins(std::function<void()> changed) : changed_(std::move(changed)) {}
    int GetLeft() const { return left_; }
    void SetLeft(int value) { update(left_, value); }
    int GetTop() const { return top_; }
    void SetTop(int value) { update(top_, value); }
    int GetRight() const { return right_; }
    void SetRight(int value) { update(right_, value); }
    int GetBottom() const { return bottom_; }
    void SetBottom(int value) { update(bottom_, value); }

    vcl::property<TMargins, int, &TMargins::GetLeft, &TMargins::SetLeft> Left{this};
    vcl::property<TMargins, int, &TMargins::GetTop, &TMargins::SetTop> Top{this};
    vcl::property<TMargins, int, &TMargins::GetRight, &TMargins::SetRight> Right{this};
    vcl::property<TMargins, int, &TMargins::GetBottom, &TMargins::SetBottom> Bottom{this};

private:
    void update(int& field, int value)
    {
        if (field == value)
            return;
        field = value;
        changed_();
    }
    std::function<void()> changed_;
    int left_ = 3;
    int top_ = 3;
    int right_ = 3;
    int bottom_ = 3;
};

// Limits of the outer size; 0 means no limit.
class TSizeConstraints {
public:
    explicit TSizeConstraints(std::function<void()> changed) : changed_(std::move(changed)) {}
    int GetMinWidth() const { return min_width_; }
    void SetMinWidth(int value) { update(min_width_, value); }
    int GetMinHeight() const { return min_height_; }
    void SetMinHeight(int value) { update(min_height_, value); }
    int GetMaxWidth() const { return max_width_; }
    void SetMaxWidth(int value) { update(max_width_, value); }
    int GetMaxHeight() const { return max_height_; }
    void SetMaxHeight(int value) { update(max_height_, value); }

    vcl::property<TSizeConstraints, int, &TSizeConstraints::GetMinWidth,
                  &TSizeConstraints::SetMinWidth>
        MinWidth{this};
    vcl::property<TSizeConstraints, int, &TSizeConstraints::GetMinHeight,
                  &TSizeConstraints::SetMinHeight>
        MinHeight{this};
    vcl::property<TSizeConstraints, int, &TSizeConstraints::GetMaxWidth,
                  &TSizeConstraints::SetMaxWidth>
        MaxWidth{this};
    vcl::property<TSizeConstraints, int, &TSizeConstraints::GetMaxHeight,
                  &TSizeConstraints::SetMaxHeight>
        MaxHeight{this};

    // The size clamped into the limits, less `frame`: the part of the limits that a frame
    // of the original took and our bounds leave out.
    int clamp_width(int width, int frame = 0) const;
    int clamp_height(int height, int frame = 0) const;

private:
    void update(int& field, int value)
    {
        if (field == value)
            return;
        field = value < 0 ? 0 : value;
        changed_();
    }
    std::function<void()> changed_;
    int min_width_ = 0;
    int min_height_ = 0;
    int max_width_ = 0;
    int max_height_ = 0;
};

class TControl : public TComponent {
public:
    ~TControl() override;

    // Geometry relative to the parent's client area (forms: the screen), outer size.
    int GetLeft() const { return left_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    int GetTop() const { return top_; }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    int GetWidth() const { return width_; }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    int GetHeight() const { return height_; }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    virtual int GetClientWidth() const;
    void SetClientWidth(int value);
    virtual int GetClientHeight() const;
    void SetClientHeight(int value);
    TRect GetBoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(TRect rect) { SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); }
    TRect GetClientRect() const { return {0, 0, GetClientWidth(), GetClientHeight()}; }
    virtual void SetBounds(int left, int top, int width, int height);

    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign align);
    bool GetAlignWithMargins() const { return align_with_margins_; }
    void SetAlignWithMargins(bool value);
    TAnchors GetAnchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }
    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    bool GetParentFont() const { return parent_font_; }
    void SetParentFont(bool value);

    vcl::property<TControl, int, &TControl::GetLeft, &TControl::SetLeft> Left{this};
    vcl::property<TControl, int, &TControl::GetTop, &TControl::SetTop> Top{this};
    vcl::property<TControl, int, &TControl::GetWidth, &TControl::SetWidth> Width{this};
    vcl::property<TControl, int, &TControl::GetHeight, &TControl::SetHeight> Height{this};
    vcl::property<TControl, int, &TControl::GetClientWidth, &TControl::SetClientWidth> ClientWidth{
        this};
    vcl::property<TControl, int, &TControl::GetClientHeight, &TControl::SetClientHeight>
        ClientHeight{this};
    vcl::property<TControl, TRect, &TControl::GetBoundsRect, &TControl::SetBoundsRect> BoundsRect{
        this};
    vcl::readonly_property<TControl, TRect, &TControl::GetClientRect> ClientRect{this};
    vcl::property<TControl, TAlign, &TControl::GetAlign, &TControl::SetAlign> Align{this};
    vcl::property<TControl, bool, &TControl::GetAlignWithMargins, &TControl::SetAlignWithMargins>
        AlignWithMargins{this};
    vcl::property<TControl, TAnchors, &TControl::GetAnchors, &TControl::SetAnchors> Anchors{this};
    vcl::property<TControl, bool, &TControl::GetVisible, &TControl::SetVisible> Visible{this};
    vcl::property<TControl, bool, &TControl::GetEnabled, &TControl::SetEnabled> Enabled{this};
    vcl::property<TControl, TWinControl*, &TControl::GetParent, &TControl::SetParent> Parent{this};
    vcl::property<TControl, TColor, &TControl::GetColor, &TControl::SetColor> Color{this};
    vcl::property<TControl, bool, &TControl::GetParentFont, &TControl::SetParentFont> ParentFont{
        this};

    const std::unique_ptr<TMargins> Margins;
    const std::unique_ptr<TSizeConstraints> Constraints;
    const std::unique_ptr<TFont> Font;

    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Schedules a repaint.
    void Invalidate();
    // Repaints at once.
    void Repaint();
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;
    // Runs OnClick (the programmatic click).
    virtual void Click();

    virtual bool IsWindowed() const { return false; }
    // The Qt widget of the control (the layer and tests use it).
    QWidget* widget() const;

protected:
    // Takes ownership of the widget.
    TControl(TComponent* owner, QWidget* widget);

    // Applies the bounds to the widget after they were stored.
    virtual void apply_bounds();
    // Called after a limit of Constraints changed.
    virtual void constraints_changed() {}
    // The frame of the original that Constraints count and our bounds do not (forms).
    virtual int constraints_frame_width() const { return 0; }
    virtual int constraints_frame_height() const { return 0; }
    // Called after the bounds changed (children re-align here).
    virtual void bounds_changed(int old_client_width, int old_client_height);
    virtual void apply_color();
    virtual void apply_font();
    // Moves and sizes without asking the parent to align again (alignment itself uses it).
    void set_bounds_quiet(int left, int top, int width, int height);
    // Aligned controls ask their parent to place its aligned children again.
    void request_parent_realign();
    // When the window's keyboard focus is in this control, it goes to the parent first: a
    // control that is hidden, disabled or taken away hands the focus to its parent, so it
    // never jumps on to some other control of the window.
    void defocus();

    friend class TWinControl;

private:
    struct Impl;

    std::unique_ptr<Impl> impl_;
    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    bool align_with_margins_ = false;
    TAnchors anchors_{akLeft, akTop};
    bool visible_ = true;
    bool enabled_ = true;
    bool parent_font_ = true;
    TColor color_ = clBtnFace;
};

// Controls drawn by the layer itself (labels, shapes, bevels, images): they lie below the
// windowed controls of their parent.
class TGraphicControl : public TControl {
protected:
    TGraphicControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}
};

class TWinControl : public TControl {
public:
    ~TWinControl() override;

    bool IsWindowed() const override { return true; }
    int GetControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* GetControl(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
    vcl::readonly_property<TWinControl, int, &TWinControl::GetControlCount> ControlCount{this};
    vcl::indexed_property<TWinControl, TControl*, &TWinControl::GetControl> Controls{this};

    int GetTabOrder() const;
    void SetTabOrder(int order);
    bool GetTabStop() const { return tab_stop_; }
    void SetTabStop(bool value);
    vcl::property<TWinControl, int, &TWinControl::GetTabOrder, &TWinControl::SetTabOrder> TabOrder{
        this};
    vcl::property<TWinControl, bool, &TWinControl::GetTabStop, &TWinControl::SetTabStop> TabStop{
        this};

    // The window handle: valid while the control exists (timers, LockWindowUpdate).
    HWND GetHandle() const;
    vcl::readonly_property<TWinControl, HWND, &TWinControl::GetHandle> Handle{this};

    // Places every aligned child again, in the order alTop, alBottom, alLeft, alRight, alClient.
    void Realign();
    void SetFocus();
    bool Focused() const;

    // The widget that holds the children (forms: the area below the menu bar).
    virtual QWidget* client_widget() const;

protected:
    TWinControl(TComponent* owner, QWidget* widget);
    // The area that aligned children share (panels: inside their bevels).
    virtual TRect aligned_area() const { return GetClientRect(); }
    void bounds_changed(int old_client_width, int old_client_height) override;
    void Loaded() override;

private:
    friend class TControl;
    void insert_control(TControl* control);
    void remove_control(TControl* control);
    void restack();
    void apply_tab_chain();
    // The widgets that Tab visits inside this child, in order: itself when it takes the
    // focus, else (a panel) those of its own children.
    void collect_tab_stops(std::vector<QWidget*>& stops) const;

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tab_list_;
    int pending_tab_order_ = -1;
    bool tab_stop_ = true;
    bool aligning_ = false;
};

// Finds the control by its window handle; null for an unknown or destroyed handle.
TWinControl* FindControl(HWND handle);

class TMouse {
public:
    TPoint GetCursorPos() const;
    vcl::readonly_property<TMouse, TPoint, &TMouse::GetCursorPos> CursorPos{this};
};

extern TMouse* const Mouse;

namespace vcl::detail {
// Runs an event handler or a message for Qt: every exception ends in
// Application->HandleException and none crosses Qt's event loop.
void guarded(TObject* sender, const std::function<void()>& call);
// Delivers a message to a control's Dispatch, guarded.
void deliver(TControl* target, TMessage message);
} // namespace vcl::detail

namespace vcl {
// Form descriptions: a named control owned by `owner` inside `parent`, at its bounds.
template <class T>
T* create(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top,
          int width, int height)
{
    T* const control = new T(owner); // owned by `owner`, destroyed with it
    control->Name = name;
    control->SetBounds(left, top, width, height);
    control->Parent = parent;
    return control;
}
} // namespace vcl
