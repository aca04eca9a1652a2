// Hostile session files: the binary reader must fail cleanly, never crash, hang or
// allocate far beyond the input's size. The root assertion for a scalar top record is
// the one exception it may raise.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "trovix/error.h"
#include "trovix/json/binary.h"
#include "json/writer_tree.h"

using namespace trovix::json;
using json_test::add;

namespace {

std::vector<std::uint8_t> session_seed(bool array_root)
{
    node root;
    if (array_root)
        root.data.state_flags |= sf_array;
    node* items = add(&root, "items", jt_nodes);
    items->data.state_flags |= sf_array;
    node* item = add(items, "", jt_nodes);
    *add(item, "image", jt_string)->data.string_ptr() = "/p/ä.png";
    add(item, "memory", jt_nodes)->data.state_flags |= sf_array;
    add(item, "modified", jt_boolean)->data.value.boolean = true;
    add(&root, "n", jt_integer)->data.value.integer = -5;
    add(&root, "r", jt_real)->data.value.real = 2.5;
    add(&root, "z", jt_null);
    std::ostringstream out;
    write_binary_json(out, &root);
    const std::string bytes = out.str();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

std::size_t fuzz_seed_count()
{
    return 2;
}

std::vector<std::uint8_t> fuzz_seed(std::size_t index)
{
    return session_seed(index == 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Inputs that begin with 'T' get a valid header, so random bytes reach the records.
    if (!bytes.empty() && bytes.front() == 'T') {
        static const std::string header = [] {
            node root;
            std::ostringstream out;
            write_binary_json(out, &root);
            return out.str().substr(0, 129);
        }();
        bytes = header + bytes.substr(1);
    }
    {
        std::istringstream in(bytes);
        node root;
        try {
            read_binary_json(in, &root);
        } catch (const trovix::error&) {
            // A scalar top record cannot retype a root.
        }
        // Whatever was read must write out again.
        std::ostringstream out;
        write_binary_json(out, &root);
    }
    {
        std::istringstream in(bytes);
        node root;
        read_binary_json(in, add(&root, "child", jt_string));
    }
    return 0;
}
