#pragma once
// A platform critical section and a scoped lock on it.

#include <cstring>

#include "trovix/not_copyable.h"
#include "win32/sync.h"

namespace trovix {

// Re-entrant for the thread that holds it. Never copied or moved: every operation works on
// the one record inside the object.
class critical_section : public not_copyable {
public:
    critical_section() { initialize(); }
    ~critical_section() { uninitialize(); }

    // Enters the section, waiting while another thread holds it, and gives true; with
    // `try_only` gives at once whether the section could be entered.
    bool lock(bool try_only = false)
    {
        if (try_only)
            return TryEnterCriticalSection(&section_) != FALSE;
        EnterCriticalSection(&section_);
        return true;
    }
    void unlock() { LeaveCriticalSection(&section_); }

private:
    void initialize()
    {
        std::memset(&section_, 0, sizeof section_);
        InitializeCriticalSection(&section_);
    }
    void uninitialize() { DeleteCriticalSection(&section_); }

    CRITICAL_SECTION section_;
};

// Holds the section (when not null) from construction to destruction, exactly once.
template <typename Lockable> class lock_guard : public not_copyable {
public:
    explicit lock_guard(Lockable* section) : section_(section) { lock(); }
    ~lock_guard()
    {
        if (section_ != nullptr && owns_)
            section_->unlock();
        owns_ = false;
    }

private:
    void lock()
    {
        if (section_ != nullptr && !owns_) {
            owns_ = true;
            section_->lock(false);
        }
    }

    Lockable* section_;
    bool owns_ = false;
};

} // namespace trovix
