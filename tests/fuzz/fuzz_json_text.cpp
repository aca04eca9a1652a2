// Fuzz target for the JSON text reader: any input must parse or fail cleanly, and whatever
// was read must be written as text that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "trovix/json/node.h"
#include "trovix/json/text_reader.h"
#include "trovix/json/text_writer.h"

namespace {

using trovix::json::node;

bool holds_real(const node* item)
{
    if (item->data.is_type(trovix::json::jt_real))
        return true;
    if (!item->data.is_type(trovix::json::jt_nodes))
        return false;
    for (const node* child : *item->data.nodes_ptr())
        if (holds_real(child))
            return true;
    return false;
}

bool parse(const std::string& text, node& root)
{
    return trovix::json::_intern::parse_json_text(text.data(), text.data() + text.size(), root);
}

const char* const seeds[] = {
    R"({"application": {"window": {"left": -8, "width": 850}, "gui": {"preview": true}},
        "last_open": "\/home\/u\/Bilder \u00E9\uD83D\uDE00"})",
    R"({"items": [{"image": "a.png", "memory": ["", "x\ty"], "modified": false},{}],
        "use_filter": true, "n": null, "r": [1.5, -.5, 2e3, 1., +7, 007]})",
    R"({, "a": [[[]], {"b": {"c": [1, [2, [3]]]}}], "s": "\x41\q\"\\\u12", "t": True})",
};

} // namespace

std::size_t fuzz_seed_count()
{
    return std::size(seeds);
}

std::vector<std::uint8_t> fuzz_seed(std::size_t index)
{
    const std::string text = seeds[index];
    return {text.begin(), text.end()};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    node root;
    const bool read = parse(input, root);

    // Even a partial tree must be written as text that reads back.
    std::string first;
    if (trovix::json::write_json_text(first, &root, false, true) != 0)
        std::abort();
    node again;
    if (!parse(first, again))
        std::abort();
    std::string second;
    if (trovix::json::write_json_text(second, &again, false, true) != 0)
        std::abort();
    // Reals may move in their last digit; everything else comes back byte for byte.
    if (read && !holds_real(&root) && first != second)
        std::abort();
    return 0;
}
