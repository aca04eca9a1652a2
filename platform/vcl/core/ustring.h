#pragma once
// The form library's string of 16-bit units. Qt-free: the utility library hands text to
// the user interface through it.

#include <cstddef>
#include <string>
#include <string_view>

namespace System {

class UnicodeString {
public:
    UnicodeString() = default;
    // Copies exactly `count` units; a null pointer or a count of 0 gives the empty string.
    UnicodeString(const char16_t* units, int count)
    {
        if (units != nullptr && count > 0)
            text_.assign(units, static_cast<std::size_t>(count));
    }
    UnicodeString(const char16_t* units)
    {
        if (units != nullptr)
            text_ = units;
    }
    explicit UnicodeString(std::u16string text) : text_(std::move(text)) {}
    // UTF-8 source text.
    UnicodeString(const char* utf8);

    int Length() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    // Zero-terminated units; never null.
    const char16_t* c_str() const { return text_.c_str(); }
    // Units, 1-based like the form library's string.
    char16_t operator[](int index) const { return text_.at(static_cast<std::size_t>(index - 1)); }

    const std::u16string& str() const { return text_; }
    std::u16string_view view() const { return text_; }
    std::string utf8() const;

    UnicodeString& operator+=(const UnicodeString& other)
    {
        text_ += other.text_;
        return *this;
    }
    friend UnicodeString operator+(UnicodeString left, const UnicodeString& right)
    {
        left += right;
        return left;
    }
    friend bool operator==(const UnicodeString& a, const UnicodeString& b) = default;

private:
    std::u16string text_;
};

} // namespace System

using System::UnicodeString;
