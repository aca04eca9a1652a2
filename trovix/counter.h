#pragma once
// A bounded per-object use counter: how many bitmaps a factory has bound. Same counting
// rule as the per-thread share_counter of the COM guard.

#include <cstdint>

#include "trovix/com.h"
#include "trovix/not_copyable.h"

namespace trovix::windows {

template <typename Owner, std::uint32_t Limit> class counter : public not_copyable {
public:
    static constexpr std::uint32_t limit = Limit;

    std::uint32_t count() const noexcept { return count_; }

protected:
    counter() = default;
    ~counter() = default;

    count_change raise() noexcept { return raise_count(count_, Limit); }
    count_change lower() noexcept { return lower_count(count_); }

private:
    std::uint32_t count_ = 0;
};

} // namespace trovix::windows
