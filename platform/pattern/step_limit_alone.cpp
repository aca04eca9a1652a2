/*
 * Builds one JIT-compiled PCRE2 pattern together with its own match data, match context and JIT
 * stack, and matches subjects with nothing but a step limit scaled to each subject's length.
 * `parts` keeps the library objects out of the header.
 */
#include "step_limit_alone.h"

#include "compiled_pattern.h"
#include "step_limit.h"

namespace pattern {

struct step_limit_alone::parts {
    code_ptr code;
    pcre2_match_data_16* data = nullptr;
    pcre2_match_context_16* context = nullptr;
    pcre2_jit_stack_16* stack = nullptr;
    // Frees the three objects the constructor created, in reverse order of creation.
    ~parts()
    {
        pcre2_jit_stack_free_16(stack);
        pcre2_match_context_free_16(context);
        pcre2_match_data_free_16(data);
    }
};

step_limit_alone::step_limit_alone(std::u16string_view text) : parts_(std::make_unique<parts>())
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    parts_->code.reset(pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(text.data()), text.size(),
                                        regex_options, &error, &offset, nullptr));
    pcre2_jit_compile_16(parts_->code.get(), PCRE2_JIT_COMPLETE);
    // One offset pair: room for the whole match only.
    parts_->data = pcre2_match_data_create_16(1, nullptr);
    parts_->context = pcre2_match_context_create_16(nullptr);
    parts_->stack = pcre2_jit_stack_create_16(32 * 1024, jit_stack_max, nullptr);
    // Every match through this context uses this stack, which starts at 32 KiB and may grow to
    // jit_stack_max.
    pcre2_jit_stack_assign_16(parts_->context, nullptr, parts_->stack);
}

step_limit_alone::~step_limit_alone() = default;

int step_limit_alone::match(std::u16string_view subject)
{
    // Set on each call because the limit depends on the length: 100 units give 40'000'000 / 108 =
    // 370370 steps.
    pcre2_set_match_limit_16(parts_->context, step_limit_for(subject.size()));
    return pcre2_match_16(parts_->code.get(), reinterpret_cast<PCRE2_SPTR16>(subject.data()),
                          subject.size(), 0, 0, parts_->data, parts_->context);
}

} // namespace pattern
