// The pattern library's bound: the worst patterns we know, over names and patterns at the
// length limit, through each of its calls. Every call must return within 150 ms; the summary
// names the slowest call of each kind. The usual case (a file name of 255 units and a short
// pattern) runs beside them for scale. Calls are timed on the wall clock, which is the
// processor time they are bounded by only on an idle machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pattern/DIDIDIRUVIDOZEV.h"

namespace {

constexpr std::size_t limit = DIDIDIRUVIDOZEV_MAX_LENGTH;

std::u16string repeat(std::u16string_view unit, std::size_t length)
{
    std::u16string text;
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

// `unit` as many whole times as fit before `tail` within the limit, then `tail`.
std::u16string filled(std::u16string_view head, std::u16string_view unit, std::u16string_view tail)
{
    std::u16string pattern(head);
    while (pattern.size() + unit.size() + tail.size() <= limit)
        pattern += unit;
    return pattern + std::u16string(tail);
}

struct worst_case {
    std::string label;
    bool plain;
    std::u16string pattern;
    std::u16string name;
};

std::vector<worst_case> worst_cases()
{
    const std::u16string as = repeat(u"a", limit);
    const std::u16string as_bang = repeat(u"a", limit - 1) + u"!";
    // After the lookaheads, a tail that fails at every start without a fixed first character.
    const std::u16string_view fail_everywhere = u"a[ab]*+(?:x|y)";
    return {
        {"usual/IMG_dddd", false, u"^(?:IMG|DSC)_\\d{4}", u"DSC_" + repeat(u"1", 251)},
        {"usual/plain", true, u"urlaub*2020", u"Urlaub_" + repeat(u"x", 244) + u"2020"},
        {"dotstar/.*a.*j.*c.*d", false, u".*a.*j.*c.*d", u"d" + repeat(u"ajc", limit - 1)},
        {"dotstar/a.*j.*c.*d", false, u"a.*j.*c.*d", u"d" + repeat(u"ajc", limit - 1)},
        {"dotstar/.*a x1365", false, filled(u"", u".*a", u""), as},
        // Few steps at each start: no clock on a file name, one before every start beyond.
        {"few/.*a{250}[bc] on 255", false, u".*a{250}[bc]", repeat(u"a", 255)},
        {"few/.*a{4000}[bc]", false, u".*a{4000}[bc]", as},
        {"few/(?:a|a) x1000", false, filled(u"", u"(?:a|a)", u"[bc]"), as},
        {"grapheme/\\X+[bc]", false, u"\\X+[bc]", as},
        {"class/[\\p{L}\\p{N}]+[bc]", false, u"[\\p{L}\\p{N}]+[bc]", as},
        {"nested/(a+)+$", false, u"(a+)+$", as_bang},
        {"nested/(a|aa)+$", false, u"(a|aa)+$", as_bang},
        {"nested/(\\w+\\s?)+$", false, u"(\\w+\\s?)+$", as_bang},
        {"nested/(?i)(a+)+$", false, u"(?i)(a+)+$", repeat(u"A", limit - 1) + u"!"},
        {"nested/(a+)+ x818", false, filled(u"", u"(a+)+", u"$"), as_bang},
        {"backref/(.+)+\\1$", false, u"(.+)+\\1$", repeat(u"ab", limit - 1) + u"!"},
        {"backref/(.*)(.*)\\2\\1x", false, u"(.*)(.*)\\2\\1x", as},
        {"backref/(?i)(?=\\1) x600", false, filled(u"(?i)(?=(.*))", u"(?=\\1)", fail_everywhere),
         as},
        {"look/(?=.*b)(?=.*c)a", false, u"(?=.*b)(?=.*c)a", as},
        {"look/(?<=a)(?!.*b)(?=.*a.*a.*c)", false, u"(?<=a)(?!.*b)(?=.*a.*a.*c)", as},
        {"look/(?=.*$) x570", false, filled(u"", u"(?=.*$)", fail_everywhere), as},
        {"look/(?=\\X*+$) x440", false, filled(u"", u"(?=\\X*+$)", fail_everywhere), as},
        {"class/440 properties", false,
         u"(?=[" + filled(u"", u"\\p{Greek}", u"\\x{436}]*+$)\\x{436}[ab\\x{436}]*+(?:x|y)"),
         repeat(u"\u0436", limit)},
        // Compile-heavy: recursion everywhere, and caseless class ranges (refused when wide).
        {"compile/((?1)?) x818", false, filled(u"(", u"(?1)?", u")"), as},
        {"compile/(?R)? x819", false, filled(u"", u"(?R)?", u""), as},
        {"compile/(?(R)a|(?R)) x341", false, filled(u"", u"(?(R)a|(?R))", u""), as},
        {"compile/(?i) 4 full ranges", false, u"(?i)" + repeat(u"[\\x{100}-\\x{10FFFF}]", 80), as},
        {"compile/(?i) 204 full ranges", false, filled(u"(?i)", u"[\\x{100}-\\x{10FFFF}]", u""),
         as},
        // Classes as wide as accepted, then a match that runs to the end of its budget.
        {"compile/(?i) 4 full ranges, (?=\\X*+$) x430", false,
         filled(u"(?i)" + repeat(u"[\\x{100}-\\x{10FFFF}]", 80), u"(?=\\X*+$)",
                u"\\x{436}[ab\\x{436}]*+(?:x|y)"),
         repeat(u"\u0436", limit)},
        {"plain/*a x2048", true, repeat(u"*a", limit), as},
        {"plain/a* x2048", true, repeat(u"a*", limit), repeat(u"a", limit - 1) + u"b"},
        {"over/name of 2^20", false, u".*a.*j.*c.*d", u"d" + repeat(u"ajc", 1u << 20)},
    };
}

std::int32_t match(const worst_case& c, const std::u16string& pattern)
{
    const auto call = c.plain ? &DIDIDIRUVIDOZEV_PlainMatch : &DIDIDIRUVIDOZEV_RegexMatch;
    return call(c.name.c_str(), static_cast<std::int32_t>(c.name.size()), pattern.c_str(),
                static_cast<std::int32_t>(pattern.size()));
}

// Times every call itself, so that the slowest one can be reported, not only the mean.
template <class Call> void time_calls(benchmark::State& state, Call&& call)
{
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(call());
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
    }
    state.counters["slowest_ms"] = slowest;
}

// The pattern kept from the call before: a scan of a folder.
void kept(benchmark::State& state, const worst_case& c)
{
    match(c, c.pattern);
    time_calls(state, [&] { return match(c, c.pattern); });
}

// A new pattern: compiled, JIT-compiled and matched in the one call.
void fresh(benchmark::State& state, const worst_case& c)
{
    const std::u16string other = u"x";
    time_calls(state, [&] {
        match(c, other); // untimed in effect: microseconds against milliseconds
        return match(c, c.pattern);
    });
}

void validate(benchmark::State& state, const worst_case& c)
{
    time_calls(state, [&] {
        return DIDIDIRUVIDOZEV_Validate(c.pattern.c_str(),
                                        static_cast<std::int32_t>(c.pattern.size()));
    });
}

// Keeps the slowest call of each kind for the summary.
class slowest_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("slowest_ms");
            if (counter == run.counters.end())
                continue;
            const std::string name = run.run_name.str();
            const std::string kind = name.substr(0, name.find('/'));
            auto& worst = slowest[kind];
            if (counter->second.value > worst.first)
                worst = {counter->second.value, name};
        }
    }
    std::map<std::string, std::pair<double, std::string>> slowest;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<worst_case> cases = worst_cases();
    for (const worst_case& c : cases) {
        benchmark::RegisterBenchmark(("kept/" + c.label).c_str(), kept, c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("fresh/" + c.label).c_str(), fresh, c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        if (!c.plain)
            benchmark::RegisterBenchmark(("validate/" + c.label).c_str(), validate, c)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    }
    slowest_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [kind, worst] : reporter.slowest)
        std::printf("slowest %-8s call: %7.2f ms  %s  (bound: 150 ms)\n", kind.c_str(), worst.first,
                    worst.second.c_str());
    benchmark::Shutdown();
    return 0;
}
