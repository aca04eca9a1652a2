#pragma once
// One PCRE2 (16-bit) pattern, compiled once and matched many times within fixed limits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace pattern {

// A match may take as many steps as its time allows (step_limit.h), and stops when its time
// budget (match_budget.h) is spent, read at the callouts before every start and before every
// item whose steps the limit does not bound (clock_points.h).
inline constexpr std::uint32_t depth_limit = 5000;
inline constexpr std::uint32_t heap_limit_kib = 8192;
// The JIT's own stack grows up to this size instead of stopping at the default 32 KiB.
inline constexpr std::size_t jit_stack_max = 1024 * 1024;

// The longest subject on which a pattern that takes few steps at each start needs no clock at
// all: a file name.
inline constexpr std::size_t few_steps_subject_limit = 255;

struct code_free {
    void operator()(pcre2_code_16* code) const noexcept { pcre2_code_free_16(code); }
};
using code_ptr = std::unique_ptr<pcre2_code_16, code_free>;

// What a match found: only a decided match counts as one.
enum class match_result { no_match, match, undecided };

class compiled_pattern {
public:
    // Compiles `text` with `options` and the callouts that bound its time; a failure is kept
    // in error() and error_offset(). Classes whose ranges would take long to compile are
    // refused first, as PCRE2_ERROR_PATTERN_TOO_LARGE.
    compiled_pattern(std::u16string_view text, std::uint32_t options);

    bool valid() const { return code_ != nullptr; }
    // PCRE2's error number of a failed compile (positive for syntax, negative for bad UTF).
    int error() const { return error_; }
    // Where the compile failed, in UTF-16 units from the start of the pattern.
    std::size_t error_offset() const { return error_offset_; }

    // Where the pattern reads the clock (clock_points.h): before every start of a match, and
    // before how many of its items; every_item_clocked() when PCRE2 could not take the
    // callouts where they belong and has one before every item instead.
    bool start_clocked(std::size_t subject_length) const
    {
        return start_clocked_ ||
               (!long_subject_source_.empty() && subject_length > few_steps_subject_limit);
    }
    std::size_t clocked_items() const { return clocked_items_; }
    bool every_item_clocked() const { return every_item_clocked_; }
    bool reads_clock() const { return start_clocked_ || clocked_items_ > 0; }

    // Whether the pattern matches `subject`: undecided when a limit or the time budget ended
    // the match first; no match for an invalid pattern. The budget counts from the match
    // itself, after any compile.
    match_result match(std::u16string_view subject);

private:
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

    code_ptr code_;
    // The same pattern with a callout before every start, for a subject longer than
    // few_steps_subject_limit; only for a pattern that needs none on shorter ones, compiled
    // when the first such subject comes.
    std::u16string long_subject_source_;
    std::uint32_t options_ = 0;
    code_ptr long_subject_code_;
    std::unique_ptr<pcre2_jit_stack_16, jit_stack_free> jit_stack_;
    std::unique_ptr<pcre2_match_data_16, match_data_free> match_data_;
    std::unique_ptr<pcre2_match_context_16, match_context_free> match_context_;
    bool start_clocked_ = false;
    std::size_t clocked_items_ = 0;
    bool every_item_clocked_ = false;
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
