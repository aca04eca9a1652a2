// The options file as the way in: any bytes as "option.json" go through LoadOptions, as at
// the start of the program, then SaveOptions writes them back and they load again. Nothing
// may crash or hang; a window position and size from the file stay usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/options_file.h"
#include "fuzz/app_window.h"
#include "fuzz/fuzz_seeds.h"
#include "trovix/filesystem.h"
#include "trovix/json/text_reader.h"

namespace {

namespace fs = std::filesystem;

const char* const seeds[] = {
    "\xEF\xBB\xBF{\n  \"application\": {\n    \"output\": {\n      \"encoding\": 2\n    },\n"
    "    \"window\": {\n      \"left\": 40,\n      \"top\": 30,\n      \"width\": 900,\n"
    "      \"height\": 700\n    },\n    \"gui\": {\n      \"preview\": true,\n"
    "      \"scroll_page\": true\n    }\n  },\n  \"last_open\": \"@FOLDER@\"\n}\n",
    "{\"application\": {\"output\": {\"encoding\": -1}, \"window\": {\"left\": -2147483648, "
    "\"top\": 1e300, \"width\": \"900\", \"height\": 0}, \"gui\": {\"preview\": null, "
    "\"scroll_page\": [true]}}, \"last_open\": 5}",
    ("{\"application\": {\"output\": {\"encoding\": 4}, \"window\": {\"left\": 99999999999, "
     "\"width\": 2147483647, \"height\": -2147483648}}, \"last_open\": \"/nowhere\\u0000/x\"}"),
    "[{\"application\": 1}, \"last_open\"]",
    "{\"a\": 1, \"b\": 2 null, \"c\": 3}",
    "{\"big\": 12345678901234567890, \"real\": 1e30, \"small\": 1e-20, \"x\": 123.456}",
};

// The inputs whose "last_open" names a folder other than the window's own are passed by:
// the window would open that folder, and write its session file into it.
bool opens_another_folder(const fuzz_app::window& window)
{
    trovix::json::node options;
    try {
        if (!trovix::json::load_json_text(trovix::path_t(window.options_file().u16string()),
                                          options))
            return false;
    } catch (...) {
        return false;
    }
    const trovix::path_t last_open = ReadLastOpen(options);
    return !last_open.empty() && trovix::is_directory(last_open) &&
           last_open != window.folder_path();
}

} // namespace

std::size_t fuzz_seed_count()
{
    return std::size(seeds);
}

std::vector<std::uint8_t> fuzz_seed(std::size_t index)
{
    const std::string seed = seeds[index];
    return std::vector<std::uint8_t>(seed.begin(), seed.end());
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_app::shared_window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_app::window& window = fuzz_app::shared_window();
    TLumivant_MainForm& form = window.form();
    window.reset_folder();
    std::string text(reinterpret_cast<const char*>(data), size);
    // The seeds name the window's own folder by a placeholder.
    const std::string placeholder = "@FOLDER@";
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), window.folder().string());
    lumivant_test::put_file(window.options_file(), text);
    if (opens_another_folder(window))
        return 0;
    const fuzz_app::answered_messages answers(mrNo);
    // As at each start: the options tree is empty before the file is read into it.
    const auto load = [&form] {
        trovix::json::clear_nodes(*form.FOptions.data.nodes_ptr());
        form.LoadOptions();
    };
    const fs::path kept = window.options_file().string() + ".unreadable";
    try {
        load();
        const bool unreadable = form.FOptionsUnreadable;
        form.SaveOptions();
        // A file that did not read is kept byte for byte before the new one is written.
        if (unreadable && lumivant_test::file_content(kept) != text)
            std::abort();
        std::error_code ignored;
        fs::remove(kept, ignored);
        if (!opens_another_folder(window))
            load();
        bool can_close = false;
        form.FormCloseQuery(&form, can_close);
    } catch (...) {
        // In the program the start shows it; what counts here is that nothing crashed.
    }
    return 0;
}
