#pragma once
// A file descriptor that is closed on every way out.

#include <unistd.h>

#include "trovix/not_copyable.h"

namespace trovix {

class descriptor : public not_copyable {
public:
    explicit descriptor(int fd) noexcept : fd_(fd) {}
    ~descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace trovix
