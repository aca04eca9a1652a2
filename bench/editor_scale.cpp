// The editor at the scale its users run it: a folder of 100,000 pictures with captions, on
// the disk under the build folder (never tmpfs), through the main window, headless.
// - open: OpenFolder through the first page (scan, session file written, the visible rows'
//   thumbnails decoded), against the bare loop that lists the folder and reads every caption;
// - InsertText in front and at the end, Rck1Click (undo), each over all 100,000 items;
// - SaveAll of all 100,000 modified captions, against the bare loop that writes the same
//   files in place and syncs once.
// The folder is made once and kept beside a stamp in the build folder (bench/start_scale.sh
// opens the same folder in the real program). The figures and ratios are printed at the end.
#include "app_bench.h"
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include "app/Lumivant_MainUnit.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "trovix/library.h"

namespace {

namespace fs = std::filesystem;

constexpr int picture_count = 100000;

fs::path scale_folder()
{
    return fs::path(LUMIVANT_BUILD_DIR) / "scale-folder-100000";
}

struct bench_state {
    fs::path home;
    fs::path bare_folder;
    TLumivant_MainForm* form = nullptr;
    std::map<std::string, double> ms; // by benchmark name
};

bench_state& shared()
{
    static bench_state state;
    return state;
}

std::string stem_of(int index)
{
    char stem[32];
    std::snprintf(stem, sizeof stem, "img_%06d", index);
    return stem;
}

std::string caption_of(int index)
{
    return "a photo of a beach at sunset, number " + std::to_string(index);
}

bool put(const fs::path& file, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && whole;
}

std::string small_png()
{
    QImage image(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 10, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The folder of 100,000 pictures (one small PNG copied) with a caption each, made once.
bool make_scale_folder()
{
    const fs::path folder = scale_folder();
    const fs::path stamp = folder.string() + ".complete";
    if (fs::exists(stamp))
        return true;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const std::string png = small_png();
    for (int i = 1; i <= picture_count; ++i)
        if (!put(folder / (stem_of(i) + ".png"), png) ||
            !put(folder / (stem_of(i) + ".txt"), caption_of(i)))
            return false;
    ::sync();
    return put(stamp, "");
}

void remove_session_file()
{
    std::error_code ignored;
    fs::remove(scale_folder() / "session.json.bin", ignored);
}

trovix::path_t folder_path()
{
    return trovix::path_t(scale_folder().u16string());
}

bool first_page_shown(TLumivant_MainForm& form)
{
    if (form.FItemCount != picture_count || form.FItemViews.empty())
        return false;
    const TItemView* first = form.FItemViews.front();
    return first != nullptr && first->FMemo != nullptr &&
           first->FMemo->Text == UnicodeString(u"a photo of a beach at sunset, number 1");
}

void BM_Open(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    for (auto _ : state) {
        state.PauseTiming();
        remove_session_file(); // read by a scan every time, as a first open is
        state.ResumeTiming();
        form.OpenFolder(folder_path());
    }
    if (!first_page_shown(form))
        state.SkipWithError("the first page is not shown");
}

// The peer: list the folder and read every caption, nothing more.
void BM_BareListAndRead(benchmark::State& state)
{
    const std::string folder = scale_folder().string();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::string> pictures;
        DIR* listing = ::opendir(folder.c_str());
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                pictures.push_back(name);
        }
        ::closedir(listing);
        char buffer[4096];
        for (std::string& name : pictures) {
            name.replace(name.size() - 4, 4, ".txt");
            const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            bytes += got > 0 ? static_cast<std::size_t>(got) : 0;
            ::close(fd);
        }
        if (pictures.size() != picture_count)
            state.SkipWithError("not every picture listed");
    }
    benchmark::DoNotOptimize(bytes);
}

void set_insert_text(TLumivant_MainForm& form, const char16_t* text)
{
    form.mmoInsert->Text = UnicodeString(text);
}

void BM_InsertFront(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    set_insert_text(form, u"Urlaub: ");
    for (auto _ : state)
        form.amAnfang1Click(form.amAnfang1);
    if (!form.IsAnyItemModified())
        state.SkipWithError("nothing inserted");
}

void BM_InsertEnd(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    set_insert_text(form, u" (2026)");
    for (auto _ : state)
        form.amEnde1Click(form.amEnde1);
}

void BM_Undo(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    for (auto _ : state)
        form.Rck1Click(form.Rck1);
}

void BM_SaveAll(benchmark::State& state)
{
    TLumivant_MainForm& form = *shared().form;
    form.UTF81->Checked = true;
    set_insert_text(form, u"*");
    if (SessionItems(form.FSession) == nullptr) {
        state.SkipWithError("no folder open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Every caption modified again, back to the text it has on disk: the folder stays
        // as it was made.
        form.amEnde1Click(form.amEnde1);
        while (!ItemMemory(SessionItems(form.FSession)->data.nodes_ptr()->items.front())
                    ->data.nodes_ptr()
                    ->empty())
            form.Rck1Click(form.Rck1);
        ::sync(); // every run starts from a clean disk
        state.ResumeTiming();
        form.SaveAll(form.FSession);
        state.PauseTiming();
        if (form.IsAnyItemModified())
            state.SkipWithError("captions left unsaved");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * picture_count);
}

// The peer: the same number of caption files written in place, one sync at the end.
void BM_BareWriteThenSync(benchmark::State& state)
{
    const fs::path& folder = shared().bare_folder;
    std::vector<std::string> files;
    std::vector<std::string> texts;
    for (int i = 1; i <= picture_count; ++i) {
        files.push_back((folder / (stem_of(i) + ".txt")).string());
        texts.push_back(caption_of(i));
    }
    for (auto _ : state) {
        state.PauseTiming();
        ::sync();
        state.ResumeTiming();
        for (int i = 0; i < picture_count; ++i)
            if (!put(files[i], texts[i]))
                state.SkipWithError("write failed");
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::syncfs(dir);
        ::close(dir);
    }
    state.SetItemsProcessed(state.iterations() * picture_count);
}

void print_summary(std::size_t rows)
{
    auto& ms = shared().ms;
    std::printf("\n%d pictures with captions, %zu rows on the first page\n", picture_count, rows);
    if (ms.count("open") && ms.count("bare_list_and_read"))
        std::printf("open through the first page: %.0f ms (target under 2000 ms warm); bare list "
                    "and read: %.0f ms; ratio %.1f\n",
                    ms["open"], ms["bare_list_and_read"], ms["open"] / ms["bare_list_and_read"]);
    for (const char* name : {"insert_front", "insert_end", "undo"})
        if (ms.count(name))
            std::printf("%s over all: %.0f ms\n", name, ms[name]);
    if (ms.count("save_all") && ms.count("bare_write_then_sync"))
        std::printf("SaveAll of all: %.0f ms; bare write-all-then-sync: %.0f ms; ratio %.2f "
                    "(target within 3)\n",
                    ms["save_all"], ms["bare_write_then_sync"],
                    ms["save_all"] / ms["bare_write_then_sync"]);
}

template <typename Function> void add(const char* name, Function function, int iterations)
{
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path build = LUMIVANT_BUILD_DIR;
    shared().home = build / "bench-scale-home";
    shared().bare_folder = build / "bench-scale-bare";
    fs::create_directories(shared().home);
    fs::create_directories(shared().bare_folder);
    const int result = app_bench::run_with_main_window(
        "editor_scale", shared().home,
        [] {
            if (make_scale_folder())
                return true;
            std::fprintf(stderr, "cannot make %s\n", scale_folder().c_str());
            return false;
        },
        [&](TLumivant_MainForm& window) {
            TLumivant_MainForm* const form = &window;
            shared().form = form;
            form->OpenFolder(folder_path()); // warm: the folder's files in the page cache
            add("open", BM_Open, 5);
            add("bare_list_and_read", BM_BareListAndRead, 5);
            add("insert_front", BM_InsertFront, 3);
            add("insert_end", BM_InsertEnd, 3);
            add("undo", BM_Undo, 3);
            add("save_all", BM_SaveAll, 3);
            add("bare_write_then_sync", BM_BareWriteThenSync, 3);
            benchmark::Initialize(&argc, argv);
            app_bench::keep_ms reporter(shared().ms);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            print_summary(form->FItemViews.size());
            // Nothing is asked at the end; the session file of the folder goes.
            if (form->IsAnyItemModified())
                form->SaveAll(form->FSession);
            remove_session_file();
        });
    std::error_code ignored;
    fs::remove_all(shared().bare_folder, ignored);
    return result;
}
