#pragma once
// The seeds of a fuzz target: valid inputs, so that mutations reach past the headers. Every
// target defines both; the seed writer and the stand-in driver call them.

#include <cstddef>
#include <cstdint>
#include <vector>

std::size_t fuzz_seed_count();
std::vector<std::uint8_t> fuzz_seed(std::size_t index);
