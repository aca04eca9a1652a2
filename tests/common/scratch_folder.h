#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace lumivant_test {

class scratch_folder {
public:
    scratch_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivant-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& root() const { return path_; }
    // The OS path of an entry in the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The path of an entry in the folder, in the library's UTF-16 form.
    std::u16string operator/(const std::string& name) const { return (path_ / name).u16string(); }

private:
    std::filesystem::path path_;
};

} // namespace lumivant_test
