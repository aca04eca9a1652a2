/*
 * Mirrors a tree of menu items onto Qt actions and menus. Each item owns a QAction and, once
 * built, a QMenu whose menuAction stands for it when it has children. sync copies the item's state
 * onto whichever action shows it, with signals blocked. A change to the structure climbs from the
 * changed item to the root, rebuilding each submenu in child order. The root's menu then calls
 * structure_changed so a form can refill its bar.
 */
#include "vcl/menus.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include "vcl/controls.h"
#include "vcl/detail.h"

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(std::make_unique<QAction>())
{
    QObject::connect(action_.get(), &QAction::triggered, action_.get(), [this] {
        sync(); // Qt toggles checkable actions itself; the item's own state decides
        vcl::detail::guarded(this, [this] { Click(); });
    });
}

TMenuItem::~TMenuItem()
{
    MarkDestroying();
    // Children are detached, not deleted, so their own destructors do not call back into this
    // item.
    for (TMenuItem* child : items_)
        child->parent_ = nullptr;
    items_.clear();
    if (parent_ != nullptr)
        parent_->Remove(this);
}

QAction* TMenuItem::qaction() const
{
    // An item whose children exist but whose submenu is not yet built still shows as its own
    // action.
    return items_.empty() || submenu_ == nullptr ? action_.get() : submenu_->menuAction();
}

QMenu* TMenuItem::qmenu()
{
    if (!submenu_) {
        submenu_ = std::make_unique<QMenu>();
        rebuild();
    }
    return submenu_.get();
}

void TMenuItem::SetCaption(UnicodeString caption)
{
    const bool was_line = IsLine();
    caption_ = std::move(caption);
    sync();
    // Turning into or out of a separator changes how the parent shows the item, so the tree is
    // rebuilt.
    if (was_line != IsLine())
        structure_changed();
}

void TMenuItem::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    // Only checking clears siblings; unchecking a radio item leaves its group with none checked.
    if (checked && radio_item_ && parent_ != nullptr) {
        for (TMenuItem* sibling : parent_->items_) {
            if (sibling != this && sibling->radio_item_ && sibling->group_index_ == group_index_ &&
                sibling->checked_) {
                sibling->checked_ = false;
                sibling->sync();
            }
        }
    }
    sync();
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    sync();
}

void TMenuItem::SetVisible(bool visible)
{
    visible_ = visible;
    sync();
}

void TMenuItem::SetAutoCheck(bool value)
{
    auto_check_ = value;
    sync();
}

void TMenuItem::SetRadioItem(bool value)
{
    radio_item_ = value;
    sync();
}

void TMenuItem::SetGroupIndex(int value)
{
    group_index_ = value;
    sync();
}

void TMenuItem::Add(TMenuItem* item)
{
    if (item == nullptr || item == this)
        return;
    // An item in another parent moves here. Adding it to the same parent again moves it to the
    // end.
    if (item->parent_ != nullptr)
        item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
    item->sync();
    structure_changed();
}

void TMenuItem::Remove(TMenuItem* item)
{
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (!IsDestroying())
        structure_changed();
}

void TMenuItem::Click()
{
    if (auto_check_)
        SetChecked(radio_item_ ? true : !checked_);
    if (OnClick)
        OnClick(this);
}

void TMenuItem::sync()
{
    QAction* const action = qaction();
    // Blocks the action's signals, so the setters below emit nothing back into the item.
    const QSignalBlocker blocker(action);
    action->setSeparator(IsLine());
    // A separator's caption is only its marker; the style would draw it beside the line.
    action->setText(IsLine() ? QString() : vcl::detail::to_qstring(caption_));
    action->setEnabled(enabled_);
    action->setVisible(visible_);
    // An item checked by code shows its check even without AutoCheck or RadioItem.
    action->setCheckable(auto_check_ || radio_item_ || checked_);
    action->setChecked(checked_);
    // Radio items show as radio buttons only inside an exclusive group.
    if (radio_item_ && parent_ != nullptr && action == action_.get()) {
        // Only an item's own action joins a group, never a submenu action. It reuses the group of
        // a sibling radio item with the same GroupIndex, or else creates one. ExclusiveOptional
        // makes Qt uncheck the others but allows none to be checked.
        QActionGroup* group = nullptr;
        for (const TMenuItem* sibling : parent_->items_) {
            if (sibling != this && sibling->radio_item_ && sibling->group_index_ == group_index_ &&
                sibling->action_->actionGroup() != nullptr) {
                group = sibling->action_->actionGroup();
                break;
            }
        }
        if (group == nullptr)
            group = new QActionGroup(action); // owned by the first action of the group
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        if (action->actionGroup() != group)
            action->setActionGroup(group);
    } else if (action->actionGroup() != nullptr && !radio_item_) {
        // An item that is no longer a radio item leaves its group.
        action->setActionGroup(nullptr);
    }
}

void TMenuItem::rebuild()
{
    if (submenu_) {
        // Re-adds each child's current action, which may have switched to its submenu's action.
        submenu_->clear();
        for (TMenuItem* child : items_)
            submenu_->addAction(child->qaction());
    }
    sync();
}

void TMenuItem::structure_changed()
{
    for (TMenuItem* item = this; item != nullptr; item = item->parent_) {
        if (item->IsDestroying())
            return;
        // Each ancestor with children gets its submenu first, so its own parent then adds that
        // submenu's action.
        if (!item->items_.empty())
            item->qmenu();
        item->rebuild();
        if (item->parent_ == nullptr && item->menu_ != nullptr && item->menu_->structure_changed)
            item->menu_->structure_changed();
    }
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr))
{
    items_->menu_ = this;
    // The root's QMenu exists from the start, so a popup has a menu even with no items.
    items_->qmenu();
}

void TMainMenu::fill(QMenuBar* bar) const
{
    bar->clear();
    const TMenuItem* const root = GetItems();
    for (int i = 0; i < root->GetCount(); ++i)
        bar->addAction(root->GetItem(i)->qaction());
}

QMenu* TPopupMenu::qmenu() const
{
    return GetItems()->qmenu();
}

void TPopupMenu::Popup(int x, int y)
{
    // QMenu::popup takes global coordinates, so x and y are screen positions.
    qmenu()->popup(QPoint(x, y));
}
