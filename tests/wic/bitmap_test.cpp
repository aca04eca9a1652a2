// Bitmaps and locks, component info, and the factory as COM creates it.
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "com/shlwapi.h"
#include "helpers.h"

namespace wic_test {
namespace {

// Everything a lock reports, gathered in one value.
struct lock_view {
    UINT width = 0, height = 0, stride = 0, size = 0;
    BYTE* data = nullptr;
    GUID format{};
};

// Each getter is checked with EXPECT, so a failing one is reported while the others are still
// read.
lock_view view_of(IWICBitmapLock* lock)
{
    lock_view v;
    EXPECT_EQ(lock->GetSize(&v.width, &v.height), S_OK);
    EXPECT_EQ(lock->GetStride(&v.stride), S_OK);
    EXPECT_EQ(lock->GetDataPointer(&v.size, &v.data), S_OK);
    EXPECT_EQ(lock->GetPixelFormat(&v.format), S_OK);
    return v;
}

// The stride is width times bytes per pixel, rounded up to a multiple of 4. For example, 24-bit at
// width 5 gives 15, rounded to 16; 16-bit at width 140 gives 280, already aligned.
TEST(Bitmap, RowsArePaddedToFourBytes)
{
    const auto factory = make_factory();
    const struct {
        GUID format;
        UINT width, stride;
    } cases[] = {
        {GUID_WICPixelFormat8bppGray, 1, 4},        {GUID_WICPixelFormat8bppGray, 5, 8},
        {GUID_WICPixelFormat16bppBGR565, 1, 4},     {GUID_WICPixelFormat16bppBGR565, 3, 8},
        {GUID_WICPixelFormat16bppBGR565, 140, 280}, {GUID_WICPixelFormat24bppBGR, 1, 4},
        {GUID_WICPixelFormat24bppBGR, 3, 12},       {GUID_WICPixelFormat24bppBGR, 5, 16},
        {GUID_WICPixelFormat32bppBGR, 3, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << bytes_per_pixel(c.format) << " bytes x " << c.width);
        ref<IWICBitmap> bitmap;
        ASSERT_EQ(factory->CreateBitmap(c.width, 3, c.format, WICBitmapCacheOnLoad, bitmap.put()),
                  S_OK);
        ref<IWICBitmapLock> lock;
        // A null rectangle locks the whole bitmap.
        ASSERT_EQ(bitmap->Lock(nullptr, WICBitmapLockRead | WICBitmapLockWrite, lock.put()), S_OK);
        const lock_view v = view_of(lock.get());
        EXPECT_EQ(v.stride, c.stride);
        // The buffer covers 3 rows at the stride, and a new bitmap is all zero bytes.
        EXPECT_EQ(v.size, c.stride * 3);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, 3u);
        EXPECT_EQ(v.format, c.format);
        EXPECT_TRUE(std::all_of(v.data, v.data + v.size, [](BYTE b) { return b == 0; }));
    }
}

// Any number of readers or a single writer may hold locks at once.
TEST(Bitmap, LocksShareForReadingAndExcludeWriters)
{
    const auto factory = make_factory();
    ref<IWICBitmap> bitmap;
    ASSERT_EQ(factory->CreateBitmap(8, 4, GUID_WICPixelFormat32bppBGR, WICBitmapCacheOnLoad,
                                    bitmap.put()),
              S_OK);
    ref<IWICBitmapLock> write, read1, read2;
    ASSERT_EQ(bitmap->Lock(nullptr, WICBitmapLockWrite, write.put()), S_OK);
    EXPECT_EQ(bitmap->Lock(nullptr, WICBitmapLockRead, read1.put()), WINCODEC_ERR_ALREADYLOCKED);
    // A refused Lock leaves the out pointer empty.
    EXPECT_FALSE(read1);
    // Releasing the reference releases the lock, which lets readers in.
    write.reset();
    ASSERT_EQ(bitmap->Lock(nullptr, WICBitmapLockRead, read1.put()), S_OK);
    ASSERT_EQ(bitmap->Lock(nullptr, WICBitmapLockRead, read2.put()), S_OK);
    EXPECT_EQ(bitmap->Lock(nullptr, WICBitmapLockWrite, write.put()), WINCODEC_ERR_ALREADYLOCKED);
    read1.reset();
    read2.reset();
    EXPECT_EQ(bitmap->Lock(nullptr, WICBitmapLockWrite, write.put()), S_OK);
}

TEST(Bitmap, LockOfAnAreaPointsIntoThePicture)
{
    const auto factory = make_factory();
    ref<IWICBitmap> bitmap;
    ASSERT_EQ(factory->CreateBitmap(10, 6, GUID_WICPixelFormat24bppBGR, WICBitmapCacheOnLoad,
                                    bitmap.put()),
              S_OK);
    // The rectangle is X 2, Y 3, 4 pixels wide and 2 high.
    const WICRect area{2, 3, 4, 2};
    {
        ref<IWICBitmapLock> lock;
        ASSERT_EQ(bitmap->Lock(&area, WICBitmapLockWrite, lock.put()), S_OK);
        const lock_view v = view_of(lock.get());
        EXPECT_EQ(v.width, 4u);
        EXPECT_EQ(v.height, 2u);
        // The stride stays that of the whole bitmap: 10 pixels times 3 bytes is 30, rounded up to
        // 32.
        EXPECT_EQ(v.stride, 32u);
        // data starts at pixel (2, 3), which is 3 * 32 + 2 * 3 = 102 bytes into the bitmap.
        v.data[0] = 0x7A; // first byte of pixel (2, 3)
    }
    pixels p;
    ASSERT_EQ(read_pixels(bitmap.get(), p), S_OK);
    EXPECT_EQ(p.at(2, 3)[0], 0x7A);

    ref<IWICBitmapLock> lock;
    // X 8 plus width 3 reaches 11, past the 10-pixel width.
    const WICRect outside{8, 0, 3, 1};
    EXPECT_EQ(bitmap->Lock(&outside, WICBitmapLockRead, lock.put()), E_INVALIDARG);
    // Flags of 0 ask for neither reading nor writing and are refused.
    EXPECT_EQ(bitmap->Lock(nullptr, 0, lock.put()), E_INVALIDARG);
}

TEST(Bitmap, CreationChecksSizeAndFormat)
{
    const auto factory = make_factory();
    // A GUID no pixel format uses; creation reports the format as unsupported.
    const GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    ref<IWICBitmap> bitmap;
    EXPECT_EQ(factory->CreateBitmap(0, 5, GUID_WICPixelFormat24bppBGR, WICBitmapCacheOnLoad,
                                    bitmap.put()),
              E_INVALIDARG);
    EXPECT_EQ(factory->CreateBitmap(5, 0, GUID_WICPixelFormat24bppBGR, WICBitmapCacheOnLoad,
                                    bitmap.put()),
              E_INVALIDARG);
    EXPECT_EQ(factory->CreateBitmap(5, 5, unknown, WICBitmapCacheOnLoad, bitmap.put()),
              WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    EXPECT_EQ(factory->CreateBitmap(65536, 1, GUID_WICPixelFormat8bppGray, WICBitmapCacheOnLoad,
                                    bitmap.put()),
              WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    EXPECT_EQ(factory->CreateBitmap(16385, 16384, GUID_WICPixelFormat8bppGray, WICBitmapCacheOnLoad,
                                    bitmap.put()),
              WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    EXPECT_EQ(factory->CreateBitmapFromSource(nullptr, WICBitmapCacheOnLoad, bitmap.put()),
              E_INVALIDARG);
    // None of the failing calls stored an object.
    EXPECT_FALSE(bitmap);
}

TEST(Bitmap, CopyFromSourceIsIndependent)
{
    const auto factory = make_factory();
    ref<IWICBitmap> original, copy;
    ASSERT_EQ(decode(factory.get(), encode_png(gradient(5, 5)), original), S_OK);
    ASSERT_EQ(factory->CreateBitmapFromSource(original.get(), WICBitmapCacheOnLoad, copy.put()),
              S_OK);
    {
        ref<IWICBitmapLock> lock;
        ASSERT_EQ(original->Lock(nullptr, WICBitmapLockWrite, lock.put()), S_OK);
        // Flipping every bit guarantees the byte changes whatever it was.
        view_of(lock.get()).data[0] ^= 0xFF;
    }
    pixels a, b;
    ASSERT_EQ(read_pixels(original.get(), a), S_OK);
    ASSERT_EQ(read_pixels(copy.get(), b), S_OK);
    // Only the changed byte differs, so the copy holds its own pixels.
    EXPECT_NE(a.bytes[0], b.bytes[0]);
    EXPECT_TRUE(std::equal(a.bytes.begin() + 1, a.bytes.end(), b.bytes.begin() + 1));
}

TEST(ComponentInfo, GivesBitsPerPixelOfTheFormats)
{
    const auto factory = make_factory();
    const struct {
        GUID format;
        UINT bits;
    } cases[] = {
        {GUID_WICPixelFormat8bppGray, 8},  {GUID_WICPixelFormat16bppBGR565, 16},
        {GUID_WICPixelFormat24bppBGR, 24}, {GUID_WICPixelFormat24bppRGB, 24},
        {GUID_WICPixelFormat32bppBGR, 32}, {GUID_WICPixelFormat32bppBGRA, 32},
    };
    for (const auto& c : cases) {
        ref<IWICComponentInfo> info;
        // For each format, the info reports the pixel-format type, and through IWICPixelFormatInfo
        // its bits per pixel and its own GUID.
        ASSERT_EQ(factory->CreateComponentInfo(c.format, info.put()), S_OK);
        WICComponentType type{};
        EXPECT_EQ(info->GetComponentType(&type), S_OK);
        EXPECT_EQ(type, WICPixelFormat);
        ref<IWICPixelFormatInfo> format_info;
        ASSERT_EQ(info->QueryInterface(IID_IWICPixelFormatInfo,
                                       reinterpret_cast<void**>(format_info.put())),
                  S_OK);
        UINT bits = 0;
        GUID guid{};
        EXPECT_EQ(format_info->GetBitsPerPixel(&bits), S_OK);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(format_info->GetFormatGUID(&guid), S_OK);
        EXPECT_EQ(guid, c.format);
    }
    ref<IWICComponentInfo> info;
    // The factory's class id is not a component the factory knows.
    EXPECT_EQ(factory->CreateComponentInfo(CLSID_WICImagingFactory, info.put()),
              WINCODEC_ERR_COMPONENTNOTFOUND);
}

TEST(Factory, IsCreatedThroughCom)
{
    // Creation through COM needs COM initialised on this thread first.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ref<IWICImagingFactory> factory;
    ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put())),
              S_OK);
    ref<IUnknown> unknown;
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
    // Asking for an interface the factory does not have fails and leaves the pointer empty.
    ref<IWICBitmap> wrong;
    EXPECT_EQ(factory->QueryInterface(IID_IWICBitmap, reinterpret_cast<void**>(wrong.put())),
              E_NOINTERFACE);
    EXPECT_FALSE(wrong);
    // Both references are released before CoUninitialize.
    factory.reset();
    unknown.reset();
    CoUninitialize();
}

TEST(Factory, DecodesAFileStream)
{
    // The library opens pictures through the shell's file stream.
    const auto factory = make_factory();
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/really_a_jpeg.png";
    // JPEG bytes under a .png name: the decoder goes by content, so the container reported is
    // JPEG.
    const std::vector<BYTE> jpeg = encode_jpeg(gradient(30, 20));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(jpeg.data(), 1, jpeg.size(), f);
    std::fclose(f);
    const std::u16string wide(path.begin(), path.end());
    ref<IStream> stream;
    ASSERT_EQ(SHCreateStreamOnFileEx(wide.c_str(), 0x40 /* read, deny none */, 0x80, FALSE, nullptr,
                                     stream.put()),
              S_OK);
    ref<IWICBitmapDecoder> decoder;
    ASSERT_EQ(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                               WICDecodeMetadataCacheOnDemand, decoder.put()),
              S_OK);
    GUID container{};
    EXPECT_EQ(decoder->GetContainerFormat(&container), S_OK);
    EXPECT_EQ(container, GUID_ContainerFormatJpeg);
    // Removes the temporary file after the stream and decoder have been used.
    std::remove(path.c_str());
}

} // namespace
} // namespace wic_test

namespace wic_test {
namespace {

TEST(ExceptionBarrier, TurnsExceptionsIntoResultCodes)
{
    // guarded turns std::bad_alloc into E_OUTOFMEMORY and any other exception, including one not
    // derived from std::exception, into E_FAIL. When nothing is thrown, it returns the lambda's
    // result unchanged.
    EXPECT_EQ(wic::guarded([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(wic::guarded([]() -> HRESULT { throw std::runtime_error("x"); }), E_FAIL);
    EXPECT_EQ(wic::guarded([]() -> HRESULT { throw 1; }), E_FAIL);
    EXPECT_EQ(wic::guarded([]() -> HRESULT { return S_FALSE; }), S_FALSE);
}

} // namespace
} // namespace wic_test
