#pragma once
// What the benchmarks of the main window share: the window built headless and torn down in
// the program's order, folders on the disk under the build folder, and a reporter that
// keeps each benchmark's time for the closing comparison.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/Lumivant_MainUnit.h"
#include "trovix/library.h"

namespace app_bench {

// A folder below the build folder (a real disk, not tmpfs), removed with everything in it.
class disk_folder {
public:
    explicit disk_folder(const char* stem)
    {
        std::string pattern =
            (std::filesystem::path(LUMIVANT_BUILD_DIR) / (std::string(stem) + "-XXXXXX"));
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    disk_folder(const disk_folder&) = delete;
    disk_folder& operator=(const disk_folder&) = delete;
    ~disk_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The console report, keeping each run's real time in milliseconds by benchmark name.
class keep_ms : public benchmark::ConsoleReporter {
public:
    explicit keep_ms(std::map<std::string, double>& ms) : ms_(ms) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                ms_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() *
                    (run.time_unit == benchmark::kMillisecond ? 1 : 1e-6);
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, double>& ms_;
};

// Starts the library and Qt headless with HOME in `home`, runs `prepare` (false ends the
// program with 1), builds the main window, runs `body` with it, then destroys the window
// before the library's globals and Qt, as the program does.
inline int run_with_main_window(const char* program, const std::filesystem::path& home,
                                const std::function<bool()>& prepare,
                                const std::function<void(TLumivant_MainForm&)>& body)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    trovix::init_library_statics();
    trovix::init_library_globals();
    int qt_argc = 1;
    std::string name = program;
    char* qt_argv[] = {name.data(), nullptr};
    int result = 0;
    {
        QApplication qt(qt_argc, qt_argv);
        TApplication application;
        if (prepare && !prepare()) {
            result = 1;
        } else {
            auto form = std::make_unique<TLumivant_MainForm>(&application);
            Lumivant_MainForm = form.get();
            body(*form);
            form.reset();
            Lumivant_MainForm = nullptr;
        }
    }
    trovix::exit_library_globals();
    return result;
}

} // namespace app_bench
