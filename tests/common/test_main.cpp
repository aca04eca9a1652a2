// Test programs start and end the library the way the editor's main() does.
#include <gtest/gtest.h>

#include "common/library_setup.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    lumivant_test::start_library();
    const int result = RUN_ALL_TESTS();
    lumivant_test::stop_library();
    return result;
}
