#pragma once
// Shared set-up of the picture tests: a temporary folder with generated pictures and a
// few helpers that read pixels back through the layer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/picture_files.h"
#include "trovix/image.h"

namespace image_test {

namespace image = trovix::windows::image;

// A bitmap of the given size and format whose pixels are filled row by row.
inline HRESULT make_bitmap(const image::factory& fac, std::uint32_t width, std::uint32_t height,
                           REFGUID format, const std::vector<unsigned char>& row_bytes,
                           image::bitmap_ptr& target)
{
    HRESULT result = fac.create_bitmap({0, 0, width, height}, format, target);
    if (FAILED(result))
        return result;
    image::lock_ptr lock;
    if (FAILED(result = fac.lock_bitmap(target, lock)))
        return result;
    UINT stride = 0;
    UINT size = 0;
    BYTE* data = nullptr;
    lock.get()->GetStride(&stride);
    lock.get()->GetDataPointer(&size, &data);
    const std::size_t row = row_bytes.size() / height;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(data + std::size_t{y} * stride, row_bytes.data() + y * row, row);
    return fac.unlock_bitmap(lock);
}

// The locked buffer of a bitmap, as bytes.
inline std::vector<unsigned char> buffer_of(const image::factory& fac,
                                            const image::bitmap_ptr& source)
{
    image::lock_ptr lock;
    if (FAILED(fac.lock_bitmap(source, lock)))
        return {};
    UINT size = 0;
    BYTE* data = nullptr;
    lock.get()->GetDataPointer(&size, &data);
    std::vector<unsigned char> bytes(data, data + size);
    fac.unlock_bitmap(lock);
    return bytes;
}

class PictureTest : public ::testing::Test {
protected:
    // Writes a w x h pattern picture in the given kind ("png", "jpg", "bmp") and gives its path.
    std::string picture(const std::string& name, unsigned width, unsigned height)
    {
        const std::string file = folder.file(name);
        EXPECT_TRUE(picture_files::write_picture(file, width, height)) << file;
        return file;
    }

    picture_files::temp_folder folder;
};

// The same with a factory of the test's own (the default one belongs to the library).
class FactoryTest : public PictureTest {
protected:
    image::factory fac{COINIT_APARTMENTTHREADED};
};

} // namespace image_test
