#pragma once
// Runs one test of this test program again in a child process: the child runs only the
// test `filter` names, with `settings` ("NAME=value") in front of this process's
// environment. Built before the fork, so the child only adjusts itself and calls execve.

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumivant_test {

class self_child_command {
public:
    self_child_command(const std::string& filter, std::vector<std::string> settings)
        : self_(std::filesystem::read_symlink("/proc/self/exe").string()),
          filter_("--gtest_filter=" + filter), environment_(std::move(settings))
    {
        for (char** entry = environ; *entry != nullptr; ++entry)
            environment_.emplace_back(*entry);
        for (std::string& entry : environment_)
            envp_.push_back(entry.data());
        envp_.push_back(nullptr);
        argv_ = {self_.data(), filter_.data(), brief_.data(), nullptr};
    }
    self_child_command(const self_child_command&) = delete;
    self_child_command& operator=(const self_child_command&) = delete;

    // In the forked child: becomes the test program; returns only when execve failed.
    void exec() { ::execve(argv_[0], argv_.data(), envp_.data()); }

private:
    std::string self_;
    std::string filter_;
    std::string brief_ = "--gtest_brief=1";
    std::vector<std::string> environment_;
    std::vector<char*> envp_;
    std::vector<char*> argv_;
};

} // namespace lumivant_test
