#pragma once
// Folders and picture files that the picture and loader tests generate at run time. The
// encoders are those of the imaging layer's tests.

#include <string>

#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "trovix/path_t.h"
#include "wic/fixtures.h"

namespace picture_files {

// A temporary folder, removed with everything in it.
using temp_folder = lumivant_test::scratch_folder;

// The tests use ASCII names, so widening each byte gives the library's path.
inline trovix::path_t to_path(const std::string& name)
{
    return trovix::path_t(std::u16string(name.begin(), name.end()));
}

// A gradient picture encoded by the file's extension: .png, .bmp, anything else JPEG.
inline bool write_picture(const std::string& file, unsigned width, unsigned height)
{
    const wic_test::picture p = wic_test::gradient(width, height);
    const std::string kind = file.substr(file.rfind('.') + 1);
    if (kind == "png")
        return lumivant_test::put_bytes(file, wic_test::encode_png(p));
    if (kind == "bmp")
        return lumivant_test::put_bytes(file, wic_test::encode_bmp(p));
    return lumivant_test::put_bytes(file, wic_test::encode_jpeg(p));
}

} // namespace picture_files
