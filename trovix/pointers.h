#pragma once
// A vector of owned pointers: the child list of a JSON node.

#include <cstddef>
#include <vector>

#include "trovix/not_copyable.h"

namespace trovix {

template <typename T> struct pointers_default_deleter {
    void operator()(T* object) const noexcept { delete object; }
};

template <typename T, typename Deleter> class pointers : public not_copyable {
public:
    using vector_type = std::vector<T*>;
    using iterator = typename vector_type::iterator;
    using const_iterator = typename vector_type::const_iterator;

    pointers() = default;
    ~pointers()
    {
        for (T* object : items)
            if (object != nullptr)
                Deleter()(object);
    }

    // The first element, in list order, that the predicate accepts; null when none does.
    template <typename Predicate> T* find(Predicate predicate) const
    {
        for (T* object : items)
            if (predicate(static_cast<const T*>(object)))
                return object;
        return nullptr;
    }

    std::size_t size() const noexcept { return items.size(); }
    bool empty() const noexcept { return items.empty(); }
    T* operator[](std::size_t index) const noexcept { return items[index]; }
    iterator begin() noexcept { return items.begin(); }
    iterator end() noexcept { return items.end(); }
    const_iterator begin() const noexcept { return items.begin(); }
    const_iterator end() const noexcept { return items.end(); }

    // Users reach the vector itself to append and erase.
    vector_type items;
};

} // namespace trovix
