// The session file as the way in: any bytes found as "session.json.bin" in a folder go
// through OpenFolder, then through what a user does next (insert, undo, scroll, save, close).
// Nothing may crash, hang or write outside the folder; the window stays usable.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/app_window.h"
#include "fuzz/fuzz_seeds.h"
#include "trovix/json/binary.h"
#include "json/writer_tree.h"

namespace {

using namespace trovix::json;
using json_test::add;
using json_test::add_array;
using json_test::add_boolean;
using json_test::add_integer;
using json_test::add_object;
using json_test::add_string;

std::vector<std::uint8_t> bytes_of(const node& root)
{
    std::ostringstream out;
    write_binary_json(out, &root);
    const std::string bytes = out.str();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A session as the window writes it, from another folder (the paths are rebased).
std::vector<std::uint8_t> usual_session()
{
    node root;
    node* items = add_array(&root, "items");
    node* item = add_object(items);
    add_string(item, "image", "/home/u/Bilder/strand.png");
    add_string(item, "info_text", "Strand am Abend");
    node* memory = add_array(item, "memory");
    add_string(memory, "", "eins");
    add_string(memory, "", "zwei");
    add_boolean(item, "modified", true);
    item = add_object(items);
    add_string(item, "image", "/home/u/Bilder/wald.jpg");
    add_array(item, "memory");
    add_boolean(item, "modified", false);
    add_boolean(&root, "use_filter", true);
    add_boolean(&root, "use_regex", true);
    add_string(&root, "filter", "str(");
    return bytes_of(root);
}

// Every key with the wrong type, items that are no objects, names that are no file names.
std::vector<std::uint8_t> odd_session()
{
    node root;
    node* items = add_array(&root, "items");
    add_integer(items, "", 5);
    add_string(items, "", "strand.png");
    add_array(items, "");
    node* item = add_object(items);
    add_integer(item, "image", 7);
    add_integer(add_array(item, "info_text"), "", 1);
    add_string(item, "memory", "m");
    add_string(item, "modified", "ja");
    add_object(items);
    item = add_object(items);
    add_string(item, "image", "..");
    add_string(item, "info_text", "t");
    add_boolean(item, "modified", true);
    item = add_object(items);
    add_string(item, "image", "/x/y\\..\\strand.png");
    node* memory = add_array(item, "memory");
    for (int i = 0; i < 12; ++i)
        add_integer(memory, "", i);
    add_boolean(item, "modified", true);
    add_integer(&root, "use_filter", 1);
    add(&root, "filter", jt_null);
    return bytes_of(root);
}

// A document without an "items" array: set aside, the folder scanned.
std::vector<std::uint8_t> foreign_session()
{
    node root;
    add_object(&root, "items");
    add_string(&root, "last_open", "/home/u");
    return bytes_of(root);
}

} // namespace

std::size_t fuzz_seed_count()
{
    return 3;
}

std::vector<std::uint8_t> fuzz_seed(std::size_t index)
{
    switch (index) {
    case 0:
        return usual_session();
    case 1:
        return odd_session();
    default:
        return foreign_session();
    }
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
    lumivant_test::put_file(window.folder() / "session.json.bin",
                            std::string(reinterpret_cast<const char*>(data), size));
    // "No" to the close question: the edits are dropped and the session file goes.
    const fuzz_app::answered_messages answers(mrNo);
    try {
        form.OpenFolder(window.folder_path());
        form.mmoInsert->Text = UnicodeString(u"\u00BBneu\u00AB ");
        form.amAnfang1Click(form.amAnfang1);
        form.amEnde1Click(form.amEnde1);
        form.Rck1Click(form.Rck1);
        int last = form.scrlbrItems->Max;
        form.scrlbrItemsScroll(form.scrlbrItems, scEndScroll, last);
        form.nderungspeichern1Click(form.nderungspeichern1);
        bool can_close = false;
        form.FormCloseQuery(&form, can_close);
    } catch (...) {
        // In the program the form library's dispatch shows it; what counts here is that
        // nothing crashed.
    }
    return 0;
}
