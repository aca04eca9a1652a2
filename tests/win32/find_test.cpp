/*
 * Checks the program's directory search calls, FindFirstFileW, FindNextFileW and FindClose. It
 * covers the order entries come in, which entries are left out, how name patterns match, the error
 * codes of failed searches and which handles FindClose accepts. list() runs a whole search and
 * closes it, and returns nothing when the first call fails, so a failed search and one without
 * matches look alike to the tests that use it. The fixture compares the library's open-handle
 * count before and after each test, so a search left open fails that test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/scratch_folder.h"
#include "win32/find.h"
#include "win32/handle.h"

namespace {

namespace fs = std::filesystem;

// One listed entry; the defaulted == lets whole vectors of entries be compared with EXPECT_EQ.
struct found {
    std::u16string name;
    DWORD attributes;
    bool operator==(const found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const found& f)
{
    // Each UTF-16 unit is narrowed to one char, so only ASCII names print as they are.
    return out << std::string(f.name.begin(), f.name.end()) << '/' << f.attributes;
}

// Every entry of a search; the handle is closed again.
std::vector<found> list(const std::u16string& pattern)
{
    std::vector<found> result;
    WIN32_FIND_DATAW data{};
    HANDLE const search = FindFirstFileW(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return result;
    do
        result.push_back({data.cFileName, data.dwFileAttributes});
    while (FindNextFileW(search, &data));
    // After the last entry, FindNextFileW must leave ERROR_NO_MORE_FILES, which tells the end of
    // the list apart from a failure.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return result;
}

void touch(const fs::path& path)
{
    // The temporary stream creates an empty file and closes it at the end of the statement.
    std::ofstream{path};
}

class FindTest : public ::testing::Test {
protected:
    void SetUp() override { handles_before_ = win32::open_handle_count(); }
    void TearDown() override { EXPECT_EQ(win32::open_handle_count(), handles_before_); }

    lumivant_test::scratch_folder folder;

private:
    std::size_t handles_before_ = 0;
};

constexpr DWORD dir = FILE_ATTRIBUTE_DIRECTORY;
// Regular files are expected with FILE_ATTRIBUTE_NORMAL alone.
constexpr DWORD file = FILE_ATTRIBUTE_NORMAL;

TEST_F(FindTest, DotsFirstThenNamesSortedWithAsciiCaseFolded)
{
    for (const char* name : {"b.png", "a.png", "A.png", "C", "_x", "\xC3\xA4.png", "Z.jpg"})
        touch(folder.path() / name);
    fs::create_directory(folder.path() / "m.dir");
    // "." and ".." come first. "A.png" and "a.png" fold alike, so the raw units break the tie and
    // 'A' (0x41) precedes 'a' (0x61). ä (U+00E4) is not folded and sorts after every ASCII name.
    const std::vector<found> expected = {
        // Folded to small letters, so '_' (0x5F) sorts before every letter.
        {u".", dir},      {u"..", dir}, {u"_x", file},   {u"A.png", file}, {u"a.png", file},
        {u"b.png", file}, {u"C", file}, {u"m.dir", dir}, {u"Z.jpg", file}, {u"\u00E4.png", file},
    };
    EXPECT_EQ(list(folder / "*"), expected);
}

TEST_F(FindTest, OrderHoldsForLongSharedPrefixes)
{
    // Names that agree far beyond the sort's inline key, prefixes of each other, case ties.
    const std::string stem = "IMG_2024_0101_holiday_";
    std::vector<std::u16string> expected;
    // A fixed seed means the same 300 names are made on every run.
    std::mt19937 random(7);
    const std::string alphabet = "aAbB_.9z";
    std::set<std::string> names;
    while (names.size() < 300) {
        std::string name = stem;
        // Each name gets 0 to 19 extra characters from alphabet, and the set drops repeats until
        // 300 distinct names exist.
        for (std::size_t n = random() % 20; n > 0; --n)
            name += alphabet[random() % alphabet.size()];
        names.insert(name);
    }
    for (const std::string& name : names) {
        touch(folder.path() / name);
        expected.emplace_back(name.begin(), name.end());
    }
    // Folds only A to Z, by adding 32; every other unit stays as it is.
    const auto folded = [](std::u16string text) {
        for (char16_t& c : text)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + 32);
        return text;
    };
    std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
        const auto fa = folded(a);
        const auto fb = folded(b);
        // Names that are equal after folding are ordered by their raw units, so upper case comes
        // first.
        return fa != fb ? fa < fb : a < b;
    });
    expected.insert(expected.begin(), {u".", u".."});
    std::vector<std::u16string> listed;
    for (const found& f : list(folder / "*"))
        listed.push_back(f.name);
    EXPECT_EQ(listed, expected);
}

TEST_F(FindTest, LeavesOutWhatCannotBeListedOrOpened)
{
    touch(folder.path() / "ok.png");
    // A backslash in a path separates, so a name containing one cannot be reached and must not be
    // listed.
    touch(folder.path() / "back\\slash.png");
    ASSERT_EQ(::mkfifo((folder.path() / "f.png").c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "ok.png", folder.path() / "y.png");
    fs::create_symlink(folder.path() / "missing", folder.path() / "w.png");
    fs::create_directory(folder.path() / "real");
    fs::create_directory_symlink(folder.path() / "real", folder.path() / "s");
    // Kept are the regular file, the symlink to it (as a file), the real directory and the symlink
    // to it (as a directory). Left out are the FIFO, the dangling link and the name with a
    // backslash.
    const std::vector<found> expected = {
        {u".", dir}, {u"..", dir}, {u"ok.png", file}, {u"real", dir}, {u"s", dir}, {u"y.png", file},
    };
    EXPECT_EQ(list(folder / "*"), expected);
}

TEST_F(FindTest, NamePatterns)
{
    for (const char* name : {"a.png", "ab.png", "b.jpg", "abc"})
        touch(folder.path() / name);
    const struct {
        const char* pattern;
        std::vector<std::u16string> names;
    } rows[] = {
        {"*.png", {u"a.png", u"ab.png"}},
        {"?.png", {u"a.png"}},
        {"a*", {u"a.png", u"ab.png", u"abc"}},
        {"*b*", {u"ab.png", u"abc", u"b.jpg"}},
        {"abc", {u"abc"}},
        {"ABC", {}},
        {"*.gif", {}},
        {"*.*", {u".", u"..", u"a.png", u"ab.png", u"b.jpg"}},
    };
    for (const auto& row : rows) {
        std::vector<std::u16string> names;
        for (const found& f : list(folder / row.pattern))
            names.push_back(f.name);
        EXPECT_EQ(names, row.names) << row.pattern;
    }
    // A backslash before the name pattern separates too.
    std::u16string backslashed = folder.path().u16string() + u"\\a*";
    // The three entries are a.png, ab.png and abc.
    EXPECT_EQ(list(backslashed).size(), 3u);
}

TEST_F(FindTest, Failures)
{
    WIN32_FIND_DATAW data{};
    const struct {
        std::u16string pattern;
        DWORD error;
    } rows[] = {
        {folder / "nothing*", ERROR_FILE_NOT_FOUND},
        {folder / "missing/*", ERROR_PATH_NOT_FOUND},
        {folder.path().u16string() + u"/", ERROR_FILE_NOT_FOUND},
        {u"", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FindFirstFileW(row.pattern.c_str(), &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_FALSE(FindNextFileW(nullptr, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // This call must fail; its error code is not checked.
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FindTest, FindCloseRefusesOtherHandles)
{
    touch(folder.path() / "a");
    WIN32_FIND_DATAW data{};
    const std::u16string pattern = folder / "*";
    HANDLE const search = FindFirstFileW(pattern.c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(search));
    // A handle that has already been closed is refused, and it cannot continue the search either.
    EXPECT_FALSE(FindClose(search));
    EXPECT_FALSE(FindNextFileW(search, &data));
}

TEST_F(FindTest, LongNamesAreCopiedWhole)
{
    // 255 units must be copied into cFileName, which holds MAX_PATH (260) units, with room left
    // for the terminator.
    const std::string name(255, 'n');
    touch(folder.path() / name);
    const auto entries = list(folder / "n*");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, std::u16string(255, u'n'));
}

} // namespace
