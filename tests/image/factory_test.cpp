/*
 * Checks the default factory and the test's own factories against COM apartment bookkeeping, on
 * the main thread and on worker threads. Each test reads com::current_apartment().count before and
 * after, and a test hook can make instance creation fail, so the expected counts show which
 * factory paths start and end COM. A factory also counts the bitmaps bound to it up to
 * image::max_bound_bitmaps, and check_no_resources raises while any remain.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "com/objbase.h"
#include "trovix/error.h"
#include "trovix/image.h"
#include "trovix/library.h"

namespace image = trovix::windows::image;

namespace {

// Runs `body` on a thread of its own and waits for it.
template <typename Body> void on_new_thread(Body body)
{
    // The thread is joined before returning, so lambdas may capture the caller's locals by
    // reference and their writes are seen once the call ends.
    std::thread worker(body);
    worker.join();
}

TEST(DefaultFactory, ServesOnlyTheMainThread)
{
    // get() must hand out the object embedded in the instance, and the same one on every call.
    image::default_factory* const main_instance = image::default_factory::instance();
    ASSERT_NE(main_instance, nullptr);
    EXPECT_EQ(&image::default_factory::get(), &main_instance->embedded());
    EXPECT_EQ(&image::default_factory::get(), &image::default_factory::get());

    // A second start-up builds nothing new.
    trovix::init_library_statics();
    EXPECT_EQ(image::default_factory::instance(), main_instance);

    bool null_there = false;
    std::string message;
    on_new_thread([&] {
        // On a worker the instance reads null and get() raises a trovix::error naming the failed
        // check and function; the lambda records both instead of asserting inside the thread.
        null_there = image::default_factory::instance() == nullptr;
        try {
            (void)image::default_factory::get();
        } catch (const trovix::error& failure) {
            message = failure.what();
        }
        // Asking for it on a worker never builds one there.
        (void)image::default_factory::ensure_created();
    });
    EXPECT_TRUE(null_there);
    EXPECT_NE(message.find("assert: [_default_factory != nullptr]"), std::string::npos) << message;
    EXPECT_NE(message.find("function: default_factory::get"), std::string::npos);
    EXPECT_NE(message.find("line: 642"), std::string::npos);
    EXPECT_EQ(image::default_factory::instance(), main_instance);
}

TEST(Factory, FailedCreationRaisesAndLeavesComBalanced)
{
    const ULONG main_before = com::current_apartment().count;
    // With creation failing with REGDB_E_CLASSNOTREG the constructor raises, and the counts show
    // its COM initialisation is undone: back to main_before on the main thread and to 0 on a fresh
    // worker.
    com::test_hooks::set_create_instance_failure(REGDB_E_CLASSNOTREG);
    std::string message;
    try {
        image::factory fac(COINIT_APARTMENTTHREADED);
    } catch (const trovix::windows::error_hresult& failure) {
        message = failure.what();
    }
    // Starts at 99 so a lambda that never reached the read fails the check against 0.
    ULONG worker_after = 99;
    on_new_thread([&] {
        try {
            image::factory fac(COINIT_APARTMENTTHREADED);
        } catch (const trovix::windows::error_hresult&) {
        }
        worker_after = com::current_apartment().count;
    });
    // Reset before the checks so later tests build factories normally.
    com::test_hooks::set_create_instance_failure(S_OK);

    EXPECT_NE(message.find("[_Inherited::create_instance(ptr_, CLSID_WICImagingFactory)]"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("0x80040154"), std::string::npos);
    EXPECT_NE(message.find("line: 190"), std::string::npos);
    EXPECT_EQ(com::current_apartment().count, main_before);
    EXPECT_EQ(worker_after, 0u);
}

TEST(Factory, RaisesOnAThreadInTheOtherApartmentMode)
{
    std::string message;
    ULONG count_after = 99;
    on_new_thread([&] {
        // The worker enters the multithreaded apartment first, so an apartment-threaded factory
        // conflicts and must raise with COM's changed-mode HRESULT, adding nothing to the count.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        try {
            image::factory fac(COINIT_APARTMENTTHREADED);
        } catch (const trovix::windows::error_hresult& failure) {
            message = failure.what();
        }
        count_after = com::current_apartment().count;
        CoUninitialize();
    });
    EXPECT_NE(message.find("0x80010106"), std::string::npos) << message;
    EXPECT_EQ(count_after, 1u); // only the thread's own initialisation
}

TEST(Factory, WorkerFactoryInitialisesAndEndsComOnItsThread)
{
    ULONG during = 0;
    ULONG after = 99;
    on_new_thread([&] {
        {
            image::factory fac(COINIT_APARTMENTTHREADED);
            // A second factory on the same thread leaves the count at 1, and leaving the block
            // ends COM on the worker, so after is 0.
            image::factory nested(COINIT_APARTMENTTHREADED);
            during = com::current_apartment().count;
        }
        after = com::current_apartment().count;
    });
    EXPECT_EQ(during, 1u);
    EXPECT_EQ(after, 0u);
}

TEST(Factory, CountsBoundBitmapsUpToTheLimit)
{
    image::factory fac(COINIT_APARTMENTTHREADED);
    image::bitmap first(fac);
    EXPECT_EQ(fac.count(), 1u);
    // first already holds one binding from its constructor, so max_bound_bitmaps - 1 more reach
    // the limit of 65535.
    for (std::uint32_t i = 1; i < image::max_bound_bitmaps; ++i)
        ASSERT_TRUE(fac.bind_bitmap(first));
    EXPECT_EQ(fac.count(), 65535u);
    EXPECT_FALSE(fac.bind_bitmap(first));
    EXPECT_EQ(fac.count(), 65535u);

    std::string message;
    try {
        // At the limit a bitmap's constructor cannot bind, so it raises naming its bind_bitmap
        // check, and the count stays at 65535.
        image::bitmap refused(fac);
    } catch (const trovix::error& failure) {
        message = failure.what();
    }
    EXPECT_NE(message.find("assert: [fac.bind_bitmap(*this)]"), std::string::npos) << message;
    EXPECT_NE(message.find("line: 650"), std::string::npos);
    EXPECT_EQ(fac.count(), 65535u);

    fac.unbind_bitmap(first);
    EXPECT_TRUE(fac.bind_bitmap(first));
    for (std::uint32_t i = 1; i < image::max_bound_bitmaps; ++i)
        fac.unbind_bitmap(first);
    EXPECT_EQ(fac.count(), 1u);
    // Releasing the bitmap drops its last binding, taking the count from 1 to 0.
    first.release();
    EXPECT_EQ(fac.count(), 0u);
    fac.unbind_bitmap(first); // at 0 it stays 0
    EXPECT_EQ(fac.count(), 0u);
}

TEST(Factory, CheckNoResourcesRaisesWhileBitmapsAreBound)
{
    image::factory fac(COINIT_APARTMENTTHREADED);
    {
        image::bitmap bound(fac);
        try {
            fac.check_no_resources();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "There are still resources associated with the factory.");
        }
    }
    EXPECT_NO_THROW(fac.check_no_resources());
}

} // namespace
