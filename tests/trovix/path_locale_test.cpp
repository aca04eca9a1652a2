/*
 * Checks trovix::has_extension against a table of paths and ';'-separated extension lists, with
 * and without case folding. It also checks the shared path locale: init_path_locale builds it,
 * get_path_locale hands back that same pointer, two destructions in a row are allowed, and after
 * that two threads making the first call at once both get one rebuilt instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "trovix/path_locale.h"

namespace {

using trovix::path_t;

// Casts each UTF-16 unit to char, so the failure messages read well only for ASCII rows.
std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// By these rows the extension runs from the first '.' of the last name, so "photo.2020.png" yields
// ".2020.png" and misses the list, a dot inside a folder name ("pics.png\\scan") does not count,
// an entry without a leading dot such as "png" never matches, and empty entries in ";;.png;" do
// not stop ".png" from matching.
TEST(PathLocale, HasExtension)
{
    const char16_t* const pictures = u".png;.jpeg;.jpg;.bmp";
    const struct {
        const char16_t* path;
        const char16_t* list;
        bool ignore_case;
        bool expected;
    } rows[] = {
        {u"photo.PNG", pictures, true, true},
        {u"photo.PNG", pictures, false, false},
        {u"C:\\pics\\x.Jpeg", pictures, true, true},
        {u"/home/u/x.bmp", pictures, false, true},
        {u"photo.2020.png", pictures, true, false},
        {u"x.y.png", pictures, true, false},
        {u"a.png", u"png", true, false},
        {u"noext", pictures, true, false},
        {u"x.png", u";;.png;", true, true},
        {u"x.png", u"", true, false},
        {u"", pictures, true, false},
        {u".", pictures, true, false},
        {u"..", pictures, true, false},
        {u".png", pictures, true, true},
        {u"pics.png\\scan", pictures, true, false},
        // Only 'A' to 'Z' fold.
        {u"x.\u00C4", u".\u00E4", true, false},
        {u"x.\u00E4", u".\u00E4", true, true},
        {u"x.\u0391", u".\u03B1", true, false},
    };
    // The streamed message names the failing row, since the loop has no SCOPED_TRACE.
    for (const auto& row : rows)
        EXPECT_EQ(trovix::has_extension(path_t(row.path), path_t(row.list), row.ignore_case),
                  row.expected)
            << narrow(row.path) << " in " << narrow(row.list) << " ignore_case " << row.ignore_case;
}

TEST(PathLocale, BuiltOnceAndRebuiltAfterDestruction)
{
    trovix::helper::path_locale* const first = trovix::helper::init_path_locale();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(trovix::helper::get_path_locale(), first);
    // The "C" locale gives case pairs only to ASCII letters, which matches the table rows where
    // letters outside 'A' to 'Z' do not fold.
    EXPECT_EQ(first->info.separators, std::vector<char16_t>{u';'});
    EXPECT_EQ(first->info.locale.name(), "C");

    trovix::helper::destroy_path_locale();
    trovix::helper::destroy_path_locale(); // a second destruction finds nothing to do

    // Two threads making the first use at once get the one instance.
    trovix::helper::path_locale* seen[2] = {nullptr, nullptr};
    // Both threads start after the locale was destroyed, so each may be the one to rebuild it;
    // equal pointers show that only one instance came out of the race.
    std::thread a([&] { seen[0] = trovix::helper::get_path_locale(); });
    std::thread b([&] { seen[1] = trovix::helper::get_path_locale(); });
    a.join();
    b.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    // The rebuilt locale still folds ASCII case.
    EXPECT_TRUE(trovix::has_extension(path_t(u"a.PNG"), path_t(u".png"), true));
}

} // namespace
