#pragma once
// Pictures and folders that the picture tests generate at run time.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <spng.h>
#include <turbojpeg.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "trovix/path_t.h"

namespace picture_files {

// A temporary folder, removed with everything in it.
class temp_folder {
public:
    temp_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivant-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            root_ = pattern;
    }
    ~temp_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    std::string file(const std::string& name) const { return (root_ / name).string(); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// ASCII/UTF-8 file name as the library's path (the tests use ASCII names).
inline trovix::path_t to_path(const std::string& name)
{
    return trovix::path_t(std::u16string(name.begin(), name.end()));
}

// Interleaved RGB rows of a smooth pattern, so that scaled results are comparable.
inline std::vector<unsigned char> rgb_pattern(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<unsigned char>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<unsigned char>((x + y) * 127 / (width + height));
        }
    return pixels;
}

inline std::vector<unsigned char> solid_rgb(int width, int height, unsigned char r, unsigned char g,
                                            unsigned char b)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    return pixels;
}

// RGB 8-bit PNG at a low compression level, so that large fixtures are quick to make.
inline std::vector<unsigned char> encode_png(int width, int height,
                                             const std::vector<unsigned char>& rgb)
{
    std::vector<unsigned char> result;
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (ctx == nullptr)
        return result;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    if (spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        std::size_t size = 0;
        int error = 0;
        void* buffer = spng_get_png_buffer(ctx, &size, &error);
        if (buffer != nullptr) {
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            result.assign(bytes, bytes + size);
            std::free(buffer);
        }
    }
    spng_ctx_free(ctx);
    return result;
}

inline bool write_bytes(const std::string& file, const std::vector<unsigned char>& bytes);

inline bool write_png(const std::string& file, int width, int height,
                      const std::vector<unsigned char>& rgb)
{
    const std::vector<unsigned char> bytes = encode_png(width, height, rgb);
    return !bytes.empty() && write_bytes(file, bytes);
}

inline bool write_bmp(const std::string& file, int width, int height,
                      const std::vector<unsigned char>& rgb)
{
    return stbi_write_bmp(file.c_str(), width, height, 3, rgb.data()) != 0;
}

inline std::vector<unsigned char>
encode_jpeg(int width, int height, const std::vector<unsigned char>& rgb, int quality = 90)
{
    std::vector<unsigned char> result;
    tjhandle handle = tjInitCompress();
    if (handle == nullptr)
        return result;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420,
                    quality, TJFLAG_ACCURATEDCT) == 0)
        result.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return result;
}

inline bool write_bytes(const std::string& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::vector<unsigned char> read_bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline bool write_jpeg(const std::string& file, int width, int height,
                       const std::vector<unsigned char>& rgb, int quality = 90)
{
    const std::vector<unsigned char> bytes = encode_jpeg(width, height, rgb, quality);
    return !bytes.empty() && write_bytes(file, bytes);
}

} // namespace picture_files
