#pragma once
// Properties in the form library's style: `control->Width = 10; int w = control->Width;`
// Reads and writes go through the owner's getter and setter, so a write can fire events and
// re-align at once.

namespace vcl {

template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(T)> class property {
public:
    explicit property(Owner* owner) : owner_(owner) {}
    property(const property&) = delete;

    operator T() const { return (owner_->*Get)(); }
    T get() const { return (owner_->*Get)(); }
    // For properties that hold objects: `form->Menu->Items`.
    T operator->() const { return get(); }

    property& operator=(T value)
    {
        (owner_->*Set)(static_cast<T&&>(value));
        return *this;
    }
    property& operator=(const property& other) { return *this = other.get(); }
    property& operator+=(const T& value) { return *this = get() + value; }
    property& operator-=(const T& value) { return *this = get() - value; }

private:
    Owner* owner_;
};

template <class Owner, class T, T (Owner::*Get)() const> class readonly_property {
public:
    explicit readonly_property(const Owner* owner) : owner_(owner) {}
    readonly_property(const readonly_property&) = delete;
    readonly_property& operator=(const readonly_property&) = delete;

    operator T() const { return (owner_->*Get)(); }
    T get() const { return (owner_->*Get)(); }
    T operator->() const { return get(); }

private:
    const Owner* owner_;
};

// An indexed read-only property: `bitmap->ScanLine[y]`, `bar->Panels->Items[1]`.
template <class Owner, class T, T (Owner::*Get)(int) const> class indexed_property {
public:
    explicit indexed_property(const Owner* owner) : owner_(owner) {}
    indexed_property(const indexed_property&) = delete;
    indexed_property& operator=(const indexed_property&) = delete;

    T operator[](int index) const { return (owner_->*Get)(index); }

private:
    const Owner* owner_;
};

// Stores a new value; false when it equals the old one (setters then do nothing more).
template <class T> bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace vcl
