// The bulk edits through the main window at 10,000 and 100,000 items: insert in front and
// behind, the undo, the any-modified walk and the refresh of the page, each per call, with
// the growth from 10,000 to 100,000 items printed at the end.
#include "app_bench.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/Lumivant_MainUnit.h"
#include "app/bulk_edit.h"
#include "app/session_document.h"
#include "common/scratch_folder.h"
#include "trovix/json/node_path.h"
#include "trovix/library.h"

namespace {

using trovix::json::node;

struct bench_state {
    lumivant_test::scratch_folder home;
    TLumivant_MainForm* form = nullptr;
    std::map<std::string, double> ms_per_call; // by "name/items"
};

bench_state& shared()
{
    static bench_state state;
    return state;
}

// A fresh document of `count` items, each with a 60-byte caption and three checkpoints, none
// modified; 8 rows in view.
TLumivant_MainForm& window_with_items(int count)
{
    TLumivant_MainForm& form = *shared().form;
    trovix::json::clear_nodes(*form.FSession.data.nodes_ptr());
    node* items = trovix::json::make_node_by_path(&form.FSession, "items", trovix::json::jt_nodes);
    items->data.state_flags |= trovix::json::sf_array;
    for (int n = 0; n < count; ++n) {
        node* item = trovix::json::append_child(items);
        item->data.set_type(trovix::json::jt_nodes);
        const std::string number = std::to_string(n);
        *MakeTypedNode(item, "image", trovix::json::jt_string)->data.string_ptr() =
            "/home/user/Bilder/Urlaub/img_" + number + ".jpg";
        *MakeTypedNode(item, "info_text", trovix::json::jt_string)->data.string_ptr() =
            "Strand am Morgen, Bild " + number + ", Wellen und Himmel, blau und weit.";
        node* memory = MakeTypedNode(item, "memory", trovix::json::jt_nodes);
        memory->data.state_flags |= trovix::json::sf_array;
        for (const char* text : {"erste Fassung", "zweite Fassung", "dritte Fassung"})
            PushLimitedBytes(text, memory, CaptionHistoryLimit);
        MakeTypedNode(item, "modified", trovix::json::jt_boolean)->data.value.boolean = false;
    }
    form.FItemCount = count;
    form.FModifiedShown = false;
    form.pnlList->Height = 8 * 162;
    form.LayoutItemViews(form.pnlList);
    form.scrlbrItems->Position = 0;
    form.ShowItems(0, count, false);
    return form;
}

// Walks a buffer far larger than the caches and the address translation buffers can hold, so
// the call after it finds the document cold, as a click does; otherwise the small document
// would be measured hot in the cache and the large one not.
void evict_caches()
{
    static std::vector<unsigned char> buffer(std::size_t{256} << 20, 1);
    static unsigned char round = 0;
    ++round;
    for (std::size_t at = 0; at < buffer.size(); at += 256)
        buffer[at] = round;
    benchmark::DoNotOptimize(buffer.data());
}

// Times `measured` once per iteration, from cold caches; `prepare` runs before it, untimed.
void time_calls(benchmark::State& state, const char* name,
                const std::function<void(TLumivant_MainForm&)>& prepare,
                const std::function<void(TLumivant_MainForm&)>& measured)
{
    const int count = static_cast<int>(state.range(0));
    TLumivant_MainForm& form = window_with_items(count);
    double total = 0;
    for (auto _ : state) {
        prepare(form);
        evict_caches();
        const auto begin = std::chrono::steady_clock::now();
        measured(form);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - begin;
        total += took.count();
        state.SetIterationTime(took.count() / 1000.0);
    }
    shared().ms_per_call[std::string(name) + "/" + std::to_string(count)] =
        total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}

void nothing(TLumivant_MainForm&) {}

void BM_InsertFront(benchmark::State& state)
{
    time_calls(
        state, "insert front", [](TLumivant_MainForm& f) { f.mmoInsert->Text = u"Urlaub: "; },
        [](TLumivant_MainForm& f) { f.btnInsertClick(f.btnInsert); });
}

void BM_InsertEnd(benchmark::State& state)
{
    time_calls(
        state, "insert end", [](TLumivant_MainForm& f) { f.mmoInsert->Text = u" #meer"; },
        [](TLumivant_MainForm& f) { f.amEnde1Click(f.amEnde1); });
}

// Each undo takes back an insert made just before it, so every item has a step to undo.
void BM_Undo(benchmark::State& state)
{
    time_calls(
        state, "undo", [](TLumivant_MainForm& f) { InsertIntoCaptions(f.FSession, "X", false); },
        [](TLumivant_MainForm& f) { f.Rck1Click(f.Rck1); });
}

// Nothing modified: the walk goes over every item.
void BM_AnyModified(benchmark::State& state)
{
    time_calls(state, "IsAnyItemModified", nothing, [](TLumivant_MainForm& f) {
        if (f.IsAnyItemModified())
            std::abort();
    });
}

void BM_Refresh(benchmark::State& state)
{
    time_calls(state, "refresh", nothing, [](TLumivant_MainForm& f) {
        f.ShowItems(f.scrlbrItems->Position, f.FItemCount, false);
    });
}

void print_summary()
{
    auto& ms = shared().ms_per_call;
    std::printf("\n%-20s %14s %14s %8s\n", "call", "10,000 ms", "100,000 ms", "growth");
    for (const char* name :
         {"insert front", "insert end", "undo", "IsAnyItemModified", "refresh"}) {
        const std::string key(name);
        if (ms.count(key + "/10000") && ms.count(key + "/100000"))
            std::printf("%-20s %14.3f %14.3f %7.2fx\n", name, ms[key + "/10000"],
                        ms[key + "/100000"], ms[key + "/100000"] / ms[key + "/10000"]);
    }
    std::printf("targets: each under 1000 ms at 100,000 items; growth at most 12x\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int result = app_bench::run_with_main_window(
        "bench_bulk", shared().home.path(), nullptr, [&](TLumivant_MainForm& window) {
            TLumivant_MainForm* const form = &window;
            shared().form = form;
            using bulk_benchmark = void (*)(benchmark::State&);
            const std::pair<const char*, bulk_benchmark> benchmarks[] = {
                {"insert_front", BM_InsertFront},
                {"insert_end", BM_InsertEnd},
                {"undo", BM_Undo},
                {"any_modified", BM_AnyModified},
                {"refresh", BM_Refresh}};
            for (const auto& [title, function] : benchmarks)
                benchmark::RegisterBenchmark(title, function)
                    ->Arg(10000)
                    ->Arg(100000)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(15) // each one first evicts the caches
                    ->UseManualTime();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            print_summary();
        });
    return result;
}
