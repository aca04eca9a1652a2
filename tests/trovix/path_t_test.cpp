/*
 * Checks that path_t acts as a UTF-16 string: it converts to the same ASCII bytes in UTF-8,
 * defaults to empty and supports back().
 */
#include <gtest/gtest.h>

#include "trovix/encoding.h"
#include "trovix/path_t.h"

namespace {

TEST(PathType, IsAUtf16String)
{
    const trovix::path_t path(u"C:\\pics\\a.png");
    trovix::u8string narrow;
    EXPECT_TRUE(trovix::utf16_to_utf8(path, narrow));
    EXPECT_EQ(narrow, trovix::u8string("C:\\pics\\a.png"));
    EXPECT_TRUE(trovix::path_t().empty());
    EXPECT_EQ(path.back(), u'g');
}

} // namespace
