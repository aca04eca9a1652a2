#pragma once
// One-byte signals from one process to another (a forked child and its parent): the one
// side notifies, the other waits until it did or until the notifier is gone.

#include <unistd.h>

namespace lumivant_test {

class signal_pipe {
public:
    signal_pipe()
    {
        if (::pipe(ends_) != 0)
            ends_[0] = ends_[1] = -1;
    }
    signal_pipe(const signal_pipe&) = delete;
    signal_pipe& operator=(const signal_pipe&) = delete;
    ~signal_pipe()
    {
        for (const int end : ends_)
            if (end >= 0)
                ::close(end);
    }

    // After the fork, each side keeps its own end, so that a waiter sees the end of a
    // notifier that died.
    void notifier_side() { close_end(0); }
    void waiter_side() { close_end(1); }

    bool notify() const
    {
        const char byte = 1;
        return ::write(ends_[1], &byte, 1) == 1;
    }
    // False when the notifier went without notifying.
    bool wait() const
    {
        char byte = 0;
        return ::read(ends_[0], &byte, 1) == 1;
    }

private:
    void close_end(int which)
    {
        if (ends_[which] >= 0)
            ::close(ends_[which]);
        ends_[which] = -1;
    }

    int ends_[2];
};

} // namespace lumivant_test
