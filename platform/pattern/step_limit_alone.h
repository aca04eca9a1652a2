#pragma once
// A pattern matched by PCRE2 with the library's step limit and nothing else: no callout, no
// clock. The peer against which bench/scan.cpp measures what the library's bounds cost.

#include <cstdint>
#include <memory>
#include <string_view>

namespace pattern {

class step_limit_alone {
public:
    // Compiled with the options of a regular expression of the library, JIT-compiled.
    explicit step_limit_alone(std::u16string_view text);
    ~step_limit_alone();
    step_limit_alone(const step_limit_alone&) = delete;
    step_limit_alone& operator=(const step_limit_alone&) = delete;

    // PCRE2's answer: 1 for a match, a negative error (no match, the limit) otherwise.
    int match(std::u16string_view subject);

private:
    struct parts;
    std::unique_ptr<parts> parts_;
};

} // namespace pattern
