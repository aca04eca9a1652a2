#pragma once
// Memo, edit, button, check box, label and scroll bar.

#include <string_view>

#include "vcl/controls.h"

class TPopupMenu;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = Set<TBevelEdge, beLeft, beBottom>;

// A windowed control with the bevel properties of the original (drawn by panels).
class TBevelledControl : public TWinControl {
public:
    TBevelCut GetBevelInner() const { return bevel_inner_; }
    void SetBevelInner(TBevelCut value);
    TBevelCut GetBevelOuter() const { return bevel_outer_; }
    void SetBevelOuter(TBevelCut value);
    TBevelKind GetBevelKind() const { return bevel_kind_; }
    void SetBevelKind(TBevelKind value);
    TBevelEdges GetBevelEdges() const { return bevel_edges_; }
    void SetBevelEdges(TBevelEdges value);

    vcl::property<TBevelledControl, TBevelCut, &TBevelledControl::GetBevelInner,
                  &TBevelledControl::SetBevelInner>
        BevelInner{this};
    vcl::property<TBevelledControl, TBevelCut, &TBevelledControl::GetBevelOuter,
                  &TBevelledControl::SetBevelOuter>
        BevelOuter{this};
    vcl::property<TBevelledControl, TBevelKind, &TBevelledControl::GetBevelKind,
                  &TBevelledControl::SetBevelKind>
        BevelKind{this};
    vcl::property<TBevelledControl, TBevelEdges, &TBevelledControl::GetBevelEdges,
                  &TBevelledControl::SetBevelEdges>
        BevelEdges{this};

protected:
    TBevelledControl(TComponent* owner, QWidget* widget, TBevelCut outer);
    virtual void bevels_changed();

private:
    TBevelCut bevel_inner_ = bvNone;
    TBevelCut bevel_outer_;
    TBevelKind bevel_kind_ = bkNone;
    TBevelEdges bevel_edges_{beLeft, beTop, beRight, beBottom};
};

// One change of a memo's text, counted in the characters of Text with every line break as
// CR LF (two characters), as Text gives it once the user has edited it.
struct TMemoChange {
    // Where the change begins, in the text before and after it alike.
    int Start = 0;
    // How many characters of the text before it the change took away.
    int RemovedLength = 0;
    // What stands at Start now.
    UnicodeString Inserted;
    // The memo's own undo position after the change: 0 with nothing to undo; a new edit after
    // an undo takes the place of the steps it could have redone.
    int UndoStep = 0;
    // The memo's own undo or redo made the change (keys or its context menu).
    bool UndoRedo = false;
};

// Multi-line text. Text gives line breaks as CRLF and takes CRLF, LF or CR; otherwise it
// returns exactly what was set.
class TMemo : public TBevelledControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    UnicodeString GetText() const;
    void SetText(UnicodeString text);
    TBorderStyle GetBorderStyle() const { return border_style_; }
    void SetBorderStyle(TBorderStyle style);
    TScrollStyle GetScrollBars() const { return scroll_bars_; }
    void SetScrollBars(TScrollStyle style);
    bool GetReadOnly() const;
    void SetReadOnly(bool value);
    bool GetWordWrap() const { return word_wrap_; }
    void SetWordWrap(bool value);

    vcl::property<TMemo, UnicodeString, &TMemo::GetText, &TMemo::SetText> Text{this};
    vcl::property<TMemo, TBorderStyle, &TMemo::GetBorderStyle, &TMemo::SetBorderStyle> BorderStyle{
        this};
    vcl::property<TMemo, TScrollStyle, &TMemo::GetScrollBars, &TMemo::SetScrollBars> ScrollBars{
        this};
    vcl::property<TMemo, bool, &TMemo::GetReadOnly, &TMemo::SetReadOnly> ReadOnly{this};
    vcl::property<TMemo, bool, &TMemo::GetWordWrap, &TMemo::SetWordWrap> WordWrap{this};

    // Whether the user changed the text since it was last set anew by code.
    bool GetModified() const;
    void SetModified(bool value);
    vcl::property<TMemo, bool, &TMemo::GetModified, &TMemo::SetModified> Modified{this};

    // The selection counted in the characters of Text (a line break is two, CR LF). Setting
    // SelStart puts the caret there with nothing selected; SelLength then selects that many
    // from SelStart on, with the caret at its end. Positions past the end mean the end.
    int GetSelStart() const;
    void SetSelStart(int value);
    int GetSelLength() const;
    void SetSelLength(int value);
    vcl::property<TMemo, int, &TMemo::GetSelStart, &TMemo::SetSelStart> SelStart{this};
    vcl::property<TMemo, int, &TMemo::GetSelLength, &TMemo::SetSelLength> SelLength{this};

    // Runs on every change of the text, by the user or by code; not when it stays the same.
    // A text set by code is one change from 0 that replaces everything.
    TNotifyEvent OnChange;
    // The change that the running OnChange reports; the last one after it.
    const TMemoChange& GetLastChange() const;
    // The text as the memo shows it, every line break as CR LF, without a copy: what Text
    // gives once the user has edited it.
    std::u16string_view GetLines() const;
    // Forgets what the memo's own undo could take back or redo.
    void ClearUndo();

protected:
    void apply_color() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TBorderStyle border_style_ = bsSingle;
    TScrollStyle scroll_bars_ = ssNone;
    bool word_wrap_ = true;
};

class TEdit : public TBevelledControl {
public:
    explicit TEdit(TComponent* owner);

    UnicodeString GetText() const { return text_; }
    void SetText(UnicodeString text);
    vcl::property<TEdit, UnicodeString, &TEdit::GetText, &TEdit::SetText> Text{this};

    TNotifyEvent OnChange;

protected:
    void apply_color() override;

private:
    UnicodeString text_;
};

enum TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    UnicodeString GetCaption() const { return caption_; }
    void SetCaption(UnicodeString caption);
    TButtonStyle GetStyle() const { return style_; }
    void SetStyle(TButtonStyle style);
    TPopupMenu* GetDropDownMenu() const { return drop_down_; }
    void SetDropDownMenu(TPopupMenu* menu);

    vcl::property<TButton, UnicodeString, &TButton::GetCaption, &TButton::SetCaption> Caption{this};
    vcl::property<TButton, TButtonStyle, &TButton::GetStyle, &TButton::SetStyle> Style{this};
    vcl::property<TButton, TPopupMenu*, &TButton::GetDropDownMenu, &TButton::SetDropDownMenu>
        DropDownMenu{this};

private:
    void apply_menu();

    UnicodeString caption_;
    TButtonStyle style_ = bsPushButton;
    TPopupMenu* drop_down_ = nullptr;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    UnicodeString GetCaption() const { return caption_; }
    void SetCaption(UnicodeString caption);
    bool GetChecked() const { return checked_; }
    // Runs OnClick whenever the state changes, also from code and while disabled.
    void SetChecked(bool checked);

    vcl::property<TCheckBox, UnicodeString, &TCheckBox::GetCaption, &TCheckBox::SetCaption> Caption{
        this};
    vcl::property<TCheckBox, bool, &TCheckBox::GetChecked, &TCheckBox::SetChecked> Checked{this};

private:
    UnicodeString caption_;
    bool checked_ = false;
};

// Plain text only; `&` is shown as it is.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);

    UnicodeString GetCaption() const { return caption_; }
    void SetCaption(UnicodeString caption);
    bool GetAutoSize() const { return auto_size_; }
    void SetAutoSize(bool value);

    vcl::property<TLabel, UnicodeString, &TLabel::GetCaption, &TLabel::SetCaption> Caption{this};
    vcl::property<TLabel, bool, &TLabel::GetAutoSize, &TLabel::SetAutoSize> AutoSize{this};

protected:
    void apply_font() override;

private:
    void adjust_size();

    UnicodeString caption_;
    bool auto_size_ = true;
};

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
using TScrollEvent = std::function<void(TObject* sender, TScrollCode code, int& position)>;

// Position stays inside [Min, Max]. OnChange follows every change of Position; OnScroll runs
// only for the user's actions, which end with one scEndScroll.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);

    TScrollBarKind GetKind() const { return kind_; }
    void SetKind(TScrollBarKind kind);
    int GetMin() const { return min_; }
    void SetMin(int value) { SetParams(position_, value, max_); }
    int GetMax() const { return max_; }
    void SetMax(int value) { SetParams(position_, min_, value); }
    int GetPosition() const { return position_; }
    void SetPosition(int value) { SetParams(value, min_, max_); }
    int GetPageSize() const { return page_size_; }
    void SetPageSize(int value);
    int GetSmallChange() const { return small_change_; }
    void SetSmallChange(int value);
    int GetLargeChange() const { return large_change_; }
    void SetLargeChange(int value);
    // Raises when max < min.
    void SetParams(int position, int min, int max);

    vcl::property<TScrollBar, TScrollBarKind, &TScrollBar::GetKind, &TScrollBar::SetKind> Kind{
        this};
    vcl::property<TScrollBar, int, &TScrollBar::GetMin, &TScrollBar::SetMin> Min{this};
    vcl::property<TScrollBar, int, &TScrollBar::GetMax, &TScrollBar::SetMax> Max{this};
    vcl::property<TScrollBar, int, &TScrollBar::GetPosition, &TScrollBar::SetPosition> Position{
        this};
    vcl::property<TScrollBar, int, &TScrollBar::GetPageSize, &TScrollBar::SetPageSize> PageSize{
        this};
    vcl::property<TScrollBar, int, &TScrollBar::GetSmallChange, &TScrollBar::SetSmallChange>
        SmallChange{this};
    vcl::property<TScrollBar, int, &TScrollBar::GetLargeChange, &TScrollBar::SetLargeChange>
        LargeChange{this};

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

    // One user action: OnScroll may change the new position, which then becomes Position.
    // The layer calls it for the bar's own actions; tests call it to act as the user.
    void Scroll(TScrollCode code, int position);

private:
    void apply_range();

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int page_size_ = 0;
    int small_change_ = 1;
    int large_change_ = 1;
};
