/*
 * Keeps the tree of owners and owned components. Each owner's list records what it will delete and
 * in what order. A loading pass runs Loaded on every owned component before the owner's own.
 */
#include "vcl/classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner)
{
    if (owner != nullptr)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Set first, so code run while the owned components are destroyed can see it.
    destroying_ = true;
    DestroyComponents();
    if (owner_ != nullptr)
        owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const UnicodeString& name) const
{
    for (TComponent* component : components_)
        if (component->name_ == name)
            return component;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Cleared before the delete so the child's destructor does not call RemoveComponent on the
        // list being emptied.
        last->owner_ = nullptr;
        delete last; // owned: the component list is the owner's ownership record
    }
}

void TComponent::InsertComponent(TComponent* component)
{
    // A component has at most one owner: inserting it elsewhere first detaches it from the old
    // one.
    if (component->owner_ != nullptr)
        component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    const auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) {
        components_.erase(it);
        component->owner_ = nullptr;
    }
}

void TComponent::BeginLoading()
{
    loading_ = true;
}

void TComponent::EndLoading()
{
    for (TComponent* component : components_)
        component->Loaded();
    // The children's Loaded runs while this owner still loads, so their InDescription is true; the
    // owner's own Loaded runs after.
    loading_ = false;
    Loaded();
}
