/*
 * Tests trovix's text file I/O: write_text_file encodes UTF-8 text and replaces the target,
 * encoded_text_size predicts the size of that file, read_utf8_text picks the encoding from a
 * leading mark and converts to UTF-8, read_stream and write_stream move raw bytes, and text_file
 * reads a whole file. By the labels, encoding ids 0, 1 and 2 mean UTF-8, UTF-16 little-endian and
 * UTF-16 big-endian, and other ids write UTF-8. Failed reads leave the destination as it was,
 * failed writes leave the old file, and reads refuse files over text_file_size_limit. Files are
 * opened with UTF-16 paths through _wfopen from win32/stdio.h.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "common/file_content.h"
#include "common/memory_limited_child.h"
#include "common/scratch_folder.h"
#include "trovix/file_stream.h"
#include "trovix/text_file.h"
#include "win32/stdio.h"

using trovix::path_t;
using trovix::u8string;

namespace {

// Each int is cast to char, so a row can spell out marks and zero bytes by value, such as 0xFF as
// the one byte with all bits set.
std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (const int v : values)
        result += static_cast<char>(v);
    return result;
}

} // namespace

// UTF-16 always gets its mark, whatever the flag says, while UTF-8 gets one only when the flag is
// set; an empty text still gets the mark.
TEST(TextFile, WritesEachEncodingByteExact)
{
    lumivant_test::scratch_folder folder;
    struct write_case {
        const char* label;
        std::string text;
        int encoding;
        bool bom;
        std::string expected;
    };
    const write_case cases[] = {
        {"utf-8", "abc", 0, false, "abc"},
        {"utf-8 with mark", "abc", 0, true, bytes({0xEF, 0xBB, 0xBF, 'a', 'b', 'c'})},
        {"utf-16 le", "abc", 1, false, bytes({0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0})},
        {"utf-16 le, flag set", "abc", 1, true, bytes({0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0})},
        {"utf-16 be", "abc", 2, false, bytes({0xFE, 0xFF, 0, 'a', 0, 'b', 0, 'c'})},
        {"unknown id as utf-8", "abc", 7, false, "abc"},
        {"unknown id with mark", "abc", 7, true, bytes({0xEF, 0xBB, 0xBF, 'a', 'b', 'c'})},
        {"surrogate pair be", "\xE2\x82\xAC\xF0\x9F\x98\x80", 2, false,
         bytes({0xFE, 0xFF, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00})},
        {"empty utf-8", "", 0, false, ""},
        {"empty utf-8 with mark", "", 0, true, bytes({0xEF, 0xBB, 0xBF})},
        {"empty utf-16 le", "", 1, false, bytes({0xFF, 0xFE})},
        {"empty utf-16 be", "", 2, false, bytes({0xFE, 0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starting from a longer old file shows that the write replaces the whole content instead
        // of overwriting its start.
        lumivant_test::put_file(folder.path() / "t.txt", "old content that is longer");
        EXPECT_TRUE(trovix::write_text_file(c.text, folder / "t.txt", c.encoding, c.bom));
        EXPECT_EQ(lumivant_test::file_content(folder.path() / "t.txt"), c.expected);
    }
}

// The size a save checks against the reader's limit is the size the file gets.
TEST(TextFile, EncodedSizeIsTheSizeOfTheFileWritten)
{
    lumivant_test::scratch_folder folder;
    // Each text is written in all six combinations of encoding and mark, and the predicted size
    // must equal the file size in each of them.
    const u8string texts[] = {
        "abc",
        "\xC3\xA4\xE2\x82\xAC", // two and three bytes, one unit each
        "a\xF0\x9F\x98\x80z",   // beyond U+FFFF: a surrogate pair
        std::string("a\0b", 3),
        "\xEF\xBB\xBF\xEF\xBB\xBF", // U+FEFF twice
    };
    for (const u8string& text : texts) {
        for (const int encoding : {0, 1, 2}) {
            for (const bool bom : {false, true}) {
                SCOPED_TRACE(testing::Message() << text << " " << encoding << " " << bom);
                ASSERT_TRUE(trovix::write_text_file(text, folder / "s.txt", encoding, bom));
                // The size comes from the text alone, so a save can compare it with the reader's
                // limit before it writes anything.
                EXPECT_EQ(trovix::encoded_text_size(text, encoding, bom),
                          std::filesystem::file_size(folder.path() / "s.txt"));
            }
        }
    }
}

TEST(TextFile, FailedWritesLeaveTheOldFile)
{
    lumivant_test::scratch_folder folder;
    lumivant_test::put_file(folder.path() / "keep.txt", "keep");
    // The write fails without creating the missing folder.
    EXPECT_FALSE(trovix::write_text_file("abc", folder / "missing/x.txt", 0, false));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));

    // A path with U+0000 would name a different file when cut at the zero.
    path_t zero = folder / "keep.txt";
    // `zero` is the full path of keep.txt followed by U+0000 and "x", so cutting it at the zero
    // would give keep.txt.
    zero += u'\0';
    zero += u"x";
    EXPECT_FALSE(trovix::write_text_file("abc", zero, 0, false));
    // keep.txt, which the path would name if cut at the zero, keeps its content.
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "keep.txt"), "keep");

    std::filesystem::create_directory(folder.path() / "dir");
    // A directory as the target fails and is still a directory afterwards.
    EXPECT_FALSE(trovix::write_text_file("abc", folder / "dir", 0, false));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "dir"));
}

TEST(TextFile, ReadOnlyTargetIsNotReplaced)
{
    lumivant_test::scratch_folder folder;
    // Mode 0444 takes write permission away from everyone, and the failed write must leave "keep"
    // in place.
    lumivant_test::put_file(folder.path() / "ro.txt", "keep");
    ::chmod((folder.path() / "ro.txt").c_str(), 0444);
    EXPECT_FALSE(trovix::write_text_file("abc", folder / "ro.txt", 0, false));
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "ro.txt"), "keep");
}

// A file without a mark is taken as UTF-8 bytes as they stand, and one or two bytes of the UTF-8
// mark are too short to count as a mark. An odd UTF-16 length and an unpaired surrogate fail and
// keep "unchanged", an empty file fails too, and a mark with nothing after it gives an empty text.
TEST(TextFile, ReadsByMark)
{
    lumivant_test::scratch_folder folder;
    struct read_case {
        const char* label;
        std::string file;
        bool ok;
        std::string text;
    };
    const read_case cases[] = {
        {"plain", "abc", true, "abc"},
        {"utf-8 mark only", bytes({0xEF, 0xBB, 0xBF}), true, ""},
        {"utf-16 le mark only", bytes({0xFF, 0xFE}), true, ""},
        {"one byte, too short for a mark", bytes({0xEF}), true, bytes({0xEF})},
        {"two bytes of the utf-8 mark", bytes({0xEF, 0xBB}), true, bytes({0xEF, 0xBB})},
        {"odd utf-16 le", bytes({0xFF, 0xFE, 0x41}), false, "unchanged"},
        {"odd utf-16 be", bytes({0xFE, 0xFF, 0x00, 0x41, 0x00}), false, "unchanged"},
        {"lone high surrogate, le", bytes({0xFF, 0xFE, 0x61, 0x00, 0x00, 0xD8, 0x62, 0x00}), false,
         "unchanged"},
        {"lone low surrogate at the end, le", bytes({0xFF, 0xFE, 0x61, 0x00, 0x00, 0xDC}), false,
         "unchanged"},
        {"lone high surrogate at the end, be", bytes({0xFE, 0xFF, 0x00, 0x61, 0xD8, 0x3D}), false,
         "unchanged"},
        {"lone low surrogate at the start, be", bytes({0xFE, 0xFF, 0xDE, 0x00, 0x00, 0x61}), false,
         "unchanged"},
        {"utf-16 be pair", bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), true, "\xF0\x9F\x98\x80"},
        {"utf-16 le zero unit", bytes({0xFF, 0xFE, 0, 0}), true, std::string(1, '\0')},
        {"utf-16 le text", bytes({0xFF, 0xFE, 0xE4, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), true,
         "\xC3\xA4\xF0\x9F\x98\x80"},
        {"utf-16 be text", bytes({0xFE, 0xFF, 0x20, 0xAC}), true, "\xE2\x82\xAC"},
        {"utf-8 mark then text", bytes({0xEF, 0xBB, 0xBF, 'h', 'i'}), true, "hi"},
        {"zero bytes stay", std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {"empty file", "", false, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        lumivant_test::put_file(folder.path() / "r.txt", c.file);
        // file_ptr holds the opened FILE*, which the stream then reads from.
        trovix::file_ptr file(_wfopen((folder / "r.txt").c_str(), u"rb"));
        trovix::byte_istream stream(file.get());
        u8string text = "unchanged";
        EXPECT_EQ(trovix::read_utf8_text(stream, text), c.ok);
        EXPECT_EQ(text, c.text);
    }
}

TEST(TextFile, ReadStartsAtTheFirstByteAndReadsLongFilesWhole)
{
    lumivant_test::scratch_folder folder;
    std::string long_text;
    for (int i = 0; i < 10000; ++i)
        long_text += static_cast<char>('a' + i % 26);
    lumivant_test::put_file(folder.path() / "long.txt", long_text);
    trovix::file_ptr file(_wfopen((folder / "long.txt").c_str(), u"rb"));
    trovix::byte_istream stream(file.get());
    // The read starts at byte 0 after this seek to the middle, so read_stream rewinds before
    // reading.
    stream.seekg(5000);
    std::vector<unsigned char> data;
    // 0 is the success result; the out-of-memory test below expects 3 instead.
    EXPECT_EQ(trovix::read_stream(data, 0, stream), 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), long_text);

    // Small chunks give the same bytes.
    stream.clear();
    data.clear();
    // 10000 = 1428 × 7 + 4, so the last read here is a partial chunk of 4 bytes.
    EXPECT_EQ(trovix::read_stream(data, 7, stream), 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), long_text);

    EXPECT_EQ(trovix::text_file(folder / "long.txt").text, long_text);
}

// An empty file, a missing file, a FIFO with no writer and a directory all give empty text; a
// plain blocking open would wait on the FIFO for a writer.
TEST(TextFile, TextFileIsEmptyWhenNothingCanBeRead)
{
    lumivant_test::scratch_folder folder;
    lumivant_test::put_file(folder.path() / "empty.txt", "");
    ASSERT_EQ(::mkfifo((folder.path() / "x.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path() / "dir.txt");
    for (const char* name : {"empty.txt", "missing.txt", "x.txt", "dir.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(trovix::text_file(folder / name).text, "");
    }
    // A default-constructed text_file also has empty text.
    EXPECT_EQ(trovix::text_file().text, "");
}

TEST(TextFile, FilesOverTheSizeLimitAreUnreadable)
{
    // Sparse files: large sizes cost no disk. Zeros are a valid UTF-8 text.
    lumivant_test::scratch_folder folder;
    // 16 << 20 is 16 777 216 bytes, 16 MiB.
    constexpr std::uint64_t limit = trovix::text_file_size_limit;
    ASSERT_EQ(limit, 16u << 20);
    struct size_case {
        const char* label;
        std::string start;
        std::uint64_t size;
        bool readable;
    };
    // Exactly at the limit is still readable, one byte over is not, and 64 GiB is 64 << 30 bytes.
    const size_case cases[] = {
        {"utf-8 at the limit", "", limit, true},
        {"utf-8 one byte over", "", limit + 1, false},
        {"utf-16 one byte over", bytes({0xFF, 0xFE}), limit + 1, false},
        {"64 GiB", "", std::uint64_t{64} << 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = folder.path() / "big.txt";
        lumivant_test::put_file(path, c.start);
        std::filesystem::resize_file(path, c.size);

        trovix::file_ptr file(_wfopen((folder / "big.txt").c_str(), u"rb"));
        trovix::byte_istream stream(file.get());
        u8string text = "unchanged";
        EXPECT_EQ(trovix::read_utf8_text(stream, text), c.readable);
        // On failure the text keeps "unchanged", whose 9 characters give the expected size 9.
        EXPECT_EQ(text.size(), c.readable ? c.size : 9u);
        // text_file gives an empty text wherever read_utf8_text fails.
        EXPECT_EQ(trovix::text_file(folder / "big.txt").text.size(), c.readable ? c.size : 0u);
    }
}

TEST(TextFile, RunningOutOfMemoryIsAFailedRead)
{
    if (!lumivant_test::address_limit_usable())
        GTEST_SKIP() << "the sanitizers' shadow memory leaves no address-space limit";
    lumivant_test::scratch_folder folder;
    // A UTF-16 text at the size limit needs more than the 24 MiB left for its conversion.
    const auto utf16 = folder.path() / "utf16.txt";
    lumivant_test::put_file(utf16, bytes({0xFF, 0xFE}));
    std::filesystem::resize_file(utf16, trovix::text_file_size_limit);
    const auto huge = folder.path() / "huge.txt";
    lumivant_test::put_file(huge, "");
    std::filesystem::resize_file(huge, std::uint64_t{64} << 30);

    using check = std::function<bool()>;
    // Each check runs through run_with_memory_limit with a 24 MiB limit (24 << 20 bytes) and must
    // come back as returned_true, so a failed allocation counts as a failed read and nothing leaks
    // out to the test process.
    const std::pair<const char*, check> checks[] = {
        {"read_utf8_text keeps the destination",
         [&] {
             trovix::file_ptr file(_wfopen((folder / "utf16.txt").c_str(), u"rb"));
             trovix::byte_istream stream(file.get());
             u8string text = "unchanged";
             return !trovix::read_utf8_text(stream, text) && text == "unchanged";
         }},
        {"text_file is empty",
         [&] { return trovix::text_file(folder / "utf16.txt").text.empty(); }},
        {"read_stream reads nothing",
         [&] {
             trovix::file_ptr file(_wfopen((folder / "huge.txt").c_str(), u"rb"));
             trovix::byte_istream stream(file.get());
             std::vector<unsigned char> data;
             // On the 64 GiB file read_stream must return 3 under the limit.
             return trovix::read_stream(data, 0, stream) == 3;
         }},
    };
    for (const auto& [label, run] : checks)
        EXPECT_EQ(lumivant_test::run_with_memory_limit(24 << 20, run),
                  lumivant_test::child_outcome::returned_true)
            << label;
}

TEST(TextFile, RoundTripsEveryEncoding)
{
    lumivant_test::scratch_folder folder;
    // The text mixes multi-byte sequences, a four-byte sequence that needs a surrogate pair in
    // UTF-16, and "\r\n", which must come back unchanged.
    const u8string text = "Grüße \xE2\x82\xAC \xF0\x9F\x98\x80\r\nzweite Zeile";
    for (int encoding : {0, 1, 2}) {
        for (bool bom : {false, true}) {
            // encoding * 2 + bom numbers the six runs 0 to 5, so UTF-16 big-endian with the mark
            // is run 5.
            SCOPED_TRACE(encoding * 2 + bom);
            ASSERT_TRUE(trovix::write_text_file(text, folder / "rt.txt", encoding, bom));
            EXPECT_EQ(trovix::text_file(folder / "rt.txt").text, text);
        }
    }
}

TEST(TextFile, WriteStream)
{
    lumivant_test::scratch_folder folder;
    trovix::file_ptr file(_wfopen((folder / "w.bin").c_str(), u"wb"));
    {
        trovix::byte_ostream stream(file.get());
        const unsigned char data[] = {1, 2, 3, 4, 5};
        // A null data pointer and a zero length both make the write fail; only the third call,
        // with 5 bytes, succeeds.
        EXPECT_FALSE(trovix::write_stream(stream, 2, nullptr, 5));
        EXPECT_FALSE(trovix::write_stream(stream, 2, data, 0));
        EXPECT_TRUE(trovix::write_stream(stream, 2, data, 5));
    }
    // Closing the FILE writes out its buffer, so the bytes are in the file before it is read back;
    // the inner scope ends the stream before this.
    file.reset();
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "w.bin"), bytes({1, 2, 3, 4, 5}));

    // A stream over no file fails every write.
    trovix::byte_ostream nowhere(nullptr);
    const unsigned char one = 1;
    EXPECT_FALSE(trovix::write_stream(nowhere, 0, &one, 1));
}
