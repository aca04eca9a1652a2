// Hostile raw bitmap records: reading must fail cleanly, never crash or allocate what the
// stream does not hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "trovix/image.h"

namespace image = trovix::windows::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    image::factory fac(COINIT_APARTMENTTHREADED);
    image::byte_stream stream;
    if (size != 0)
        stream.write(data, size);
    image::bitmap_ptr target;
    if (fac.read_bitmap(stream, target) == S_OK) {
        // A record that was accepted must be a whole picture.
        image::rect_t picture{};
        if (fac.get_size(target.get(), picture) != S_OK || picture.width == 0)
            __builtin_trap();
    }
    return 0;
}

// Valid records of the formats in use, for the mutations to start from.
std::size_t fuzz_seed_count()
{
    return 3;
}

std::vector<std::uint8_t> fuzz_seed(std::size_t index)
{
    static const struct {
        std::uint32_t width, height;
        GUID format;
    } seeds[] = {{7, 5, GUID_WICPixelFormat16bppBGR565},
                 {3, 2, GUID_WICPixelFormat24bppBGR},
                 {4, 4, GUID_WICPixelFormat32bppBGR}};
    image::factory fac(COINIT_APARTMENTTHREADED);
    image::bitmap_ptr source;
    image::byte_stream stream;
    std::vector<std::uint8_t> bytes;
    const auto& seed = seeds[index % 3];
    if (fac.create_bitmap({0, 0, seed.width, seed.height}, seed.format, source) != S_OK ||
        fac.write_bitmap(source, stream) != S_OK)
        return bytes;
    bytes.resize(stream.size());
    stream.read(bytes.data(), bytes.size());
    return bytes;
}
