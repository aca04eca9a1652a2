// Thumbnails as the rows make them: decode, fit into 140 x 140 with the cubic scaler,
// convert to 16bppBGR565. Pictures of 4000 x 3000 as baseline JPEG (quality 90), PNG
// (RGB, 8 bit) and 24-bit BMP, generated here. libvips' vips_thumbnail to 140 x 140 is
// measured in the same run; the ratios and the JPEG path's peak memory are printed last.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

#include "com/objbase.h"
#include "com/shlwapi.h"
#include "common/scratch_folder.h"
#include "wic/com_support.h"
#include "wic/fixtures.h"
#include "wic/imaging.h"

#ifdef LUMIVANT_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

using wic::ref;

// The pictures are 4000 x 3000, a 4:3 landscape, so fit() gives every thumbnail 140 x 105.
constexpr UINT picture_width = 4000;
constexpr UINT picture_height = 3000;
constexpr UINT box = 140;

// The picture files by format name.
std::map<std::string, std::string>& files()
{
    // Filled by make_files before any benchmark runs and read by each benchmark through its format
    // key. In the --peak-rss child it stays empty, because that path comes from the command line.
    static std::map<std::string, std::string> paths;
    return paths;
}

// Smooth shapes with fine noise, so the files compress like photographs.
wic_test::picture photo_like()
{
    // The fixed seed makes the noise, and so the encoded file sizes, the same on every run. Each
    // pixel draws one offset in -4..4 that is added to all three channels, then clamped to 0..255.
    std::mt19937 noise(7);
    return wic_test::make_picture(picture_width, picture_height, [&](UINT x, UINT y) {
        const int n = int(noise() % 9) - 4;
        const auto channel = [&](double v) { return BYTE(std::clamp(int(v) + n, 0, 255)); };
        return wic_test::rgba{channel(128 + 90 * std::sin(x / 97.0) * std::cos(y / 131.0)),
                              channel(120 + 100 * std::sin((x + 2 * y) / 211.0)),
                              channel(100 + 80 * std::cos((3 * x - y) / 157.0)), 255};
    });
}

void write_file(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The picture is built once and encoded three times, so all formats hold the same pixels and
// differ only in how they are stored.
void make_files(const lumivant_test::scratch_folder& folder)
{
    const wic_test::picture p = photo_like();
    const std::pair<const char*, std::vector<BYTE>> encoded[] = {
        {"jpeg", wic_test::encode_jpeg(p, 90)},
        {"png", wic_test::encode_png(p, 3)},
        {"bmp", wic_test::encode_bmp(p, 24)},
    };
    for (const auto& [name, bytes] : encoded) {
        const std::string path = folder.file(std::string("picture.") + name);
        write_file(path, bytes);
        // Records the path under the format name that BM_Lumivant, BM_Vips and report_peaks look
        // up.
        files()[name] = path;
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
}

// The fit of the picture layer: keep the aspect ratio, fill the box in one direction.
void fit(UINT sw, UINT sh, UINT& w, UINT& h)
{
    w = box;
    h = box;
    // Comparing the cross products box*sh and box*sw in 64 bits decides which side is longer
    // without any rounding.
    const long long d = (long long)box * sh - (long long)box * sw;
    if (d > 0)
        w = UINT((unsigned long long)box * sw / sh);
    else if (d < 0)
        h = UINT((unsigned long long)box * sh / sw);
}

// One thumbnail through the imaging layer, as the loader's worker runs it.
bool lumivant_thumbnail(IWICImagingFactory* factory, const std::string& path)
{
    const std::u16string wide(path.begin(), path.end());
    ref<IStream> stream;
    if (SHCreateStreamOnFileEx(wide.c_str(), 0x40, 0x80, FALSE, nullptr, stream.put()) != S_OK)
        return false;
    ref<IWICBitmapDecoder> decoder;
    ref<IWICBitmapFrameDecode> frame;
    ref<IWICBitmap> picture, scaled, converted;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad, picture.put())))
        return false;
    // With WICBitmapCacheOnLoad, picture already holds the decoded pixels, so the decoder chain is
    // released before scaling. Only the full-size bitmap stays alive while the scaled copy is
    // made.
    frame.reset();
    decoder.reset();
    stream.reset();
    UINT sw = 0, sh = 0, w = 0, h = 0;
    picture->GetSize(&sw, &sh);
    fit(sw, sh, w, h);
    ref<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(scaler.put())) ||
        FAILED(
            scaler->Initialize(picture.get(), w, h, WICBitmapInterpolationModeHighQualityCubic)) ||
        FAILED(factory->CreateBitmapFromSource(scaler.get(), WICBitmapCacheOnLoad, scaled.put())))
        return false;
    // Likewise, scaled holds its own pixels, so the full-size picture is dropped before the format
    // conversion.
    scaler.reset();
    picture.reset();
    ref<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(scaled.get(), GUID_WICPixelFormat16bppBGR565,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad,
                                               converted.put())))
        return false;
    UINT tw = 0, th = 0;
    converted->GetSize(&tw, &th);
    // The run counts as successful only when the converted bitmap has exactly the size fit() asked
    // for.
    return tw == w && th == h;
}

void BM_Lumivant(benchmark::State& state, const char* format)
{
    ref<IWICImagingFactory> factory;
    // The factory is made once per benchmark, outside the timed loop, so each iteration times only
    // the stream, decode, scale and convert steps.
    wic::create_imaging_factory(IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
    for (auto _ : state)
        if (!lumivant_thumbnail(factory.get(), files()[format]))
            state.SkipWithError("thumbnail failed");
}

#ifdef LUMIVANT_HAVE_VIPS
void BM_Vips(benchmark::State& state, const char* format)
{
    for (auto _ : state) {
        VipsImage* out = nullptr;
        // vips_thumbnail is given 140 as both width and height, so it fits into the same box. The
        // write to memory below makes libvips actually compute the pixels, so both sides do
        // comparable work.
        if (vips_thumbnail(files()[format].c_str(), &out, int(box), "height", int(box), nullptr) !=
            0) {
            state.SkipWithError("vips_thumbnail failed");
            break;
        }
        std::size_t size = 0;
        void* memory = vips_image_write_to_memory(out, &size);
        g_free(memory);
        g_object_unref(out);
        benchmark::DoNotOptimize(size);
    }
}
#endif

// Peak resident memory that one JPEG thumbnail adds, from a reset high-water mark.
long kilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Runs in a fresh process (the benchmark started again with --peak-rss <file>), so that
// the heap left by generating the pictures does not hide what one thumbnail needs.
int measure_peak(const std::string& path)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ref<IWICImagingFactory> factory;
    wic::create_imaging_factory(IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
    const long before = kilobytes("VmRSS:");
    // VmHWM read after the thumbnail is the process's peak so far, which includes the setup above,
    // so the printout shows it both whole and minus the VmRSS taken before.
    const bool ok = lumivant_thumbnail(factory.get(), path);
    const long peak = kilobytes("VmHWM:");
    std::printf("%s: peak RSS %.2f MB, %.2f MB above the %.2f MB before the thumbnail\n",
                path.c_str(), peak / 1024.0, (peak - before) / 1024.0, before / 1024.0);
    factory.reset();
    CoUninitialize();
    // The return value becomes the child's exit status, which report_peaks tests.
    return ok ? 0 : 1;
}

void report_peaks(const char* self)
{
    // Flushing first keeps this process's buffered output ahead of the child's lines on a shared
    // stdout.
    std::fflush(stdout);
    for (const char* format : {"jpeg", "png"}) {
        // Starts this same binary with --peak-rss, which main checks before generating any
        // pictures. Only JPEG and PNG are measured.
        const std::string command = std::string(self) + " --peak-rss " + files()[format];
        if (std::system(command.c_str()) != 0)
            std::printf("%s: peak RSS not measured\n", format);
    }
}

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the mean stands for the benchmark.
        for (const Run& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean"))
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void print_ratios() const
    {
        for (const char* format : {"jpeg", "png", "bmp"}) {
            const auto ours = times_.find(std::string("Lumivant/") + format);
            const auto peer = times_.find(std::string("Vips/") + format);
            // Both sides must have a time. Without libvips no Vips/ runs exist and nothing is
            // printed.
            if (ours == times_.end() || peer == times_.end())
                continue;
            // A ratio above 1 means the imaging layer was slower than libvips. The times are in
            // milliseconds, each benchmark's Unit.
            std::printf("%-5s lumivant %8.2f ms  libvips %8.2f ms  ratio %.2fx\n", format,
                        ours->second, peer->second, ours->second / peer->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    // Checked before anything else, so the child process skips picture generation and COM setup
    // for the benchmarks.
    if (argc == 3 && std::string(argv[1]) == "--peak-rss")
        return measure_peak(argv[2]);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const lumivant_test::scratch_folder folder;
    make_files(folder);
    // readlink does not write a terminating NUL. The zeroed buffer and the length of sizeof - 1
    // keep the path terminated.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) > 0)
        report_peaks(self);
    std::fflush(stdout);
#ifdef LUMIVANT_HAVE_VIPS
    if (VIPS_INIT(argv[0]) != 0)
        return 1;
    vips_cache_set_max(0); // every call must decode again
    std::printf("libvips %s, %d threads\n", vips_version_string(), vips_concurrency_get());
#endif
    for (const char* format : {"jpeg", "png", "bmp"}) {
        benchmark::RegisterBenchmark((std::string("Lumivant/") + format).c_str(), BM_Lumivant,
                                     format)
            ->Unit(benchmark::kMillisecond);
#ifdef LUMIVANT_HAVE_VIPS
        benchmark::RegisterBenchmark((std::string("Vips/") + format).c_str(), BM_Vips, format)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    // Initialize comes after registration and consumes the benchmark flags from argv.
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
#ifdef LUMIVANT_HAVE_VIPS
    vips_shutdown();
#endif
    CoUninitialize();
    return 0;
}
