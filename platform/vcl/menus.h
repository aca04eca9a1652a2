#pragma once
// Main menu, popup menu and menu items with check and radio items.

#include <memory>
#include <vector>

#include "vcl/classes.h"

class QAction;
class QMenu;
class QMenuBar;
class TMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // "-" makes a separator; '&' marks the mnemonic.
    UnicodeString GetCaption() const { return caption_; }
    void SetCaption(UnicodeString caption);
    bool GetChecked() const { return checked_; }
    // Fires nothing; a checked radio item unchecks the radio items of its group.
    void SetChecked(bool checked);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool visible);
    bool GetAutoCheck() const { return auto_check_; }
    void SetAutoCheck(bool value);
    bool GetRadioItem() const { return radio_item_; }
    void SetRadioItem(bool value);
    int GetGroupIndex() const { return group_index_; }
    void SetGroupIndex(int value);
    int GetCount() const { return static_cast<int>(items_.size()); }
    TMenuItem* GetItem(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    TMenuItem* GetParent() const { return parent_; }

    vcl::property<TMenuItem, UnicodeString, &TMenuItem::GetCaption, &TMenuItem::SetCaption> Caption{
        this};
    vcl::property<TMenuItem, bool, &TMenuItem::GetChecked, &TMenuItem::SetChecked> Checked{this};
    vcl::property<TMenuItem, bool, &TMenuItem::GetEnabled, &TMenuItem::SetEnabled> Enabled{this};
    vcl::property<TMenuItem, bool, &TMenuItem::GetVisible, &TMenuItem::SetVisible> Visible{this};
    vcl::property<TMenuItem, bool, &TMenuItem::GetAutoCheck, &TMenuItem::SetAutoCheck> AutoCheck{
        this};
    vcl::property<TMenuItem, bool, &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem> RadioItem{
        this};
    vcl::property<TMenuItem, int, &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex> GroupIndex{
        this};
    vcl::readonly_property<TMenuItem, int, &TMenuItem::GetCount> Count{this};
    vcl::indexed_property<TMenuItem, TMenuItem*, &TMenuItem::GetItem> Items{this};
    vcl::readonly_property<TMenuItem, TMenuItem*, &TMenuItem::GetParent> Parent{this};

    TNotifyEvent OnClick;

    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    bool IsLine() const { return caption_ == UnicodeString(u"-"); }
    // What a click by the user does: AutoCheck toggles (a radio item only turns on), then
    // OnClick runs.
    virtual void Click();

    // The Qt action that shows this item (a submenu's action once it has items).
    QAction* qaction() const;
    // The Qt menu of this item's children (created on demand).
    QMenu* qmenu();

private:
    friend class TMenu;
    void sync();
    void rebuild();
    void structure_changed();

    UnicodeString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool auto_check_ = false;
    bool radio_item_ = false;
    int group_index_ = 0;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on a menu's root item
    std::vector<TMenuItem*> items_;
    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> submenu_;
};

class TMenu : public TComponent {
public:
    TMenuItem* GetItems() const { return items_.get(); }
    vcl::readonly_property<TMenu, TMenuItem*, &TMenu::GetItems> Items{this};

    // Runs whenever the tree of items changed (the form rebuilds its menu bar).
    std::function<void()> structure_changed;

protected:
    explicit TMenu(TComponent* owner);

private:
    std::unique_ptr<TMenuItem> items_;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
    // Fills a menu bar with the top-level items.
    void fill(QMenuBar* bar) const;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
    void Popup(int x, int y);
    QMenu* qmenu() const;
};
