// Writes a fuzz target's seeds into a folder, one file each: the corpus that libFuzzer
// starts from, so that its mutations reach past the headers from the first run on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < fuzz_seed_count(); ++i) {
        const std::vector<std::uint8_t> seed = fuzz_seed(i);
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()),
                  static_cast<std::streamsize>(seed.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write seed %zu\n", i);
            return 1;
        }
    }
    return 0;
}
