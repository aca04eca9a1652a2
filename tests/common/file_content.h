#pragma once
// Whole-file reads and writes for fixtures, byte for byte.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lumivant_test {

inline std::string file_content(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void put_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace lumivant_test
