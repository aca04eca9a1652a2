#include <gtest/gtest.h>

#include "com/objbase.h"
#include "trovix/image.h"
#include "trovix/library.h"

namespace image = trovix::windows::image;

namespace {

// Shuts the library down in the middle of the test program and builds it again, as a
// second run of the program would.
TEST(Library, ExitDestroysTheDefaultFactoryLastAndOnlyWhenNothingIsBound)
{
    ASSERT_NE(image::default_factory::instance(), nullptr);
    const ULONG with_factory = com::current_apartment().count;
    ASSERT_GE(with_factory, 1u);

    {
        // A bitmap still bound: the step reports and the factory stays usable.
        image::bitmap bound(image::default_factory::get());
        ::testing::internal::CaptureStderr();
        trovix::exit_library_globals();
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("There are still resources associated with the factory."),
                  std::string::npos)
            << report;
        EXPECT_NE(image::default_factory::instance(), nullptr);
        EXPECT_EQ(com::current_apartment().count, with_factory);
    }

    trovix::exit_library_globals();
    EXPECT_EQ(image::default_factory::instance(), nullptr);
    EXPECT_EQ(com::current_apartment().count, with_factory - 1);
    trovix::exit_library_globals(); // nothing left to destroy
    EXPECT_EQ(com::current_apartment().count, with_factory - 1);

    trovix::init_library_statics();
    trovix::init_library_globals();
    ASSERT_NE(image::default_factory::instance(), nullptr);
    EXPECT_EQ(com::current_apartment().count, with_factory);
}

} // namespace
