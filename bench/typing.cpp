// Keystrokes in a caption box of the main window, headless: a folder of one picture whose
// caption holds 100 B, 1 MiB or 8 MiB of lines, opened with OpenFolder, and real key events
// (press and release, then one pass of the event loop) sent to the box of the first row with
// the caret in the middle of the caption. Each key is timed alone and its median reported:
// a letter, Backspace, Enter, Ctrl+V of a word and Ctrl+Z, each paired with an untimed key
// that puts the caption back, so its size stays the same. Beside each, the same keys into a
// bare QPlainTextEdit holding the same text with nothing attached (the floor). Also: the heap
// and resident memory grown by 300 separate edit steps in the 8 MiB caption, and OpenFolder
// of the 8 MiB caption against setPlainText alone. The table of all figures comes at the end.
// Filters: typing/<key>/<size>, floor/<key>/<size>, memory/8MiB, open/8MiB, floor/open/8MiB.
#include "app_bench.h"
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "app/Lumivant_MainUnit.h"
#include "app/item_view.h"
#include "image/picture_files.h"
#include "trovix/library.h"
#include "vcl/vcl.h"

namespace {

namespace fs = std::filesystem;

struct caption_size {
    const char* name;
    std::size_t bytes;
    int keys; // timed keystrokes of each kind: few where one costs a lot
};

constexpr caption_size sizes[] = {
    {"100B", 100, 200},
    {"1MiB", std::size_t{1} << 20, 50},
    {"8MiB", std::size_t{8} << 20, 15},
};
constexpr const char* large = "8MiB";
constexpr int memory_steps = 300;
constexpr int open_runs = 3;
const char16_t* const pasted_word = u"Sonnenuntergang ";

struct key_kind {
    const char* name;
    const char* what; // for the table
};

constexpr key_kind key_kinds[] = {
    {"letter", "letter"}, {"backspace", "Backspace"}, {"enter", "Enter"},
    {"paste", "Ctrl+V"},  {"undo", "Ctrl+Z"},
};

struct bench_state {
    fs::path home;
    std::map<std::string, std::unique_ptr<app_bench::disk_folder>> folders; // by size name
    std::map<std::string, std::string> captions;                            // UTF-8, by size
    TLumivant_MainForm* form = nullptr;
    std::string shown;                       // the size whose folder the window shows
    std::map<std::string, double> median_ms; // by benchmark name
    double heap_growth_mb = 0;
    double rss_growth_mb = 0;
    double memory_steps_s = -1; // not measured while negative
    int messages = 0;           // message boxes asked; none should be
};

bench_state& shared()
{
    static bench_state state;
    return state;
}

// Lines of 40 to 200 characters, sentences of words or comma-separated tags, some with
// umlauts; the same text every run, cut to `bytes` on a character's boundary.
std::string caption_text(std::size_t bytes)
{
    static constexpr const char* words[] = {
        "ein",    "Foto",   "vom",         "Strand",   "bei",    "Sonnenuntergang",
        "mit",    "Möwen",  "über",        "dem",      "Wasser", "und",
        "Dünen",  "im",     "Hintergrund", "eine",     "Fähre",  "legt",
        "am",     "Hafen",  "an",          "grüne",    "Bäume",  "vor",
        "blauem", "Himmel", "weiße",       "Wolken",   "Straße", "Brücke",
        "a",      "photo",  "of",          "the",      "beach",  "at",
        "sunset", "two",    "people",      "walking",  "along",  "shore",
        "Größe",  "schön",  "Licht",       "Schatten", "Häuser", "Öl",
    };
    static constexpr const char* tags[] = {
        "landscape",   "portrait",   "outdoor",    "Natur",       "Küste",    "golden hour",
        "high detail", "35mm",       "bokeh",      "Frühling",    "Herbst",   "Spaziergang",
        "wide angle",  "soft light", "film grain", "Straßenfoto", "Menschen", "Abendrot",
    };
    constexpr std::size_t word_count = sizeof words / sizeof words[0];
    constexpr std::size_t tag_count = sizeof tags / sizeof tags[0];
    std::mt19937 random(20260611);
    std::string text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        const std::size_t length = 40 + random() % 161;
        const std::size_t start = text.size();
        if (random() % 3 == 0) {
            while (text.size() - start < length) {
                if (text.size() != start)
                    text += ", ";
                text += tags[random() % tag_count];
            }
        } else {
            std::string sentence;
            while (sentence.size() < length) {
                if (!sentence.empty())
                    sentence += ' ';
                sentence += words[random() % word_count];
            }
            sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
            text += sentence;
            text += '.';
        }
        text += '\n';
    }
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

double now_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median_of(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The heap in use (small blocks and mapped ones), in bytes.
double heap_bytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double resident_bytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stod(line.substr(6)) * 1024;
    return -1;
}

bool make_folders()
{
    for (const caption_size& size : sizes) {
        auto folder = std::make_unique<app_bench::disk_folder>(
            (std::string("bench-typing-") + size.name).c_str());
        const std::string text = caption_text(size.bytes);
        std::ofstream(folder->path() / "bild.txt", std::ios::binary) << text;
        if (!picture_files::write_picture((folder->path() / "bild.png").string(), 64, 48) ||
            fs::file_size(folder->path() / "bild.txt") != text.size())
            return false;
        shared().captions[size.name] = text;
        shared().folders[size.name] = std::move(folder);
    }
    return true;
}

void settle()
{
    QCoreApplication::processEvents();
}

// OpenFolder of the folder of `size`, read afresh: its session file goes first, as before
// the folder's first open.
void open_folder(const std::string& size)
{
    const fs::path& folder = shared().folders.at(size)->path();
    std::error_code ignored;
    fs::remove(folder / "session.json.bin", ignored);
    shared().form->OpenFolder(trovix::path_t(folder.u16string()));
    settle();
    shared().shown = size;
}

QPlainTextEdit* first_caption_box()
{
    const TLumivant_MainForm& form = *shared().form;
    if (form.FItemViews.empty() || form.FItemViews.front()->FItem == nullptr)
        return nullptr;
    return qobject_cast<QPlainTextEdit*>(form.FItemViews.front()->FMemo->widget());
}

int characters(const QString& text)
{
    return static_cast<int>(text.size());
}

// The caption box of row 1 showing the caption of `size` whole, or null.
QPlainTextEdit* caption_box(const std::string& size)
{
    if (shared().shown != size)
        open_folder(size);
    QPlainTextEdit* const box = first_caption_box();
    const QString expected = QString::fromStdString(shared().captions.at(size));
    if (box == nullptr || box->document()->characterCount() != characters(expected) + 1)
        return nullptr;
    return box;
}

// A bare QPlainTextEdit set up as the caption box is, holding the caption of `size`.
std::unique_ptr<QPlainTextEdit> floor_box(const std::string& size, bool with_text)
{
    auto box = std::make_unique<QPlainTextEdit>();
    if (const QPlainTextEdit* const model = first_caption_box()) {
        box->resize(model->size());
        box->setFont(model->font());
        box->setLineWrapMode(model->lineWrapMode());
        box->setWordWrapMode(model->wordWrapMode());
    }
    if (with_text)
        box->setPlainText(QString::fromStdString(shared().captions.at(size)));
    settle();
    return box;
}

// A key pressed and released in `box` as the user's keyboard delivers it, then what it left
// for the event loop.
void press(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(box, key, modifiers);
    settle();
}

void type_letter(QWidget* box)
{
    QTest::keyClicks(box, QStringLiteral("x"));
    settle();
}

struct key_pair {
    std::function<void(QWidget*)> before; // untimed, may be empty
    std::function<void(QWidget*)> timed;
    std::function<void(QWidget*)> after; // untimed, may be empty
};

key_pair pair_of(const std::string& key)
{
    const auto backspace = [](QWidget* box) { press(box, Qt::Key_Backspace); };
    const auto undo = [](QWidget* box) { press(box, Qt::Key_Z, Qt::ControlModifier); };
    if (key == "letter")
        return {{}, type_letter, backspace};
    if (key == "backspace")
        return {type_letter, backspace, {}};
    if (key == "enter")
        return {{}, [](QWidget* box) { press(box, Qt::Key_Return); }, backspace};
    if (key == "paste")
        return {{}, [](QWidget* box) { press(box, Qt::Key_V, Qt::ControlModifier); }, undo};
    return {type_letter, undo, {}};
}

// Times `key` once an iteration in `box`, the caret where it is; false when a
// pair did not leave the text's length as it was.
bool time_keys(benchmark::State& state, QPlainTextEdit* box, const std::string& key,
               std::vector<double>& seconds)
{
    const key_pair pair = pair_of(key);
    const int length = box->document()->characterCount();
    for (auto _ : state) {
        if (pair.before)
            pair.before(box);
        const double begin = now_s();
        pair.timed(box);
        const double elapsed = now_s() - begin;
        if (pair.after)
            pair.after(box);
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        if (box->document()->characterCount() != length) {
            state.SkipWithError("the caption's length changed");
            return false;
        }
    }
    return true;
}

void report_median(benchmark::State& state, const std::string& name,
                   const std::vector<double>& seconds)
{
    const double ms = median_of(seconds) * 1e3;
    shared().median_ms[name] = ms;
    state.counters["median_ms"] = ms;
}

void BM_Typing(benchmark::State& state, const std::string& key, const std::string& size)

{
    QApplication::clipboard()->setText(QString::fromUtf16(pasted_word));
    QPlainTextEdit* const box = caption_box(size);
    if (box == nullptr) {
        state.SkipWithError("the caption box does not show the whole caption");
        return;
    }
    TMemo& memo = *shared().form->FItemViews.front()->FMemo;
    memo.SelStart = static_cast<int>(memo.Text.get().str().size() / 2);
    std::vector<double> seconds;
    if (time_keys(state, box, key, seconds))
        report_median(state, std::string("typing/") + key + "/" + size, seconds);
}

void BM_Floor(benchmark::State& state, const std::string& key, const std::string& size)
{
    QApplication::clipboard()->setText(QString::fromUtf16(pasted_word));
    if (shared().shown.empty())
        caption_box(size); // the caption box to copy the font and size from
    const std::unique_ptr<QPlainTextEdit> box = floor_box(size, true);
    QTextCursor caret = box->textCursor();
    caret.setPosition(box->document()->characterCount() / 2);
    box->setTextCursor(caret);
    std::vector<double> seconds;
    if (time_keys(state, box.get(), key, seconds))
        report_median(state, std::string("floor/") + key + "/" + size, seconds);
}

// 300 separate steps in the 8 MiB caption: a letter or Enter, each followed by Down so that
// no two join into one; the heap and resident memory above the state right after opening.
void BM_Memory(benchmark::State& state)
{
    for (auto _ : state) {
        open_folder(large);
        QPlainTextEdit* const box = caption_box(large);
        if (box == nullptr) {
            state.SkipWithError("the caption box does not show the whole caption");
            return;
        }
        TMemo& memo = *shared().form->FItemViews.front()->FMemo;
        memo.SelStart = static_cast<int>(memo.Text.get().str().size() / 2);
        const int length = box->document()->characterCount();
        const double heap = heap_bytes();
        const double resident = resident_bytes();
        const double begin = now_s();
        for (int step = 0; step < memory_steps; ++step) {
            if (step % 2 == 0)
                type_letter(box);
            else
                press(box, Qt::Key_Return);
            press(box, Qt::Key_Down);
        }
        shared().memory_steps_s = now_s() - begin;
        shared().heap_growth_mb = (heap_bytes() - heap) / 1e6;
        shared().rss_growth_mb = (resident_bytes() - resident) / 1e6;
        state.SetIterationTime(shared().memory_steps_s);
        state.counters["heap_growth_MB"] = shared().heap_growth_mb;
        state.counters["rss_growth_MB"] = shared().rss_growth_mb;
        if (box->document()->characterCount() != length + memory_steps)
            state.SkipWithError("not every step changed the caption");
        open_folder(large); // the edited caption gone, for what runs next
    }
}

void BM_Open(benchmark::State& state)
{
    std::vector<double> seconds;
    for (auto _ : state) {
        const fs::path& folder = shared().folders.at(large)->path();
        std::error_code ignored;
        fs::remove(folder / "session.json.bin", ignored);
        const double begin = now_s();
        shared().form->OpenFolder(trovix::path_t(folder.u16string()));
        settle();
        const double elapsed = now_s() - begin;
        shared().shown = large;
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    if (caption_box(large) == nullptr) {
        state.SkipWithError("the caption box does not show the whole caption");
        return;
    }
    report_median(state, std::string("open/") + large, seconds);
}

void BM_FloorOpen(benchmark::State& state)
{
    if (shared().shown.empty())
        caption_box(large);
    const QString text = QString::fromStdString(shared().captions.at(large));
    std::vector<double> seconds;
    for (auto _ : state) {
        const std::unique_ptr<QPlainTextEdit> box = floor_box(large, false);
        const double begin = now_s();
        box->setPlainText(text);
        settle();
        const double elapsed = now_s() - begin;
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    report_median(state, std::string("floor/open/") + large, seconds);
}

void print_summary()
{
    const std::map<std::string, double>& ms = shared().median_ms;
    std::printf("\nMedian per keystroke, caret in the middle of the caption of row 1 (ms)\n");
    std::printf("%-10s %-6s %12s %12s %10s  %s\n", "key", "size", "ours", "floor", "ratio",
                "target");
    for (const caption_size& size : sizes) {
        const std::string target = std::strcmp(size.name, "1MiB") == 0   ? "<= 2 ms"
                                   : std::strcmp(size.name, "8MiB") == 0 ? "<= 16 ms"
                                                                         : "-";
        for (const key_kind& key : key_kinds) {
            const std::string tail = std::string("/") + key.name + "/" + size.name;
            const auto ours = ms.find("typing" + tail);
            const auto floor = ms.find("floor" + tail);
            if (ours == ms.end() && floor == ms.end())
                continue;
            char ours_text[32] = "-";
            char floor_text[32] = "-";
            char ratio_text[32] = "-";
            if (ours != ms.end())
                std::snprintf(ours_text, sizeof ours_text, "%.3f", ours->second);
            if (floor != ms.end())
                std::snprintf(floor_text, sizeof floor_text, "%.3f", floor->second);
            if (ours != ms.end() && floor != ms.end() && floor->second > 0)
                std::snprintf(ratio_text, sizeof ratio_text, "%.1f", ours->second / floor->second);
            std::printf("%-10s %-6s %12s %12s %10s  %s\n", key.what, size.name, ours_text,
                        floor_text, ratio_text, target.c_str());
        }
    }
    const auto open = ms.find("open/8MiB");
    const auto floor_open = ms.find("floor/open/8MiB");
    if (open != ms.end() || floor_open != ms.end()) {
        std::printf("\nOpening a folder whose first row holds the 8 MiB caption (median ms)\n");
        if (open != ms.end())
            std::printf("OpenFolder: %.1f ms (target <= 1000 ms)\n", open->second);
        if (floor_open != ms.end())
            std::printf("QPlainTextEdit::setPlainText alone: %.1f ms\n", floor_open->second);
        if (open != ms.end() && floor_open != ms.end() && floor_open->second > 0)
            std::printf("ratio: %.1f\n", open->second / floor_open->second);
    }
    if (shared().memory_steps_s >= 0)
        std::printf("\nMemory after %d separate edit steps in the 8 MiB caption (%.1f s): "
                    "heap grew %.1f MB, resident %.1f MB (target <= 50 MB)\n",
                    memory_steps, shared().memory_steps_s, shared().heap_growth_mb,
                    shared().rss_growth_mb);
    if (shared().messages != 0)
        std::printf("\n%d message boxes were asked (answered Cancel)\n", shared().messages);
}

void add(const std::string& name, const std::function<void(benchmark::State&)>& function,
         int iterations)
{
    benchmark::RegisterBenchmark(name.c_str(), function)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(iterations);
}

} // namespace

int main(int argc, char** argv)
{
    shared().home = fs::path(LUMIVANT_BUILD_DIR) / "bench-typing-home";
    fs::create_directories(shared().home);
    const int result = app_bench::run_with_main_window(
        "bench_typing", shared().home,
        [] {
            if (make_folders())
                return true;
            std::fprintf(stderr, "cannot make the caption folders\n");
            return false;
        },
        [&](TLumivant_MainForm& window) {
            const vcl::scoped_message_dialog no_questions([](const vcl::message_request&) {
                ++shared().messages;
                return mrCancel;
            });
            shared().form = &window;
            // Each key with its floor right after it, the small captions first.
            for (const caption_size& size : sizes)
                for (const key_kind& key : key_kinds) {
                    const std::string tail = std::string("/") + key.name + "/" + size.name;
                    const std::string key_name = key.name;
                    const std::string size_name = size.name;
                    add(
                        "typing" + tail,
                        [key_name, size_name](benchmark::State& state) {
                            BM_Typing(state, key_name, size_name);
                        },
                        size.keys);
                    add(
                        "floor" + tail,
                        [key_name, size_name](benchmark::State& state) {
                            BM_Floor(state, key_name, size_name);
                        },
                        size.keys);
                }
            add(std::string("memory/") + large, BM_Memory, 1);
            add(std::string("open/") + large, BM_Open, open_runs);
            add(std::string("floor/open/") + large, BM_FloorOpen, open_runs);
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            print_summary();
            // The window goes with a small caption shown, nothing modified.
            open_folder(sizes[0].name);
        });
    shared().folders.clear();
    std::error_code ignored;
    fs::remove_all(shared().home, ignored);
    return result;
}
