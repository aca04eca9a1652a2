/*
 * Table tests for trovix's path helpers: filename, stem, extension, removing and replacing the
 * extension, parent, joining, appending and trailing separators. By these tables both '\\' and '/'
 * separate names, a drive colon does not, and the extension runs from the first '.' of the last
 * name. Each check compares whole path_t values, and the first table also checks that stem plus
 * extension rebuilds the filename and that the path without its extension plus the extension
 * rebuilds the path.
 */
#include <gtest/gtest.h>

#include <string>

#include "trovix/path.h"

namespace {

using trovix::path_t;

// One table row: `path` and what each helper must return for it, with `with_txt` the result of
// replacing the extension by ".txt".
struct taking_apart {
    const char16_t* path;
    const char16_t* filename;
    const char16_t* stem;
    const char16_t* extension;
    const char16_t* without_extension;
    const char16_t* with_txt;
    const char16_t* parent;
};

std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end()); // only ASCII in these tables
}

// Rows worth noting: ".hidden" is all extension with an empty stem; "C:" and "C:x.png" have no
// separator, so the parent is the whole path, as for "report.final.txt"; "\\pic.jpg" has an empty
// parent; "C:\\" has parent "C:"; and a doubled separator leaves one behind in the parent.
TEST(Path, TakingApartTable)
{
    const taking_apart rows[] = {
        {u"C:\\pics\\holiday.png", u"holiday.png", u"holiday", u".png", u"C:\\pics\\holiday",
         u"C:\\pics\\holiday.txt", u"C:\\pics"},
        {u"C:\\pics\\photo.2020.png", u"photo.2020.png", u"photo", u".2020.png", u"C:\\pics\\photo",
         u"C:\\pics\\photo.txt", u"C:\\pics"},
        {u"C:\\pics.old\\log", u"log", u"log", u"", u"C:\\pics.old\\log", u"C:\\pics.old\\log.txt",
         u"C:\\pics.old"},
        {u"C:\\pics\\.hidden", u".hidden", u"", u".hidden", u"C:\\pics\\", u"C:\\pics\\.txt",
         u"C:\\pics"},
        {u"C:\\pics\\", u"", u"", u"", u"C:\\pics\\", u"C:\\pics\\.txt", u"C:\\pics"},
        {u"C:\\pics/a.b\\c.d.jpg", u"c.d.jpg", u"c", u".d.jpg", u"C:\\pics/a.b\\c",
         u"C:\\pics/a.b\\c.txt", u"C:\\pics/a.b"},
        {u"report.final.txt", u"report.final.txt", u"report", u".final.txt", u"report",
         u"report.txt", u"report.final.txt"},
        {u"C:", u"C:", u"C:", u"", u"C:", u"C:.txt", u"C:"},
        {u"C:x.png", u"C:x.png", u"C:x", u".png", u"C:x", u"C:x.txt", u"C:x.png"},
        {u"C:\\", u"", u"", u"", u"C:\\", u"C:\\.txt", u"C:"},
        {u"\\pic.jpg", u"pic.jpg", u"pic", u".jpg", u"\\pic", u"\\pic.txt", u""},
        {u"name.", u"name.", u"name", u".", u"name", u"name.txt", u"name."},
        {u"C:\\pics\\\\scan", u"scan", u"scan", u"", u"C:\\pics\\\\scan", u"C:\\pics\\\\scan.txt",
         u"C:\\pics\\"},
        {u"/home/u/a.b.png", u"a.b.png", u"a", u".b.png", u"/home/u/a", u"/home/u/a.txt",
         u"/home/u"},
        {u"", u"", u"", u"", u"", u"", u""},
    };
    const trovix::u16string txt(u".txt");
    for (const auto& row : rows) {
        const path_t p(row.path);
        // SCOPED_TRACE names the row in every failing expectation of this iteration.
        SCOPED_TRACE(narrow(p));
        EXPECT_EQ(trovix::get_filename(p, false), path_t(row.filename));
        EXPECT_EQ(trovix::get_filename(p, true), path_t(row.stem));
        EXPECT_EQ(trovix::get_extension(p), path_t(row.extension));
        EXPECT_EQ(trovix::remove_extension(p), path_t(row.without_extension));
        // The directory part is always kept, so a path ending in a separator, with an empty
        // filename, just gains ".txt" at its end.
        EXPECT_EQ(trovix::replace_extension(p, txt), path_t(row.with_txt));
        EXPECT_EQ(trovix::parent_path(p), path_t(row.parent));
        // The two invariants of the first-'.' rule.
        EXPECT_EQ(trovix::remove_extension(p) + trovix::get_extension(p), p);
        EXPECT_EQ(trovix::get_filename(p, true) + trovix::get_extension(p),
                  trovix::get_filename(p, false));
    }
}

// A '\\' is put between the parts unless `a` already ends in '\\' or '/'; an empty `b` gives an
// empty result, an empty `a` gives `b` unchanged, "C:" also gets a '\\', and a leading separator
// in `b` is kept, which doubles it.
TEST(Path, Joins)
{
    const struct {
        const char16_t* a;
        const char16_t* b;
        const char16_t* joined;
    } rows[] = {
        {u"C:\\pics", u"*", u"C:\\pics\\*"},
        {u"C:\\pics\\", u"session.json.bin", u"C:\\pics\\session.json.bin"},
        {u"C:\\pics/", u"scan", u"C:\\pics/scan"},
        {u"pics/2020", u"scan", u"pics/2020\\scan"},
        {u"", u"scan", u"scan"},
        {u"C:\\pics", u"", u""},
        {u"", u"", u""},
        {u"C:", u"pics", u"C:\\pics"},
        {u"pics", u"\\scan", u"pics\\\\scan"},
        {u"/", u"home", u"/home"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(trovix::join_path(path_t(row.a), path_t(row.b)), path_t(row.joined))
            << narrow(row.a) << " + " << narrow(row.b);
}

// append_path takes a raw pointer: both nullptr and "" give an empty path, and `cfg` stays as it
// was, so the result is a new value.
TEST(Path, AppendPath)
{
    const path_t cfg(u"C:\\cfg");
    EXPECT_EQ(trovix::append_path(cfg, u"option.json"), path_t(u"C:\\cfg\\option.json"));
    EXPECT_EQ(trovix::append_path(cfg, u""), path_t());
    EXPECT_EQ(trovix::append_path(cfg, nullptr), path_t());
    EXPECT_EQ(cfg, path_t(u"C:\\cfg"));
}

// add_trailing_separator changes its argument in place and returns it, while
// with_trailing_separator leaves its argument alone; an empty path stays empty and a trailing '/'
// or '\\' is not doubled.
TEST(Path, TrailingSeparator)
{
    const struct {
        const char16_t* before;
        const char16_t* after;
    } rows[] = {{u"", u""}, {u"C:", u"C:\\"}, {u"pics/", u"pics/"}, {u"C:\\", u"C:\\"}};
    for (const auto& row : rows) {
        path_t p(row.before);
        // Comparing addresses shows that the returned reference is `p` itself, not a copy.
        EXPECT_EQ(&trovix::add_trailing_separator(p), &p);
        EXPECT_EQ(p, path_t(row.after));
        const path_t original(row.before);
        EXPECT_EQ(trovix::with_trailing_separator(original), path_t(row.after));
        EXPECT_EQ(original, path_t(row.before));
    }
}

// The leading dot of the new extension is optional: "txt" and ".txt" give the same result, "" just
// removes the extension, "." leaves a bare dot, and "..txt" keeps both dots, so a dot is added
// only when one is missing.
TEST(Path, ReplaceExtensionForms)
{
    const path_t pic(u"C:\\pics\\pic.png");
    const struct {
        const char16_t* extension;
        const char16_t* result;
    } rows[] = {
        {u"txt", u"C:\\pics\\pic.txt"}, {u".txt", u"C:\\pics\\pic.txt"},   {u"", u"C:\\pics\\pic"},
        {u".", u"C:\\pics\\pic."},      {u"..txt", u"C:\\pics\\pic..txt"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(trovix::replace_extension(pic, trovix::u16string(row.extension)),
                  path_t(row.result));
    // The whole extension from the first '.' is replaced, so "a.b.png" becomes "a.txt", not
    // "a.b.txt".
    EXPECT_EQ(trovix::replace_extension(path_t(u"a.b.png"), trovix::u16string(u".txt")),
              path_t(u"a.txt"));
    // An empty path stays empty instead of turning into ".txt".
    EXPECT_EQ(trovix::replace_extension(path_t(), trovix::u16string(u".txt")), path_t());
}

} // namespace
