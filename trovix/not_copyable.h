#pragma once

namespace trovix {

// Empty base that forbids copying; base of nearly every library class.
class not_copyable {
protected:
    not_copyable() = default;
    ~not_copyable() = default;

public:
    not_copyable(const not_copyable&) = delete;
    not_copyable& operator=(const not_copyable&) = delete;
};

} // namespace trovix
