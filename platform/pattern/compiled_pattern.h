#pragma once
// One PCRE2 (16-bit) pattern, compiled once and matched many times within fixed limits.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace pattern {

// The limits that stop a catastrophic pattern on a file name quickly. The match budget
// grows with the square of the subject's length and with the pattern's length, so a pattern
// that backtracks no worse than quadratically (".*a.*b") or tries each of many alternatives
// once still gets its answer, while an exponential one stops within microseconds on a name
// of usual length. Its ceiling keeps a blow-up on the longest subject to a few milliseconds.
std::uint32_t match_limit_for(std::size_t subject_length, std::size_t pattern_length);
// PCRE2 counts that budget afresh at every start position, and some work it does not count
// at all (a wide class or a lookahead scanning the rest of the subject at every start), so
// a match also stops at a deadline this long after the call began. Checked at automatic
// callouts, before every pattern item, it is overrun by at most one item's work.
inline constexpr std::chrono::milliseconds match_time_budget{50};

// The coarse monotonic clock: a few nanoseconds a read, which matters at every callout, and
// fine enough (a few milliseconds) for the time budget.
std::chrono::nanoseconds coarse_now();
inline constexpr std::uint32_t depth_limit = 5000;
inline constexpr std::uint32_t heap_limit_kib = 8192;
// The JIT's own stack grows up to this size instead of stopping at the default 32 KiB.
inline constexpr std::size_t jit_stack_max = 1024 * 1024;

class compiled_pattern {
public:
    // Compiles `text` with automatic callouts added to `options`; a failure is kept in
    // error() and error_offset(). Classes whose ranges would take long to compile are
    // refused first, as PCRE2_ERROR_PATTERN_TOO_LARGE.
    compiled_pattern(std::u16string_view text, std::uint32_t options);

    bool valid() const { return code_ != nullptr; }
    // PCRE2's error number of a failed compile (positive for syntax, negative for bad UTF).
    int error() const { return error_; }
    // Where the compile failed, in UTF-16 units from the start of the pattern.
    std::size_t error_offset() const { return error_offset_; }

    // True when the pattern matches `subject`; false for no match, a limit hit, the
    // `deadline` (of coarse_now()) passed or an invalid pattern.
    bool matches(std::u16string_view subject, std::chrono::nanoseconds deadline);

private:
    struct code_free {
        void operator()(pcre2_code_16* code) const noexcept { pcre2_code_free_16(code); }
    };
    struct match_data_free {
        void operator()(pcre2_match_data_16* data) const noexcept
        {
            pcre2_match_data_free_16(data);
        }
    };
    struct match_context_free {
        void operator()(pcre2_match_context_16* context) const noexcept
        {
            pcre2_match_context_free_16(context);
        }
    };

    struct jit_stack_free {
        void operator()(pcre2_jit_stack_16* stack) const noexcept
        {
            pcre2_jit_stack_free_16(stack);
        }
    };

    std::unique_ptr<pcre2_code_16, code_free> code_;
    std::unique_ptr<pcre2_jit_stack_16, jit_stack_free> jit_stack_;
    std::unique_ptr<pcre2_match_data_16, match_data_free> match_data_;
    std::unique_ptr<pcre2_match_context_16, match_context_free> match_context_;
    std::size_t pattern_length_ = 0;
    int error_ = 0;
    std::size_t error_offset_ = 0;
};

// The last pattern compiled for one kind of match, kept so that a scan of many names
// compiles it once. One cache per thread and kind.
class pattern_cache {
public:
    // The compiled form of `text` with `options`, compiling only when either changed.
    compiled_pattern& get(std::u16string_view text, std::uint32_t options);

private:
    std::u16string text_;
    std::uint32_t options_ = 0;
    std::optional<compiled_pattern> pattern_;
};

// The compile options of a regular expression: Unicode, with invalid UTF-16 in a name
// never matching instead of failing, and no \C that could split a surrogate pair.
inline constexpr std::uint32_t regex_options =
    PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;

} // namespace pattern
