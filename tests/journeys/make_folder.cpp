// Writes the picture folder of the journeys: 30 pictures (JPEG, PNG, BMP) named after three
// subjects, captions in all four encodings, one caption missing and one not valid UTF-8.
//   make_folder FOLDER          the 30-picture folder
//   make_folder FOLDER COUNT    COUNT small pictures with short captions (for scale runs)
//   make_folder FOLDER icons    three pictures with transparent grounds (see write_icons)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/file_content.h"
#include "image/picture_files.h"

namespace {

namespace fs = std::filesystem;

const char* const subjects[] = {"strand", "wald", "stadt"};
const char* const kinds[] = {"jpg", "png", "bmp"};

std::string utf16(const std::string& ascii, bool big_endian)
{
    std::string out = big_endian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (const char c : ascii) {
        if (big_endian) {
            out += '\0';
            out += c;
        } else {
            out += c;
            out += '\0';
        }
    }
    return out;
}

std::string caption_bytes(int index, const std::string& text)
{
    switch (index % 4) {
    case 0:
        return text;
    case 1:
        return "\xEF\xBB\xBF" + text;
    case 2:
        return utf16(text, false);
    default:
        return utf16(text, true);
    }
}

// Pictures whose ground is transparent, each storing a colour there that must not show:
//   dot.png   140 x 140 palette, a red disc of radius 30 on a transparent white ground
//   glow.png  300 x 200 RGBA, a teal disc of radius 60 at alpha 128 on transparent white
//   ring.png  140 x 140 RGBA, a dark ring (radius 44 to 56) on transparent black
bool write_icons(const fs::path& folder)
{
    using wic_test::rgba;
    const auto disc = [](UINT width, UINT height, double from, double to, rgba inside,
                         rgba outside) {
        return wic_test::make_picture(width, height, [=](UINT x, UINT y) {
            const double r = std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0);
            return r >= from && r <= to ? inside : outside;
        });
    };
    const rgba white_clear{255, 255, 255, 0};
    return lumivant_test::put_bytes(folder / "dot.png",
                                    wic_test::encode_png_palette(disc(
                                        140, 140, 0, 30, rgba{220, 30, 30, 255}, white_clear))) &&
           lumivant_test::put_bytes(
               folder / "glow.png",
               wic_test::encode_png(disc(300, 200, 0, 60, rgba{0, 128, 128, 128}, white_clear),
                                    4)) &&
           lumivant_test::put_bytes(
               folder / "ring.png",
               wic_test::encode_png(disc(140, 140, 44, 56, rgba{40, 40, 60, 255}, rgba{0, 0, 0, 0}),
                                    4));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_folder FOLDER [COUNT | icons]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    if (argc == 3 && std::strcmp(argv[2], "icons") == 0)
        return write_icons(folder) ? 0 : 1;
    if (argc == 3) {
        const long count = std::strtol(argv[2], nullptr, 10);
        const std::string tiny = folder / "img_template.png";
        if (!picture_files::write_picture(tiny, 32, 24))
            return 1;
        for (long i = 1; i <= count; ++i) {
            char stem[32];
            std::snprintf(stem, sizeof stem, "img_%06ld", i);
            fs::copy_file(tiny, folder / (std::string(stem) + ".png"),
                          fs::copy_options::overwrite_existing);
            lumivant_test::put_file(folder / (std::string(stem) + ".txt"),
                                    "a photo of a beach at sunset, number " + std::to_string(i));
        }
        fs::remove(tiny);
        return 0;
    }
    for (int i = 1; i <= 30; ++i) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "%s_%02d", subjects[(i - 1) % 3], i);
        const std::string picture = folder / (std::string(stem) + "." + kinds[(i - 1) % 3]);
        if (!picture_files::write_picture(picture, 160 + 8 * (i % 5), 120 + 10 * (i % 4)))
            return 1;
        if (i == 5)
            continue; // no caption
        const fs::path caption = folder / (std::string(stem) + ".txt");
        if (i == 7) {
            lumivant_test::put_file(caption, "Stra\xDF"
                                             "e am Meer"); // Latin-1, not UTF-8
            continue;
        }
        lumivant_test::put_file(caption, caption_bytes(i, std::string("caption ") + stem));
    }
    return 0;
}
