#pragma once
// Splits an encoded string into the non-empty runs between separator characters.

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "trovix/not_copyable.h"
#include "trovix/ustring.h"

namespace trovix {

// Binds the tokenizer to one encoded string type; tokens are of that type.
template <unsigned Id, typename Traits, typename Alloc> struct tokenizer_ustring_traits {
    using char_type = typename Traits::char_type;
    using string_type = basic_ustring<Id, Traits, Alloc>;
};

// A set of single code units at which a string is split.
template <typename UTraits> class basic_separator {
public:
    using traits_type = UTraits;
    using char_type = typename UTraits::char_type;

    // Longest prefix taken from a zero-terminated separator string.
    static constexpr std::size_t max_characters = 512;

    basic_separator() = default;
    // A null pointer gives the empty set.
    explicit basic_separator(const char_type* text)
    {
        if (text == nullptr)
            return;
        for (std::size_t i = 0; i < max_characters && text[i] != char_type(); ++i)
            characters_.push_back(text[i]);
    }
    explicit basic_separator(const std::vector<char_type>& characters) : characters_(characters) {}

    bool contains(char_type unit) const
    {
        for (const char_type c : characters_)
            if (c == unit)
                return true;
        return false;
    }
    const std::vector<char_type>& characters() const { return characters_; }

private:
    std::vector<char_type> characters_;
};

using u8separator =
    basic_separator<tokenizer_ustring_traits<0, std::char_traits<char>, std::allocator<char>>>;
using wseparator = basic_separator<
    tokenizer_ustring_traits<1, std::char_traits<char16_t>, std::allocator<char16_t>>>;

// Names the five iterator types, nothing else.
template <typename Value, typename Category, typename Pointer, typename Reference,
          typename Difference>
struct iterator {
    using value_type = Value;
    using iterator_category = Category;
    using pointer = Pointer;
    using reference = Reference;
    using difference_type = Difference;
};

// Walks the tokens of a string that the caller keeps alive.
template <typename Separator>
class basic_tokenizer_iterator : public iterator<typename Separator::traits_type::string_type,
                                                 std::input_iterator_tag, void, void, int> {
public:
    using string_type = typename Separator::traits_type::string_type;
    using position = typename string_type::const_iterator;

    basic_tokenizer_iterator() = default;
    basic_tokenizer_iterator(Separator separator, position first, position last)
        : separator_(std::move(separator)), token_begin_(first), token_end_(first), end_(last)
    {
        advance();
    }

    string_type operator*() const { return string_type(token_begin_, token_end_); }

    basic_tokenizer_iterator& operator++()
    {
        advance();
        return *this;
    }
    basic_tokenizer_iterator operator++(int)
    {
        basic_tokenizer_iterator previous = *this;
        advance();
        return previous;
    }

    // The current token as a range, without copying it.
    position token_begin() const { return token_begin_; }
    position token_end() const { return token_end_; }

    friend bool operator==(const basic_tokenizer_iterator& a, const basic_tokenizer_iterator& b)
    {
        return a.token_begin_ == b.token_begin_;
    }

private:
    void advance()
    {
        if (token_begin_ == end_)
            return;
        while (token_end_ != end_ && separator_.contains(*token_end_))
            ++token_end_;
        token_begin_ = token_end_;
        if (token_begin_ == end_)
            return;
        while (token_end_ != end_ && !separator_.contains(*token_end_))
            ++token_end_;
    }

    Separator separator_;
    position token_begin_{};
    position token_end_{};
    position end_{};
};

// Owns a copy of the text and of the separator set; its iterators point into that copy.
template <typename Separator> class basic_tokenizer : not_copyable {
public:
    using string_type = typename Separator::traits_type::string_type;
    using iterator_type = basic_tokenizer_iterator<Separator>;

    basic_tokenizer(const string_type& text, const Separator& separator)
        : separator_(separator), text_(text)
    {
    }

    iterator_type begin() const { return iterator_type(separator_, text_.begin(), text_.end()); }
    iterator_type end() const { return iterator_type(separator_, text_.end(), text_.end()); }

private:
    Separator separator_;
    string_type text_;
};

} // namespace trovix
