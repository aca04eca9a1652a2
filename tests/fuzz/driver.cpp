// Stand-in for libFuzzer when the compiler has none: feeds random and mutated inputs
// to the target for a fixed number of runs with a fixed seed, so a run is repeatable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "fuzz/fuzz_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    // A second argument seeds the mutations, so that several runs in parallel differ.
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    std::vector<std::vector<std::uint8_t>> seeds;
    for (std::size_t i = 0; i < fuzz_seed_count(); ++i)
        seeds.push_back(fuzz_seed(i));
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());

    std::vector<std::uint8_t> input;
    for (long run = 0; run < runs; ++run) {
        if (!seeds.empty() && run % 4 != 0) {
            input = seeds[random() % seeds.size()];
            const int edits = 1 + static_cast<int>(random() % 8);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const std::size_t at = random() % input.size();
                switch (random() % 4) {
                case 0:
                    input[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1:
                    input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                case 2:
                    input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                                 static_cast<std::uint8_t>(random()));
                    break;
                default:
                    input.resize(at);
                    break;
                }
            }
        } else {
            input.resize(random() % 512);
            for (auto& byte : input)
                byte = static_cast<std::uint8_t>(random());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld runs done\n", runs);
    return 0;
}
