#pragma once
// Runs a check in a child process whose address space may grow only a little beyond what
// the test program already uses, so that an allocation the size of a hostile claim fails
// there and shows whether a loader lets the failure escape.

#include <cstddef>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumivant_test {

// The sanitizers reserve terabytes of shadow memory, which no address-space limit allows.
inline bool address_limit_usable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// The address space this process has mapped, in bytes.
inline std::size_t address_space_in_use()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

enum class child_outcome { returned_true, returned_false, died };

inline std::ostream& operator<<(std::ostream& out, child_outcome outcome)
{
    switch (outcome) {
    case child_outcome::returned_true:
        return out << "returned true";
    case child_outcome::returned_false:
        return out << "returned false";
    default:
        return out << "died (an exception escaped or the process crashed)";
    }
}

// Runs `check` in a forked child that may map at most `headroom` bytes more than this
// process has mapped now.
inline child_outcome run_with_memory_limit(std::size_t headroom, const std::function<bool()>& check)
{
    const std::size_t limit = address_space_in_use() + headroom;
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) != 0)
            ::_exit(3);
        // An escaping exception must not return into the test framework of the child.
        try {
            ::_exit(check() ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1)
        return child_outcome::died;
    return WEXITSTATUS(status) == 0 ? child_outcome::returned_true : child_outcome::returned_false;
}

} // namespace lumivant_test
