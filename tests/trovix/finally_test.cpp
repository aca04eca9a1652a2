/*
 * Checks trovix::_intern::finally, a guard that stores a callable and its argument and calls it
 * once when its scope ends, including when an exception leaves the scope. Several guards in one
 * scope run in reverse order of construction, and a stored trovix::nullptr_t argument arrives as a
 * null pointer. Calls are recorded in global vectors that SetUp clears, so no test sees another
 * test's records.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "trovix/finally.h"

namespace {

std::vector<int> calls;
std::vector<const void*> pointers;

// record returns a value, which shows that the guard accepts a callable whose result it discards.
int record(int value)
{
    calls.push_back(value);
    return 1;
}

void record_pointer(const void* pointer)
{
    pointers.push_back(pointer);
}

class FinallyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        pointers.clear();
    }
};

TEST_F(FinallyTest, CallsOnceWhenTheScopeEnds)
{
    {
        const trovix::_intern::finally guard(record, 7);
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_EQ(calls, std::vector<int>{7});
}

TEST_F(FinallyTest, CallsOnceWhenAnExceptionLeavesTheScope)
{
    EXPECT_THROW(
        {
            const trovix::_intern::finally guard(record, 3);
            throw std::runtime_error("leave");
        },
        std::runtime_error);
    EXPECT_EQ(calls, std::vector<int>{3});
}

TEST_F(FinallyTest, StoredNullTypePassesANullPointer)
{
    const int value = 0;
    {
        // The null guard is built first and so runs last, which is why nullptr ends the expected
        // list.
        const trovix::_intern::finally with_null(record_pointer, trovix::nullptr_t{});
        const trovix::_intern::finally with_pointer(record_pointer,
                                                    static_cast<const void*>(&value));
    }
    // Reverse order of construction.
    EXPECT_EQ(pointers, (std::vector<const void*>{&value, nullptr}));
}

TEST_F(FinallyTest, GuardsRunInReverseOrder)
{
    {
        const trovix::_intern::finally first(record, 1);
        const trovix::_intern::finally second(record, 2);
        const trovix::_intern::finally third(record, 3);
    }
    EXPECT_EQ(calls, (std::vector<int>{3, 2, 1}));
}

} // namespace
