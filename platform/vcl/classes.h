#pragma once
// Components: ownership by an owner component, names, and the event types.

#include <functional>
#include <utility>
#include <vector>

#include "vcl/property.h"
#include "vcl/sysutils.h"

using TNotifyEvent = std::function<void(TObject* sender)>;

namespace vcl {
// Binds a member function as an event handler: `btn->OnClick = vcl::method(this, &T::Click)`.
template <class C, class... A> auto method(C* object, void (C::*handler)(A...))
{
    return [object, handler](A... args) { (object->*handler)(std::forward<A>(args)...); };
}
} // namespace vcl

class TComponent : public TObject {
public:
    // The owner (may be null) destroys this component when it is destroyed itself.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return owner_; }
    UnicodeString GetName() const { return name_; }
    void SetName(UnicodeString name) { name_ = std::move(name); }
    int GetComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* GetComponent(int index) const
    {
        return components_.at(static_cast<std::size_t>(index));
    }

    vcl::readonly_property<TComponent, TComponent*, &TComponent::GetOwner> Owner{this};
    vcl::property<TComponent, UnicodeString, &TComponent::GetName, &TComponent::SetName> Name{this};
    vcl::readonly_property<TComponent, int, &TComponent::GetComponentCount> ComponentCount{this};
    vcl::indexed_property<TComponent, TComponent*, &TComponent::GetComponent> Components{this};

    TComponent* FindComponent(const UnicodeString& name) const;
    // Destroys the owned components, the last one first.
    void DestroyComponents();
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // While a form description is applied, setters store what must wait for the whole
    // description (tab order); Loaded then runs for every owned component.
    bool IsLoading() const { return loading_; }
    // While this component's description or its owner's is applied.
    bool InDescription() const { return loading_ || (owner_ != nullptr && owner_->loading_); }
    bool IsDestroying() const { return destroying_; }
    void BeginLoading();
    void EndLoading();

protected:
    virtual void Loaded() {}
    void MarkDestroying() { destroying_ = true; }

private:
    TComponent* owner_ = nullptr;
    UnicodeString name_;
    std::vector<TComponent*> components_;
    bool loading_ = false;
    bool destroying_ = false;
};

namespace vcl {
// Form descriptions: a named component owned by `owner`.
template <class T> T* create(TComponent* owner, const char16_t* name)
{
    T* const component = new T(owner); // owned by `owner`, destroyed with it
    component->Name = name;
    return component;
}
} // namespace vcl
