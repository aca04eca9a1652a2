// The screens as the form library reports them.
#include <gtest/gtest.h>

#include "vcl/gui_environment.h"
#include "vcl/screens.h"
#include "vcl/sysutils.h"

namespace {

TEST(Screens, OnePrimaryAndWorkAreasInsideTheirScreens)
{
    // There must be at least one monitor, and exactly one of them must be primary.
    const int count = Screen->MonitorCount;
    ASSERT_GE(count, 1);
    int primaries = 0;
    for (int i = 0; i < count; ++i) {
        // Each monitor has a positive size and a work area inside its bounds.
        const TMonitor monitor = Screen->Monitors[i];
        primaries += monitor.Primary ? 1 : 0;
        EXPECT_GT(monitor.BoundsRect.Width(), 0);
        EXPECT_GT(monitor.BoundsRect.Height(), 0);
        EXPECT_GE(monitor.WorkareaRect.Left, monitor.BoundsRect.Left);
        EXPECT_GE(monitor.WorkareaRect.Top, monitor.BoundsRect.Top);
        EXPECT_LE(monitor.WorkareaRect.Right, monitor.BoundsRect.Right);
        EXPECT_LE(monitor.WorkareaRect.Bottom, monitor.BoundsRect.Bottom);
    }
    EXPECT_EQ(primaries, 1);
    // Both the index count and the index -1 lie outside 0 to count - 1 and throw.
    EXPECT_THROW(Screen->Monitors[count], Exception);
    EXPECT_THROW(Screen->Monitors[-1], Exception);
}

} // namespace
