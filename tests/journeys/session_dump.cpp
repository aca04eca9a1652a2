// Prints a session file as the journeys check it: one line per item, "name|modified|caption",
// then the filter keys when present. Exit 1 when the file does not load.
#include <cstdio>
#include <string>

#include "trovix/json/binary.h"
#include "trovix/json/node.h"
#include "trovix/json/node_path.h"

using namespace trovix::json;

// Prints one "name|modified|caption" line per element of the top-level items array, then
// use_filter, use_regex and filter, each only when present; exits 2 on a wrong argument count and
// 1 when the load fails or throws.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: session_dump SESSION_FILE\n");
        return 2;
    }
    const std::string os(argv[1]);
    // Each byte of the argument is widened to one UTF-16 unit, so only ASCII paths keep their
    // meaning.
    const trovix::path_t path(std::u16string(os.begin(), os.end()));
    node root;
    try {
        if (!load_json_binary(path, &root))
            return 1;
    } catch (...) {
        return 1;
    }
    if (const node* items = find_child(&root, node_search::by_name("items"));
        items != nullptr && items->data.holds_nodes()) {
        for (const node* item : items->data.nodes_ptr()->items) {
            const std::string image = string_or_empty(find_node_by_path(item, "image"));
            const node* modified = find_node_by_path(item, "modified");
            // Prints only what follows the last slash or backslash; with neither, npos + 1 wraps
            // to 0 and the whole string is printed. modified prints 1 only for a boolean true, 0
            // when missing or of another type.
            std::printf("%s|%d|%s\n", image.substr(image.find_last_of("\\/") + 1).c_str(),
                        modified != nullptr && modified->data.is_type(jt_boolean) &&
                            modified->data.value.boolean,
                        string_or_empty(find_node_by_path(item, "info_text")).c_str());
        }
    }
    for (const char* key : {"use_filter", "use_regex"})
        if (const node* flag = find_child(&root, node_search::by_name(key)))
            std::printf("%s=%d\n", key, flag->data.is_type(jt_boolean) && flag->data.value.boolean);
    if (const node* filter = find_child(&root, node_search::by_name("filter")))
        std::printf("filter=%s\n", string_or_empty(filter).c_str());
    return 0;
}
