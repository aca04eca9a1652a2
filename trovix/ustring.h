#pragma once
// Strings that know their text encoding: 0 UTF-8, 1 UTF-16 in host order (little-endian),
// 2 UTF-16 with each unit's bytes exchanged, so its memory reads as big-endian UTF-16.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace trovix {

template <unsigned Id, typename Traits, typename Alloc>
class basic_ustring : public std::basic_string<typename Traits::char_type, Traits, Alloc> {
    using base = std::basic_string<typename Traits::char_type, Traits, Alloc>;

public:
    static constexpr unsigned encoding_id = Id;
    using typename base::const_reference;
    using typename base::reference;
    using typename base::value_type;

    using base::base;
    basic_ustring() = default;
    basic_ustring(const base& text) : base(text) {}
    basic_ustring(base&& text) noexcept : base(std::move(text)) {}

    // First and last unit; an empty string is refused instead of being undefined.
    reference front() { return base::operator[](checked_index(false)); }
    const_reference front() const { return base::operator[](checked_index(false)); }
    reference back() { return base::operator[](checked_index(true)); }
    const_reference back() const { return base::operator[](checked_index(true)); }

private:
    typename base::size_type checked_index(bool last) const
    {
        if (base::empty())
            throw std::runtime_error("basic_ustring is empty");
        return last ? base::size() - 1 : 0;
    }
};

using u8string = basic_ustring<0, std::char_traits<char>, std::allocator<char>>;
using u16string = basic_ustring<1, std::char_traits<char16_t>, std::allocator<char16_t>>;

namespace _intern {
using u16be_string = basic_ustring<2, std::char_traits<char16_t>, std::allocator<char16_t>>;
}

// Sums of encoded strings stay encoded strings of the same id.
template <unsigned Id, typename Traits, typename Alloc>
basic_ustring<Id, Traits, Alloc> operator+(const basic_ustring<Id, Traits, Alloc>& left,
                                           const basic_ustring<Id, Traits, Alloc>& right)
{
    basic_ustring<Id, Traits, Alloc> result(left);
    result.append(right);
    return result;
}

template <unsigned Id, typename Traits, typename Alloc>
basic_ustring<Id, Traits, Alloc> operator+(typename Traits::char_type unit,
                                           const basic_ustring<Id, Traits, Alloc>& right)
{
    basic_ustring<Id, Traits, Alloc> result(1, unit);
    result.append(right);
    return result;
}

u16string concat_utf16(const u16string& left, const u16string& right);
u8string concat_utf8(const u8string& left, const u8string& right);
u16string prepend_char(char16_t unit, const u16string& text);

} // namespace trovix
