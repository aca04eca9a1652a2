// Saving and opening at folder scale, on the disk under the build folder (never tmpfs):
// - SaveAll of 10,000 modified captions of about 60 bytes through the main window, against
//   a bare loop that writes the same 10,000 files in place and syncs once, in the same run;
// - opening a generated folder of 100,000 pictures with captions: the scan, the session file
//   written and the first page (the pictures are empty files, so no thumbnail is decoded);
//   and opening it again from its session file.
// The ratio and the figures are printed at the end.
#include "app_bench.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>

#include "app/Lumivant_MainUnit.h"
#include "app/session_document.h"
#include "trovix/json/binary.h"
#include "trovix/json/node.h"
#include "trovix/library.h"

namespace {

namespace fs = std::filesystem;
using trovix::json::node;

constexpr int save_count = 10000;
constexpr int open_count = 100000;

using app_bench::disk_folder;

struct bench_state {
    disk_folder home{"bench-save-home"};
    disk_folder save_folder{"bench-save-captions"};
    disk_folder bare_folder{"bench-save-bare"};
    disk_folder open_folder{"bench-save-open"};
    TLumivant_MainForm* form = nullptr;
    std::map<std::string, double> ms; // by benchmark name
};

bench_state& shared()
{
    static bench_state state;
    return state;
}

std::string name_of(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "img_%06d", index);
    return name;
}

std::string caption_of(int index, int round)
{
    return "round " + std::to_string(round) + ": caption of " + name_of(index) +
           ", a quiet harbour at dusk";
}

void put(const fs::path& file, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

node* items_of(node& session)
{
    node* items = trovix::json::append_child(&session);
    items->data.set_name("items");
    items->data.set_type(trovix::json::jt_nodes);
    items->data.state_flags |= trovix::json::sf_array;
    return items;
}

// The session of the save folder as a scan makes it, every caption edited.
void fill_save_session(TLumivant_MainForm& form, int round)
{
    trovix::json::clear_nodes(*form.FSession.data.nodes_ptr());
    node* items = items_of(form.FSession);
    for (int i = 0; i < save_count; ++i) {
        node* item = trovix::json::append_child(items);
        item->data.set_type(trovix::json::jt_nodes);
        const std::string image = (shared().save_folder.path() / (name_of(i) + ".png")).string();
        *MakeTypedNode(item, "image", trovix::json::jt_string)->data.string_ptr() = image;
        *MakeTypedNode(item, "info_text", trovix::json::jt_string)->data.string_ptr() =
            caption_of(i, round);
        node* memory = MakeTypedNode(item, "memory", trovix::json::jt_nodes);
        memory->data.state_flags |= trovix::json::sf_array;
        MakeTypedNode(item, "modified", trovix::json::jt_boolean)->data.value.boolean = true;
    }
}

void BM_SaveAll(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    // The session file of an open folder exists, so SaveAll rewrites it first.
    form.FSessionFile =
        trovix::path_t((shared().save_folder.path() / "session.json.bin").u16string());
    put(shared().save_folder.path() / "session.json.bin", "");
    form.UTF81->Checked = true;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill_save_session(form, ++round);
        ::sync(); // every run starts from a clean disk
        state.ResumeTiming();
        form.SaveAll(form.FSession);
        state.PauseTiming();
        if (form.IsAnyItemModified())
            state.SkipWithError("captions left unsaved");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * save_count);
}

// The peer: the same files written in place, one sync at the end.
void BM_BareWriteThenSync(benchmark::State& state)
{
    const fs::path& folder = shared().bare_folder.path();
    std::vector<std::string> files;
    for (int i = 0; i < save_count; ++i)
        files.push_back((folder / (name_of(i) + ".txt")).string());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> texts;
        ++round;
        for (int i = 0; i < save_count; ++i)
            texts.push_back(caption_of(i, round));
        ::sync();
        state.ResumeTiming();
        for (int i = 0; i < save_count; ++i) {
            const int fd = ::open(files[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, texts[i].data(), texts[i].size()) !=
                              static_cast<ssize_t>(texts[i].size()))
                state.SkipWithError("write failed");
            ::close(fd);
        }
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::syncfs(dir);
        ::close(dir);
    }
    state.SetItemsProcessed(state.iterations() * save_count);
}

void make_open_folder()
{
    const fs::path& folder = shared().open_folder.path();
    for (int i = 0; i < open_count; ++i) {
        put(folder / (name_of(i) + ".png"), "");
        put(folder / (name_of(i) + ".txt"), caption_of(i, 0));
    }
}

trovix::path_t open_path()
{
    return trovix::path_t(shared().open_folder.path().u16string());
}

// Scan, session file written, first page.
void BM_OpenByScan(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    const fs::path session_file = shared().open_folder.path() / "session.json.bin";
    make_open_folder();
    ::sync();
    form.OpenFolder(open_path()); // warm
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(session_file);
        state.ResumeTiming();
        form.OpenFolder(open_path());
    }
    if (form.FItemCount != open_count)
        state.SkipWithError("not every picture listed");
}

// The same folder again, from the session file it left.
void BM_OpenFromSessionFile(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    form.OpenFolder(open_path());
    for (auto _ : state)
        form.OpenFolder(open_path());
    if (form.FItemCount != open_count)
        state.SkipWithError("not every item read");
}

void print_summary()
{
    auto& ms = shared().ms;
    if (ms.count("SaveAll") && ms.count("bare_write_then_sync"))
        std::printf("\nSaveAll of %d captions: %.1f ms; bare write-all-then-sync: %.1f ms; ratio "
                    "%.2f (target within 3)\n",
                    save_count, ms["SaveAll"], ms["bare_write_then_sync"],
                    ms["SaveAll"] / ms["bare_write_then_sync"]);
    if (ms.count("open/scan"))
        std::printf("open of %d pictures by scan: %.1f ms (target under 2000 ms warm)\n",
                    open_count, ms["open/scan"]);
    if (ms.count("open/session_file"))
        std::printf("open of %d pictures from the session file: %.1f ms\n", open_count,
                    ms["open/session_file"]);
}

} // namespace

int main(int argc, char** argv)
{
    const int result = app_bench::run_with_main_window(
        "bench_save", shared().home.path(), nullptr, [&](TLumivant_MainForm& window) {
            TLumivant_MainForm* const form = &window;
            shared().form = form;
            benchmark::RegisterBenchmark("SaveAll", BM_SaveAll)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
            benchmark::RegisterBenchmark("bare_write_then_sync", BM_BareWriteThenSync)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
            benchmark::RegisterBenchmark("open/scan", BM_OpenByScan)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
            benchmark::RegisterBenchmark("open/session_file", BM_OpenFromSessionFile)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
            benchmark::Initialize(&argc, argv);
            app_bench::keep_ms reporter(shared().ms);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            print_summary();
            // Nothing is asked at the end: the benchmark's edits are all saved.
        });
    return result;
}
