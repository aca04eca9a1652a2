#pragma once
// Forms and the application object.

#include <memory>
#include <new>

#include "vcl/extctrls.h"
#include "vcl/menus.h"

class QTranslator;
class QWidget;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon, biSystemMenu, biHelp>;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

using TCloseQueryEvent = std::function<void(TObject* sender, bool& can_close)>;

namespace vcl::detail {
class FormWindow;
}

// A top-level window: Left/Top/Width/Height are the outer bounds (the frame counts 0),
// ClientWidth/ClientHeight the area below the menu bar. Constraints are outer sizes of the
// original, whose sizeable frame adds 16 x 39; that frame is taken off, and the rest limits
// every later change, by code or by the user, and reaches the window manager before the
// window shows. A shown window moves only when code changes Left or Top.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    int GetClientHeight() const override;
    void SetVisible(bool visible) override;
    void SetParent(TWinControl* parent) override;

    UnicodeString GetCaption() const { return caption_; }
    void SetCaption(UnicodeString caption);
    TBorderIcons GetBorderIcons() const { return border_icons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormBorderStyle GetBorderStyle() const { return border_style_; }
    void SetBorderStyle(TFormBorderStyle style);
    TPosition GetPosition() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    vcl::property<TForm, UnicodeString, &TForm::GetCaption, &TForm::SetCaption> Caption{this};
    vcl::property<TForm, TBorderIcons, &TForm::GetBorderIcons, &TForm::SetBorderIcons> BorderIcons{
        this};
    vcl::property<TForm, TFormBorderStyle, &TForm::GetBorderStyle, &TForm::SetBorderStyle>
        BorderStyle{this};
    vcl::property<TForm, TPosition, &TForm::GetPosition, &TForm::SetPosition> Position{this};
    vcl::property<TForm, TMainMenu*, &TForm::GetMenu, &TForm::SetMenu> Menu{this};

    // The control of this window that has the keyboard focus, also while another window is
    // active (null when none has it); setting it gives that control the focus.
    TWinControl* GetActiveControl() const;
    void SetActiveControl(TWinControl* control);
    vcl::property<TForm, TWinControl*, &TForm::GetActiveControl, &TForm::SetActiveControl>
        ActiveControl{this};

    TCloseQueryEvent OnCloseQuery;

    // Asks OnCloseQuery; when the close goes ahead the form hides, and closing the main form
    // ends TApplication::Run.
    void Close();
    bool CloseQuery();

    QWidget* client_widget() const override;
    // The height of the menu bar (0 without a menu).
    int menu_height() const { return menu_height_; }

    // From the window (the layer's Qt side).
    void window_close_requested();
    void window_geometry_changed(bool by_user);
    void window_wheel(int delta, unsigned keys, TPoint screen);
    void window_move_size_ended();

protected:
    void apply_bounds() override;
    void apply_color() override;
    void apply_font() override;
    void constraints_changed() override;
    int constraints_frame_width() const override;
    int constraints_frame_height() const override;

private:
    vcl::detail::FormWindow* window() const;
    void apply_window_flags();
    void layout_window();
    void update_minimum_size();

    UnicodeString caption_;
    TBorderIcons border_icons_{biSystemMenu, biMinimize, biMaximize};
    TFormBorderStyle border_style_ = bsSizeable;
    TPosition position_ = poDefaultPosOnly;
    TMainMenu* menu_ = nullptr;
    int menu_height_ = 0;
    // Our own move or resize of the window is under way: its events change nothing.
    bool applying_ = false;
    // The window system reports where the window is: take it, never push it back.
    bool reporting_ = false;
    // Where the window is, as last placed by code or reported by the window system.
    TPoint placed_{0, 0};
};

using TExceptionEvent = std::function<void(TObject* sender, Exception* e)>;

class TApplication : public TComponent {
public:
    // Needs a QApplication; sets the global Application.
    TApplication();
    ~TApplication() override;

    void Initialize();
    // Builds a form owned by the application; `reference` points at it before its
    // constructor runs and is null again when the constructor raises. The first form
    // becomes the main form.
    template <class T> void CreateForm(T*& reference)
    {
        void* const storage = ::operator new(sizeof(T));
        reference = static_cast<T*>(storage);
        try {
            ::new (storage) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        if (main_form_ == nullptr)
            main_form_ = reference;
    }
    // Shows the main form and runs the message loop until the main form closes.
    void Run();
    void Terminate();
    void ProcessMessages();
    // Shows an exception's message.
    void ShowException(Exception* e);
    // Inside a catch: gives the current exception to OnException, else shows it.
    void HandleException(TObject* sender);

    TForm* GetMainForm() const { return main_form_; }
    bool GetTerminated() const { return terminated_; }
    bool GetMainFormOnTaskBar() const { return main_form_on_task_bar_; }
    void SetMainFormOnTaskBar(bool value) { main_form_on_task_bar_ = value; }
    UnicodeString GetTitle() const;
    void SetTitle(UnicodeString title);

    vcl::readonly_property<TApplication, TForm*, &TApplication::GetMainForm> MainForm{this};
    vcl::readonly_property<TApplication, bool, &TApplication::GetTerminated> Terminated{this};
    vcl::property<TApplication, bool, &TApplication::GetMainFormOnTaskBar,
                  &TApplication::SetMainFormOnTaskBar>
        MainFormOnTaskBar{this};
    vcl::property<TApplication, UnicodeString, &TApplication::GetTitle, &TApplication::SetTitle>
        Title{this};

    TExceptionEvent OnException;

private:
    friend class TForm;
    void form_destroyed(TForm* form);

    TForm* main_form_ = nullptr;
    // Qt's German texts, installed while the application object lives (null without them).
    std::unique_ptr<QTranslator> german_qt_texts_;
    bool terminated_ = false;
    bool main_form_on_task_bar_ = false;
    UnicodeString title_;
};

extern TApplication* Application;
