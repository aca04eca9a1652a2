#include "compiled_pattern.h"

#include "class_ranges.h"

#include <algorithm>
#include <ctime>

namespace pattern {

namespace {

PCRE2_SPTR16 units(std::u16string_view text)
{
    // PCRE2 wants a pointer even for an empty text.
    static constexpr char16_t empty[] = u"";
    return reinterpret_cast<PCRE2_SPTR16>(text.empty() ? empty : text.data());
}

// Called before every pattern item; a negative answer ends the match with that error.
int stop_when_late(pcre2_callout_block_16*, void* deadline)
{
    return coarse_now() > *static_cast<const std::chrono::nanoseconds*>(deadline)
               ? PCRE2_ERROR_CALLOUT
               : 0;
}

} // namespace

std::chrono::nanoseconds coarse_now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::uint32_t match_limit_for(std::size_t subject_length, std::size_t pattern_length)
{
    constexpr std::size_t base = 2000;
    constexpr std::size_t ceiling = 100000;
    const std::size_t n = std::min<std::size_t>(subject_length, 2000);
    const std::size_t m = std::min<std::size_t>(pattern_length, ceiling);
    return static_cast<std::uint32_t>(std::min(base + m + n * n / 2, ceiling));
}

compiled_pattern::compiled_pattern(std::u16string_view text, std::uint32_t options)
    : pattern_length_(text.size())
{
    const std::size_t too_wide = class_ranges_over_budget(text);
    if (too_wide != std::u16string_view::npos) {
        error_ = PCRE2_ERROR_PATTERN_TOO_LARGE;
        error_offset_ = too_wide;
        return;
    }
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile_16(units(text), text.size(), options | PCRE2_AUTO_CALLOUT, &error_,
                                 &offset, nullptr));
    if (!code_) {
        error_offset_ = offset;
        return;
    }
    error_ = 0;
    // Without JIT support the interpreter runs the same pattern, only slower.
    const bool jit = pcre2_jit_compile_16(code_.get(), PCRE2_JIT_COMPLETE) == 0;
    match_data_.reset(pcre2_match_data_create_16(1, nullptr));
    match_context_.reset(pcre2_match_context_create_16(nullptr));
    if (!match_data_ || !match_context_) {
        code_.reset();
        error_ = PCRE2_ERROR_NOMEMORY;
        return;
    }
    if (jit) {
        jit_stack_.reset(pcre2_jit_stack_create_16(32 * 1024, jit_stack_max, nullptr));
        if (jit_stack_)
            pcre2_jit_stack_assign_16(match_context_.get(), nullptr, jit_stack_.get());
    }
    pcre2_set_depth_limit_16(match_context_.get(), depth_limit);
    pcre2_set_heap_limit_16(match_context_.get(), heap_limit_kib);
}

bool compiled_pattern::matches(std::u16string_view subject, std::chrono::nanoseconds deadline)
{
    if (!code_)
        return false;
    pcre2_set_match_limit_16(match_context_.get(),
                             match_limit_for(subject.size(), pattern_length_));
    // The context keeps the deadline's address only for this call; the next one sets it anew.
    pcre2_set_callout_16(match_context_.get(), &stop_when_late, &deadline);
    const int result = pcre2_match_16(code_.get(), units(subject), subject.size(), 0, 0,
                                      match_data_.get(), match_context_.get());
    return result >= 0;
}

compiled_pattern& pattern_cache::get(std::u16string_view text, std::uint32_t options)
{
    if (!pattern_ || options != options_ || text != text_) {
        pattern_.reset();
        text_.assign(text);
        options_ = options;
        pattern_.emplace(text_, options);
    }
    return *pattern_;
}

} // namespace pattern
