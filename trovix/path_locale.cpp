/*
 * Keeps one process-wide path_locale, built lazily behind a flag and a mutex, and uses its ';'
 * separators and "C" locale to test a path's extension against a list. get_path_locale builds the
 * instance on first use, and destroy_path_locale resets it under the same mutex so that a later
 * get builds it again. has_extension splits the list into tokens and compares each token with the
 * path's extension.
 */
#include "trovix/path_locale.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "trovix/error.h"
#include "trovix/path.h"
#include "trovix/tokenizer.h"

namespace trovix {
namespace helper {

namespace {

// Constant-initialised, so start-up code of any unit may use them.
std::mutex instance_mutex;
std::atomic<bool> instance_built{false};
std::optional<path_locale> instance;

} // namespace

path_locale::path_locale() : info{wseparator(u";").characters(), std::locale("C")} {}

path_locale* get_path_locale()
{
    // The acquire load pairs with the release store, so a thread that sees true also sees the
    // built instance.
    if (!instance_built.load(std::memory_order_acquire)) {
        const std::lock_guard lock(instance_mutex);
        // Checked again under the lock because another thread may have built it after the first
        // load.
        if (!instance_built.load(std::memory_order_relaxed)) {
            instance.emplace();
            instance_built.store(true, std::memory_order_release);
        }
    }
    return &*instance;
}

path_locale* init_path_locale()
{
    return get_path_locale();
}

void destroy_path_locale()
{
    const std::lock_guard lock(instance_mutex);
    if (instance_built.load(std::memory_order_relaxed)) {
        // The flag is cleared only after the instance is gone, so a later get builds a fresh one.
        instance.reset();
        instance_built.store(false, std::memory_order_release);
    }
}

} // namespace helper

bool has_extension(const path_t& path, const path_t& extensions, bool ignore_case)
{
    if (path.empty())
        return false;
    const path_t extension = get_extension(path);
    const helper::path_locale* const pl = helper::get_path_locale();
    check_assertion(pl != nullptr, "pl != nullptr", __FILE__, "trovix::has_extension", __LINE__);

    const std::ctype<wchar_t>* ctype = nullptr; // looked up only when case matters
    const auto same = [&](char16_t a, char16_t b) {
        if (a == b)
            return true;
        if (!ignore_case)
            return false;
        if (ctype == nullptr)
            ctype = &std::use_facet<std::ctype<wchar_t>>(pl->info.locale);
        return ctype->tolower(wchar_t(a)) == ctype->tolower(wchar_t(b));
    };

    // The end iterator only compares positions: it needs no separators of its own.
    const basic_tokenizer_iterator<wseparator> end(wseparator(), extensions.end(),
                                                   extensions.end());
    for (basic_tokenizer_iterator<wseparator> it(wseparator(pl->info.separators),
                                                 extensions.begin(), extensions.end());
         it != end; ++it) {
        // The extension keeps its leading '.', and equal lengths are required, so the entry ".txt"
        // matches "a.TXT" with ignore_case while "txt" never matches.
        if (std::equal(it.token_begin(), it.token_end(), extension.begin(), extension.end(), same))
            return true;
    }
    return false;
}

} // namespace trovix
