/*
 * Tests the directory search: find_first takes ownership of a filter and opens a search in a
 * record, find_next steps through it, and a guard or the deleter ends it and frees the filter.
 * Filters built by make_filter are also checked on narrow and wide records, and fill_find_info
 * turns WIN32_FIND_DATAW into a record. The fixture compares the open handle count before and
 * after each test, so every search must be ended.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/scratch_folder.h"
#include "trovix/file_search.h"
#include "trovix/path.h"
#include "win32/handle.h"

namespace {

namespace fs = std::filesystem;
using trovix::path_t;

// Extensions separated by ';', each with its dot.
const trovix::u16string pictures(u".png;.jpeg;.jpg;.bmp");

// Accepts only files whose extension is in the list; the test below shows case is ignored.
std::unique_ptr<trovix::basic_filter> scan_filter()
{
    return trovix::make_filter(trovix::filter_operator_and{}, trovix::check_file,
                               trovix::has_ext{pictures, true});
}

// Records its own deletion, accepts what a callback says.
class probe_filter : public trovix::basic_filter {
public:
    explicit probe_filter(bool& deleted, bool accept = false) : deleted_(deleted), accept_(accept)
    {
        // Reset here so that a bool reused across rows starts false for each new probe.
        deleted_ = false;
    }
    ~probe_filter() override { deleted_ = true; }
    bool match(trovix::find_fileinfo_t<char>&) override { return accept_; }
    bool match(trovix::find_fileinfo_t<char16_t>&) override { return accept_; }

private:
    bool& deleted_;
    bool accept_;
};

void touch(const fs::path& path)
{
    std::ofstream{path};
}

class FileSearch : public ::testing::Test {
protected:
    void SetUp() override { handles_before_ = win32::open_handle_count(); }
    void TearDown() override { EXPECT_EQ(win32::open_handle_count(), handles_before_); }

    // Joins the scratch folder with a name pattern, "*" by default.
    path_t pattern(const char* name = "*") const
    {
        return trovix::join_path(path_t(folder.path().u16string()),
                                 path_t(std::u16string(name, name + std::strlen(name))));
    }

    // Names of every entry, through a guard as the scan holds it.
    std::vector<std::u16string> names(std::unique_ptr<trovix::basic_filter> filter) const
    {
        std::vector<std::u16string> result;
        trovix::find_fileinfo_t<char16_t> info;
        // On success find_first takes the filter, leaving the caller's pointer empty, and the
        // guard ends the search when it goes out of scope.
        if (!trovix::find_first(pattern(), info, filter))
            return result;
        EXPECT_FALSE(filter);
        const trovix::find_file_guard guard(&info);
        do
            result.emplace_back(info.name);
        while (trovix::find_next(info));
        // Once the search has ended, a further find_next keeps returning false.
        EXPECT_FALSE(trovix::find_next(info));
        return result;
    }

    lumivant_test::scratch_folder folder;

private:
    std::size_t handles_before_ = 0;
};

TEST_F(FileSearch, ScanFilterListsExactlyThePictures)
{
    for (const char* name : {"x.PNG", "x.Jpeg", ".png", "x.y.png", "x.gif", "x"})
        touch(folder.path() / name);
    fs::create_directory(folder.path() / "z.png");
    ASSERT_EQ(::mkfifo((folder.path() / "f.png").c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "x.PNG", folder.path() / "y.png");
    fs::create_symlink(folder.path() / "missing.png", folder.path() / "w.png");

    // Only the file entries pass: the directory z.png, the FIFO f.png and the dangling link w.png
    // are dropped, the link y.png to a file is kept, and so is ".png". x.y.png, with two dots, is
    // rejected.
    EXPECT_EQ(names(scan_filter()),
              (std::vector<std::u16string>{u".png", u"x.Jpeg", u"x.PNG", u"y.png"}));
}

TEST_F(FileSearch, WithoutFilterDotsComeFirstAsDirectories)
{
    touch(folder.path() / "a");
    fs::create_directory(folder.path() / "d");
    trovix::find_fileinfo_t<char16_t> info;
    ASSERT_TRUE(trovix::find_first(pattern(), info, nullptr));
    const trovix::find_file_guard guard(&info);
    // Without a filter every entry is listed, "." and ".." first; flags are 1 for a directory and
    // 2 for a file.
    const std::vector<std::pair<std::u16string, std::uint32_t>> expected = {
        {u".", 1}, {u"..", 1}, {u"a", 2}, {u"d", 1}};
    std::vector<std::pair<std::u16string, std::uint32_t>> seen;
    do
        seen.emplace_back(info.name, info.flags);
    while (trovix::find_next(info));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(names(trovix::make_filter(trovix::filter_operator_and{}, trovix::check_directory)),
              (std::vector<std::u16string>{u".", u"..", u"d"}));
}

TEST_F(FileSearch, FailuresLeaveNoSearchAndDeleteTheFilter)
{
    touch(folder.path() / "notes.txt");
    fs::create_directory(folder.path() / "sub.png");
    const path_t missing = trovix::join_path(pattern("missing"), path_t(u"*"));
    path_t with_nul = pattern();
    with_nul.push_back(u'\0');
    const struct {
        path_t pattern;
        bool accept;
    } rows[] = {
        {pattern(), false},       // only rejected entries
        {pattern("*.bmp"), true}, // no entry at all
        {missing, true},          {path_t(), true}, {with_nul, true},
    };
    for (const auto& row : rows) {
        bool deleted = false;
        std::unique_ptr<trovix::basic_filter> filter =
            std::make_unique<probe_filter>(deleted, row.accept);
        trovix::find_fileinfo_t<char16_t> info;
        info.flags = 77;
        // On every failure the filter is destroyed, the caller's pointer emptied, and the record's
        // handle and filter left null.
        EXPECT_FALSE(trovix::find_first(row.pattern, info, filter));
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(filter);
        EXPECT_EQ(info.handle, nullptr);
        EXPECT_EQ(info.filter, nullptr);
    }
    EXPECT_TRUE(names(scan_filter()).empty());
}

TEST_F(FileSearch, FindFirstEndsTheSearchTheRecordHolds)
{
    touch(folder.path() / "a.png");
    trovix::find_fileinfo_t<char16_t> info;
    bool first_deleted = false;
    ASSERT_TRUE(
        trovix::find_first(pattern(), info, std::make_unique<probe_filter>(first_deleted, true)));
    // A second find_first on a record that holds a search ends the first search and deletes its
    // filter before starting.
    ASSERT_TRUE(trovix::find_first(pattern(), info, scan_filter()));
    EXPECT_TRUE(first_deleted);
    EXPECT_EQ(std::u16string(info.name), u"a.png");
    // The record's own filter may start the next search.
    ASSERT_TRUE(trovix::find_first(pattern(), info, info.filter));
    EXPECT_NE(info.filter, nullptr);
    // The deleter ends the search and nulls both fields; calling it again on the ended record, or
    // with nullptr, does nothing.
    trovix::_intern::find_file_deleter()(&info);
    EXPECT_EQ(info.handle, nullptr);
    EXPECT_EQ(info.filter, nullptr);
    trovix::_intern::find_file_deleter()(&info); // an ended record is left alone
    trovix::_intern::find_file_deleter()(nullptr);
    EXPECT_FALSE(trovix::find_next(info));
}

TEST(FileSearchFilter, MatchesNarrowAndWideRecords)
{
    const auto filter = trovix::make_filter(trovix::filter_operator_and{}, trovix::check_file,
                                            trovix::has_ext{pictures, true});
    const struct {
        const char* name;
        std::uint32_t flags;
        bool accepted;
    } rows[] = {
        {"a.JPG", 2, true},        {"a.jpg", 1, false}, {"photo.2020.png", 2, false},
        {"\xC3\xA4.bmp", 2, true}, {"a.txt", 2, false},
    };
    for (const auto& row : rows) {
        trovix::find_fileinfo_t<char> narrow;
        std::strcpy(narrow.name, row.name);
        narrow.flags = row.flags;
        // Flags 2 mark a file, so "a.jpg" with flags 1 is refused; "photo.2020.png" is refused
        // like x.y.png above.
        EXPECT_EQ(filter->match(narrow), row.accepted) << row.name;
    }
    trovix::find_fileinfo_t<char16_t> wide;
    std::u16string(u"\u00E4.PNG").copy(wide.name, 5);
    wide.flags = 2;
    EXPECT_TRUE(filter->match(wide));
    // With false as its second value, check_attribute accepts flags other than 1: flags 1 gives
    // false and 2 gives true.
    EXPECT_FALSE(
        trovix::check_attribute({1, false})(1, path_t())); // expected false inverts the test
    EXPECT_TRUE(trovix::check_attribute({1, false})(2, path_t()));
}

TEST(FileSearchFilter, FillFindInfo)
{
    WIN32_FIND_DATAW data{};
    trovix::find_fileinfo_t<char16_t> info;
    info.flags = 9;
    // A zeroed record is refused and leaves info.flags as it was.
    EXPECT_FALSE(trovix::fill_find_info(data, info));
    EXPECT_EQ(info.flags, 9u);

    // cFileName is filled with no terminator, and the test expects 259 units copied; the directory
    // bit outweighs the other attribute bits, giving flags 1.
    std::fill(std::begin(data.cFileName), std::end(data.cFileName), u'n');
    data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY | 0x2;
    ASSERT_TRUE(trovix::fill_find_info(data, info));
    EXPECT_EQ(std::u16string(info.name), std::u16string(259, u'n'));
    EXPECT_EQ(info.flags, 1u);
    data.dwFileAttributes = 0x2 | 0x4; // hidden and system files are files all the same
    ASSERT_TRUE(trovix::fill_find_info(data, info));
    EXPECT_EQ(info.flags, 2u);
}

} // namespace
