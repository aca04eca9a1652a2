#include "compiled_pattern.h"

#include "class_ranges.h"
#include "clock_points.h"
#include "match_budget.h"
#include "step_limit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pattern {

namespace {

PCRE2_SPTR16 units(std::u16string_view text)
{
    // PCRE2 wants a pointer even for an empty text.
    static constexpr char16_t empty[] = u"";
    return reinterpret_cast<PCRE2_SPTR16>(text.empty() ? empty : text.data());
}

// Called before every start of a match and every clocked item; a negative answer ends the
// match with that error.
int stop_when_spent(pcre2_callout_block_16*, void* budget)
{
    return static_cast<match_budget*>(budget)->spent() ? PCRE2_ERROR_CALLOUT : 0;
}

code_ptr compile(std::u16string_view text, std::uint32_t options, int& error, PCRE2_SIZE& offset)
{
    return code_ptr(pcre2_compile_16(units(text), text.size(), options, &error, &offset, nullptr));
}

// What the items of a pattern need, from the automatic callouts PCRE2 put before each one:
// where the clock must be read, and how many items and groups repeat a varying count.
struct item_scan {
    std::u16string_view text;
    std::vector<std::size_t> positions;
    std::size_t varying_items = 0;
    std::size_t repeated_groups = 0;
    std::size_t alternatives = 0;
};

int note_item(pcre2_callout_enumerate_block_16* block, void* data)
{
    auto& scan = *static_cast<item_scan*>(data);
    const std::size_t start = std::min(block->pattern_position, scan.text.size());
    const std::u16string_view item = scan.text.substr(start, block->next_item_length);
    if (needs_clock(item) && (scan.positions.empty() || scan.positions.back() < start))
        scan.positions.push_back(start);
    switch (repeat_of(item)) {
    case item_repeat::varying_item:
        ++scan.varying_items;
        break;
    case item_repeat::repeated_group:
        ++scan.repeated_groups;
        break;
    default:
        break;
    }
    scan.alternatives += item == u"|" ? 1 : 0;
    return 0;
}

// `text` compiled with callouts where the clock is read; null when PCRE2 refuses them.
// Class ranges this wide (all of Unicode) make a case-insensitive compile take milliseconds.
constexpr std::uint64_t slow_compile_width = 0x110000;
constexpr std::size_t npos_offset = std::u16string_view::npos;

code_ptr compile_clocked(std::u16string_view text, std::uint32_t options, bool at_start,
                         const std::vector<std::size_t>& positions)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    if (!at_start && positions.empty())
        return compile(text, options, error, offset);
    return compile(with_callouts(text, at_start, positions), options, error, offset);
}

// Without JIT support the interpreter runs the same pattern, only slower.
bool jit_compile(pcre2_code_16* code)
{
    return pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE) == 0;
}

} // namespace

compiled_pattern::compiled_pattern(std::u16string_view text, std::uint32_t options)
{
    const std::size_t too_wide = class_ranges_over_budget(text);
    if (too_wide != std::u16string_view::npos) {
        error_ = PCRE2_ERROR_PATTERN_TOO_LARGE;
        error_offset_ = too_wide;
        return;
    }
    // Compiled first with a callout before every item, which shows PCRE2's items and is the
    // form used when the pattern does not take callouts of its own at those items.
    PCRE2_SIZE offset = 0;
    code_ptr every_item = compile(text, options | PCRE2_AUTO_CALLOUT, error_, offset);
    if (!every_item) {
        error_offset_ = offset;
        return;
    }
    error_ = 0;
    item_scan scan{text, {}};
    pcre2_callout_enumerate_16(every_item.get(), &note_item, &scan);
    std::uint32_t compiled_options = 0;
    pcre2_pattern_info_16(every_item.get(), PCRE2_INFO_ALLOPTIONS, &compiled_options);
    // One start (anchored) is bounded by the step limit. So are the few steps that each start
    // of a pattern with at most one item repeated a varying count, at most one alternative
    // and no repeated group can take, all of them together on a name as long as a file name.
    const bool anchored = (compiled_options & PCRE2_ANCHORED) != 0;
    const bool few_steps_a_start = scan.positions.empty() && scan.repeated_groups == 0 &&
                                   scan.varying_items <= 1 && scan.alternatives <= 1;
    // Wide class ranges make every compile slow: such a pattern is compiled once and keeps
    // the callouts before every item.
    const bool slow_compile = class_ranges_over_budget(text, slow_compile_width) != npos_offset;
    if (!slow_compile) {
        start_clocked_ = !anchored && !few_steps_a_start;
        code_ = compile_clocked(text, options, start_clocked_, scan.positions);
        clocked_items_ = scan.positions.size();
        if (code_ && !anchored && few_steps_a_start) {
            // A subject longer than a file name takes a callout before every start; the form
            // that has it is compiled when the first such subject comes.
            long_subject_source_.assign(text);
            options_ = options;
        }
    }
    if (!code_) {
        // Not expected, but a form PCRE2 refuses is no reason to refuse the pattern.
        code_ = std::move(every_item);
        start_clocked_ = true;
        clocked_items_ = 0;
        every_item_clocked_ = true;
        long_subject_source_.clear();
    }
    const bool jit = jit_compile(code_.get());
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

match_result compiled_pattern::match(std::u16string_view subject)
{
    if (!code_)
        return match_result::no_match;
    const bool long_subject =
        !long_subject_source_.empty() && subject.size() > few_steps_subject_limit;
    if (long_subject && !long_subject_code_) {
        long_subject_code_ = compile_clocked(long_subject_source_, options_, true, {});
        if (!long_subject_code_) // not expected: then a callout before every item
            long_subject_code_ =
                compile_clocked(long_subject_source_, options_ | PCRE2_AUTO_CALLOUT, false, {});
        if (!long_subject_code_)
            return match_result::no_match;
        jit_compile(long_subject_code_.get());
    }
    pcre2_code_16* const code = long_subject ? long_subject_code_.get() : code_.get();
    pcre2_set_match_limit_16(match_context_.get(), step_limit_for(subject.size()));
    // The context keeps the budget's address only for this call; the next one sets it anew.
    // A pattern without callouts never reads it, so the clock is not read for it either.
    std::optional<match_budget> budget;
    if (long_subject || reads_clock()) {
        budget.emplace();
        pcre2_set_callout_16(match_context_.get(), &stop_when_spent, &*budget);
    } else {
        pcre2_set_callout_16(match_context_.get(), nullptr, nullptr);
    }
    const int result = pcre2_match_16(code, units(subject), subject.size(), 0, 0, match_data_.get(),
                                      match_context_.get());
    if (result >= 0)
        return match_result::match;
    switch (result) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
    case PCRE2_ERROR_CALLOUT:
    case PCRE2_ERROR_NOMEMORY:
        return match_result::undecided;
    default:
        return match_result::no_match;
    }
}

compiled_pattern& pattern_cache::get(std::u16string_view text, std::uint32_t options)
{
    // Compared as bytes: at every call of a scan, for the same few units.
    const bool same_text =
        text.size() == text_.size() && std::memcmp(text.data(), text_.data(), text.size() * 2) == 0;
    if (!pattern_ || options != options_ || !same_text) {
        pattern_.reset();
        text_.assign(text);
        options_ = options;
        pattern_.emplace(text_, options);
    }
    return *pattern_;
}

} // namespace pattern
