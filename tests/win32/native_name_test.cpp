// File names are bytes: a name that is not valid UTF-8 is listed, and reaches the same file
// again through every call that goes to the OS.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "win32/file.h"
#include "win32/find.h"
#include "win32/handle.h"
#include "win32/native_path.h"
#include "win32/stdio.h"

namespace {

struct name_case {
    const char* what;
    std::string bytes;
    std::u16string library; // the name the file search gives
};

const std::vector<name_case>& name_cases()
{
    static const std::vector<name_case> cases = {
        {"Latin-1 umlaut", "M\xFCller.png", u"M\xDCFCller.png"},
        {"Latin-1 sharp s",
         "Gr\xFC\xDF"
         "e.jpg",
         u"Gr\xDCFC\xDCDF"
         u"e.jpg"},
        {"lone FF", "\xFF.png", u"\xDCFF.png"},
        {"FF FE", "\xFF\xFE.jpg", u"\xDCFF\xDCFE.jpg"},
        {"overlong slash", "a\xC0\xAF.png", u"a\xDCC0\xDCAF.png"},
        {"encoded surrogate", "s\xED\xA0\x80.png", u"s\xDCED\xDCA0\xDC80.png"},
        {"truncated at the end", "euro.png\xE2\x82", u"euro.png\xDCE2\xDC82"},
        {"truncated before ASCII",
         "a\xE2\x82"
         "b.png",
         u"a\xDCE2\xDC82"
         u"b.png"},
        {"undefined in Windows-1252", "x\x81\x9D.png", u"x\xDC81\xDC9D.png"},
        {"valid UTF-8 umlauts", "M\xC3\xBCller.png", u"M\u00FCller.png"},
        {"valid UTF-8 emoji", "\xF0\x9F\x98\x80.png", u"\U0001F600.png"},
        // The low half of a pair that lies in the kept range is a character, not a byte.
        {"emoji then a byte", "\xF0\x9F\x92\x80\xFC.png", u"\U0001F480\xDCFC.png"},
    };
    return cases;
}

TEST(NativeName, EveryNameMapsBackToItsBytes)
{
    for (const name_case& c : name_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win32::from_native_name(c.bytes), c.library);
        EXPECT_EQ(win32::to_native_path(std::u16string_view(c.library)), c.bytes);
        EXPECT_EQ(win32::to_native_path(u"\\pics\\" + c.library), "/pics/" + c.bytes);
    }
}

TEST(NativeName, OtherUnpairedSurrogatesAreStillRefused)
{
    for (const std::u16string& path :
         {std::u16string(u"a\xD800"), std::u16string(u"\xD83D.png"), std::u16string(u"a\xDC7F"),
          std::u16string(u"a\xDD00"), std::u16string(u"a\xDFFF.png")})
        EXPECT_EQ(win32::to_native_path(std::u16string_view(path)), std::nullopt);
}

// The mapping is one to one: a path reaches the OS only when the listing of its bytes gives
// that path again. Kept bytes that together form UTF-8 would be listed as that character.
TEST(NativeName, APathReachesTheOsOnlyWhenItsBytesNameItBack)
{
    struct path_case {
        std::u16string path;
        const char* bytes; // null: refused
    };
    const path_case cases[] = {
        {u"M\xD800ller", nullptr},
        {u"M\xDC41ller", nullptr},
        {u"M\xDBFF\xDBFFller", nullptr},
        {u"M\xDCC3\xDCBCller", nullptr},            // listed as U+00FC
        {u"M\xDCE2\xDC82\xDCACller", nullptr},      // listed as U+20AC
        {u"\xDCF0\xDC9F\xDC98\xDC80.png", nullptr}, // listed as U+1F600
        {u"a\xDCFC\xDCC3\xDCBC.png", nullptr},      // FC alone, then U+00FC
        {u"M\xDCFCller", "M\xFCller"},
        {u"M\xDCED\xDCB2\xDC80ller", "M\xED\xB2\x80ller"}, // an encoded surrogate
        {u"M\xDCFF\xDCFEller", "M\xFF\xFEller"},
        {u"\xDCC3\xDCC3.png", "\xC3\xC3.png"},
        {u"\xDCE2\xDC82\u00AC.png", "\xE2\x82\xC2\xAC.png"}, // cut short, then U+00AC
        {u"\U0001F480\xDCFC.png", "\xF0\x9F\x92\x80\xFC.png"},
        {u"M\u00FCller", "M\xC3\xBCller"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const path_case& c = cases[i];
        const std::optional<std::string> native =
            win32::to_native_path(std::u16string_view(c.path));
        if (c.bytes == nullptr) {
            EXPECT_EQ(native, std::nullopt);
            continue;
        }
        ASSERT_EQ(native, std::string(c.bytes));
        EXPECT_EQ(win32::from_native_name(*native), c.path);
    }
}

class NativeNameFiles : public ::testing::Test {
protected:
    void SetUp() override { handles_before_ = win32::open_handle_count(); }
    void TearDown() override { EXPECT_EQ(win32::open_handle_count(), handles_before_); }

    std::u16string library_folder() const
    {
        const std::string native = folder.path().string();
        return std::u16string(native.begin(), native.end()); // the scratch folder is ASCII
    }

    lumivant_test::scratch_folder folder;

private:
    std::size_t handles_before_ = 0;
};

TEST_F(NativeNameFiles, EveryNameIsListedAndOpens)
{
    std::vector<std::u16string> expected;
    for (const name_case& c : name_cases()) {
        std::ofstream(folder.path() / c.bytes) << c.what;
        expected.push_back(c.library);
    }
    std::vector<std::u16string> listed;
    WIN32_FIND_DATAW data{};
    HANDLE const search = FindFirstFileW((library_folder() + u"/*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do
        if (data.cFileName != std::u16string(u".") && data.cFileName != std::u16string(u".."))
            listed.push_back(data.cFileName);
    while (FindNextFileW(search, &data));
    EXPECT_TRUE(FindClose(search));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    for (const name_case& c : name_cases()) {
        SCOPED_TRACE(c.what);
        const std::u16string path = library_folder() + u"\\" + c.library;
        FILE* const file = _wfopen(path.c_str(), u"rb");
        ASSERT_NE(file, nullptr);
        char read[64] = {};
        const std::size_t size = std::fread(read, 1, sizeof read, file);
        std::fclose(file);
        EXPECT_EQ(std::string(read, size), c.what);

        HANDLE const handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(CloseHandle(handle));
    }
}

} // namespace
