#pragma once
// A writer blocked in its open of a FIFO until a reader opens the FIFO, as a shell's
// `echo hi > fifo &` waits. Whoever opens the FIFO, even for a moment, releases it; so a
// writer still waiting shows that nothing opened the FIFO.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace lumivant_test {

class waiting_fifo_writer {
public:
    explicit waiting_fifo_writer(std::string fifo)
        : fifo_(std::move(fifo)), thread_([this] {
              started_ = true;
              const int fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
              released_ = true;
              if (fd >= 0)
                  ::close(fd);
          })
    {
        while (!started_)
            std::this_thread::yield();
    }
    waiting_fifo_writer(const waiting_fifo_writer&) = delete;
    waiting_fifo_writer& operator=(const waiting_fifo_writer&) = delete;
    // Releases the writer by opening the FIFO itself.
    ~waiting_fifo_writer()
    {
        while (!released_) {
            const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (fd >= 0)
                ::close(fd);
        }
        thread_.join();
    }

    // Whether something released the writer. A release wakes the writer's thread only some
    // time later, so this waits a little for it; a writer still waiting costs that wait.
    bool released() const
    {
        for (int i = 0; i < 50 && !released_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return released_;
    }

private:
    std::string fifo_;
    std::atomic<bool> started_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

} // namespace lumivant_test
