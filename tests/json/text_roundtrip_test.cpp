// JSON text files: saving, loading in every encoding, and write -> read -> write round
// trips of the editor's two documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_content.h"
#include "common/memory_limited_child.h"
#include "common/scratch_folder.h"
#include "trovix/atomic_file.h"
#include "trovix/json/text_reader.h"
#include "trovix/json/text_writer.h"
#include "trovix/text_file.h"
#include "json/writer_tree.h"

namespace {

using namespace json_test;
using lumivant_test::file_content;
using lumivant_test::put_file;
using trovix::path_t;
using trovix::json::load_json_text;
using trovix::json::save_json_text;

std::string dump(const node& root)
{
    std::string text;
    EXPECT_EQ(trovix::json::write_json_text(text, &root, true, true), 0);
    return text;
}

// The mark save_json_text writes ahead of the text.
const std::string mark = "\xEF\xBB\xBF";

TEST(JsonTextFile, SavesWithMarkAndLoadsBack)
{
    lumivant_test::scratch_folder folder;
    const path_t file(folder / "option.json");

    node empty;
    // A non-compact save of an empty root gives the mark and "{\n}".
    ASSERT_TRUE(save_json_text(file, &empty, false));
    EXPECT_EQ(file_content(folder.path() / "option.json"), "\xEF\xBB\xBF{\n}");

    node example;
    fill_example(&example);
    // A compact save writes the mark plus exactly what write_json_text gives, and loading it back
    // dumps the same text.
    ASSERT_TRUE(save_json_text(file, &example, true));
    std::string expected;
    ASSERT_EQ(trovix::json::write_json_text(expected, &example, true, true), 0);
    EXPECT_EQ(file_content(folder.path() / "option.json"), mark + expected);

    node loaded;
    ASSERT_TRUE(load_json_text(file, loaded));
    EXPECT_EQ(dump(loaded), expected);
}

TEST(JsonTextFile, SaveFailuresLeaveTheOldFile)
{
    lumivant_test::scratch_folder folder;
    node root;
    fill_example(&root);

    // A null root fails without creating the file, and a missing folder fails.
    EXPECT_FALSE(save_json_text(path_t(folder / "none.json"), nullptr, false));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "none.json"));
    EXPECT_FALSE(save_json_text(path_t(folder / "missing/option.json"), &root, false));

    put_file(folder.path() / "option.json", "old");
    // With the injected disk-full fault the save fails and the old content stays; the folder still
    // holds that one file, so no temporary file is left.
    trovix::_intern::inject_atomic_file_fault(trovix::_intern::atomic_file_fault::disk_full);
    EXPECT_FALSE(save_json_text(path_t(folder / "option.json"), &root, false));
    EXPECT_EQ(file_content(folder.path() / "option.json"), "old");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1u); // no temporary file left behind
}

TEST(JsonTextFile, LoadRefusals)
{
    lumivant_test::scratch_folder folder;
    std::filesystem::create_directory(folder.path() / "dir");
    put_file(folder.path() / "empty.json", "");
    put_file(folder.path() / "mark.json", mark);
    put_file(folder.path() / "odd.json", std::string("\xFF\xFE{\0}", 5));
    put_file(folder.path() / "array.json", "[1]");
    put_file(folder.path() / "good.json", R"({"a": 1})");
    // Each refused load leaves the root empty: no file, a folder, an empty file, the mark alone,
    // an unreadable byte pattern, and an array document.
    for (const char* name :
         {"nothing.json", "dir", "empty.json", "mark.json", "odd.json", "array.json"}) {
        node root;
        EXPECT_FALSE(load_json_text(path_t(folder / name), root)) << name;
        EXPECT_EQ(dump(root), "{}") << name;
    }
    node root;
    node* member = trovix::json::append_child(&root);
    member->data.set_type(trovix::json::jt_nodes);
    // A valid file still cannot load into a member that is not a root.
    EXPECT_FALSE(load_json_text(path_t(folder / "good.json"), *member));
    EXPECT_TRUE(load_json_text(path_t(folder / "good.json"), root));
}

TEST(JsonTextFile, EveryEncodingReadsTheSame)
{
    lumivant_test::scratch_folder folder;
    const trovix::u8string text("\n{\"name\": \"Stra\xC3\x9F"
                                "e \xF0\x9F\x98\x80\", \"list\": [1, 2.5, true]}\n");
    struct encoding_case {
        const char* file;
        int encoding;
        bool bom;
    };
    const encoding_case cases[] = {{"plain.json", 0, false},
                                   {"mark.json", 0, true},
                                   {"le.json", 1, true},
                                   {"be.json", 2, true}};
    // The same text is written in each encoding, with or without the mark. Each file must load to
    // one tree, which dumps with escapes on.
    for (const auto& c : cases) {
        const path_t path(folder / c.file);
        ASSERT_TRUE(trovix::write_text_file(text, path, c.encoding, c.bom)) << c.file;
        node root;
        ASSERT_TRUE(load_json_text(path, root)) << c.file;
        EXPECT_EQ(dump(root), "{\"name\":\"Stra\\u00DFe \\uD83D\\uDE00\",\"list\":[1,2.5,true]}")
            << c.file;
    }
}

TEST(JsonTextFile, DocumentsRoundTripByteForByte)
{
    lumivant_test::scratch_folder folder;
    // For each of the three documents, save, load and save again must give identical file bytes.
    for (const auto fill : {&fill_options, &fill_session, &fill_example}) {
        node original;
        fill(&original);
        ASSERT_TRUE(save_json_text(path_t(folder / "first.json"), &original, false));

        node loaded;
        ASSERT_TRUE(load_json_text(path_t(folder / "first.json"), loaded));
        ASSERT_TRUE(save_json_text(path_t(folder / "second.json"), &loaded, false));
        EXPECT_EQ(file_content(folder.path() / "second.json"),
                  file_content(folder.path() / "first.json"));

        // The same with the bytes as stored, not only the text written.
        std::string original_raw;
        std::string loaded_raw;
        // Also compared with escapes off, so the stored bytes match, not only their escaped text.
        trovix::json::write_json_text(original_raw, &original, true, false);
        trovix::json::write_json_text(loaded_raw, &loaded, true, false);
        EXPECT_EQ(loaded_raw, original_raw);
    }
}

// After the first write every number stays as it is: reading and writing again changes no
// digit, also over many runs of the program.
TEST(JsonTextFile, NumbersAreAFixedPointAfterTheFirstWrite)
{
    struct number_case {
        const char* stored; // as a hand edit or an older writer left it
        const char* written;
    };
    const number_case cases[] = {
        {"1e30", "1e+30"},
        {"1e-20", "1e-20"},
        {"123.456", "123.456"},
        {"999999999999999738409648128000.0", "9.999999999999997e+29"},
        {"123.456000000000003", "123.456"},
        {"0.1", "0.1"},
        {"-2.5E3", "-2500.0"},
        {"4.0", "4.0"},
        {"0.000001", "1e-06"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"2.2250738585072014e-308", "2.2250738585072014e-308"},
        {"4.9e-324", "5e-324"},
        {"12345678901234567890", "12345678901234567168.0"},
        {"-12345678901234567890", "-12345678901234567168.0"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"0.30000000000000004", "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string text = std::string("{\"n\":") + c.stored + "}";
        // Each run parses the previous run's output. After the first write the text must stay the
        // same: for example 123.456000000000003 is the same double as 123.456, so the short form
        // is written and then kept.
        for (int run = 0; run < 3; ++run) {
            node tree;
            ASSERT_TRUE(trovix::json::_intern::parse_json_text(text.data(),
                                                               text.data() + text.size(), tree));
            std::string again;
            ASSERT_EQ(trovix::json::write_json_text(again, &tree, true, false), 0);
            EXPECT_EQ(again, std::string("{\"n\":") + c.written + "}") << "run " << run;
            text = std::move(again);
        }
    }
}

TEST(JsonTextFile, TextAfterTheObjectIsIgnored)
{
    lumivant_test::scratch_folder folder;
    // Only the first object is read; the second object and the bytes after it are ignored.
    put_file(folder.path() / "option.json", "{\"a\": 1}\n{\"b\": 2} garbage \x01");
    node root;
    EXPECT_TRUE(load_json_text(path_t(folder / "option.json"), root));
    EXPECT_EQ(dump(root), "{\"a\":1}");
}

TEST(JsonTextFile, HostileDepthInAFile)
{
    lumivant_test::scratch_folder folder;
    put_file(folder.path() / "deep.json", std::string(1000000, '['));
    put_file(folder.path() / "deep2.json", "{\"a\":" + std::string(1000000, '['));
    node root;
    // Depth in a file is limited as in text: a million brackets fail to load.
    EXPECT_FALSE(load_json_text(path_t(folder / "deep.json"), root));
    EXPECT_FALSE(load_json_text(path_t(folder / "deep2.json"), root));
}

TEST(JsonTextFile, TooLargeOrTooMuchForMemoryIsAFailedLoad)
{
    lumivant_test::scratch_folder folder;
    // Over the size limit: refused before it is read.
    const auto big = folder.path() / "big.json";
    put_file(big, "{\"a\": 1}");
    // The file is padded to one byte past the limit, so the size check refuses it before reading.
    std::filesystem::resize_file(big, trovix::text_file_size_limit + 1);
    node root;
    EXPECT_FALSE(load_json_text(path_t(folder / "big.json"), root));

    // Within the limit, but more than memory allows: a failed load, not an exception.
    if (!lumivant_test::address_limit_usable())
        GTEST_SKIP() << "the sanitizers' shadow memory leaves no address-space limit";
    std::string many = "{\"a\": [";
    // About 8 MiB (8 << 20 bytes) of small nested arrays, within the size limit.
    while (many.size() < (8u << 20))
        many += "[1,2,3,4],";
    many += "0]}";
    put_file(folder.path() / "many.json", many);
    // In a child process limited to 32 MiB, running out of memory must show as load_json_text
    // returning false, not as a crash or an exception.
    EXPECT_EQ(lumivant_test::run_with_memory_limit(32 << 20,
                                                   [&] {
                                                       node loaded;
                                                       return load_json_text(
                                                           path_t(folder / "many.json"), loaded);
                                                   }),
              lumivant_test::child_outcome::returned_false);
}

} // namespace
