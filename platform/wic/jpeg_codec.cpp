// JPEG through libjpeg, read from the file's stream as the decoder asks for the data: the
// header when the file is opened, the pixels when first needed, and for thumbnails at a
// reduced DCT scale. A libjpeg error jumps back into the one function that called into it.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <memory>
#include <vector>

#include "wic/byte_source.h"
#include "wic/codec.h"
#include "wic/pixel_format.h"

// After the layer's headers, whose TRUE and FALSE libjpeg then leaves alone.
#include <jerror.h>
#include <jpeglib.h>

namespace wic {
namespace {

constexpr std::size_t input_chunk = std::size_t(1) << 16;

// What the callbacks of one decoder see; only trivially destructible members, since a
// jump leaves their frames without unwinding.
struct jpeg_reader {
    jpeg_source_mgr source{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    const byte_source* bytes = nullptr;
    std::uint64_t position = 0; // of the next byte to read into the buffer
    BYTE* buffer = nullptr;
    HRESULT failure = S_OK;
};

jpeg_reader& reader_of(j_common_ptr cinfo) noexcept
{
    return *static_cast<jpeg_reader*>(cinfo->client_data);
}

[[noreturn]] void jump_back(j_common_ptr cinfo)
{
    jpeg_reader& reader = reader_of(cinfo);
    if (reader.failure == S_OK)
        reader.failure =
            cinfo->err->msg_code == JERR_OUT_OF_MEMORY ? E_OUTOFMEMORY : WINCODEC_ERR_BADIMAGE;
    std::longjmp(reader.jump, 1);
}

void stay_silent(j_common_ptr) {}

void start_source(j_decompress_ptr) {}
void end_source(j_decompress_ptr) {}

boolean fill_input(j_decompress_ptr cinfo)
{
    jpeg_reader& reader = reader_of(reinterpret_cast<j_common_ptr>(cinfo));
    const std::uint64_t left = reader.bytes->size() - reader.position;
    if (left == 0) {
        // The end of the file as it was opened: an end marker, as a decoder reading from
        // memory would insert.
        static const JOCTET end_of_image[] = {0xFF, JPEG_EOI};
        WARNMS(cinfo, JWRN_JPEG_EOF);
        reader.source.next_input_byte = end_of_image;
        reader.source.bytes_in_buffer = sizeof end_of_image;
        return TRUE;
    }
    const std::size_t count = std::size_t(std::min<std::uint64_t>(left, input_chunk));
    const HRESULT hr = reader.bytes->read(reader.position, reader.buffer, count);
    if (FAILED(hr)) {
        reader.failure = hr;
        ERREXIT(cinfo, JERR_INPUT_EOF);
    }
    reader.position += count;
    reader.source.next_input_byte = reader.buffer;
    reader.source.bytes_in_buffer = count;
    return TRUE;
}

void skip_input(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_reader& reader = reader_of(reinterpret_cast<j_common_ptr>(cinfo));
    const auto skip = std::uint64_t(count);
    if (skip <= reader.source.bytes_in_buffer) {
        reader.source.next_input_byte += skip;
        reader.source.bytes_in_buffer -= std::size_t(skip);
        return;
    }
    reader.position =
        std::min(reader.bytes->size(), reader.position + (skip - reader.source.bytes_in_buffer));
    reader.source.bytes_in_buffer = 0;
}

enum class ink { gray, bgr, cmyk };

// A decompressor with its reader over `bytes`; destroys libjpeg's state when it goes.
class jpeg_session {
public:
    explicit jpeg_session(const byte_source& bytes) : buffer_(input_chunk)
    {
        reader_.bytes = &bytes;
        reader_.buffer = buffer_.data();
        reader_.source.init_source = start_source;
        reader_.source.fill_input_buffer = fill_input;
        reader_.source.skip_input_data = skip_input;
        reader_.source.resync_to_restart = jpeg_resync_to_restart;
        reader_.source.term_source = end_source;
        cinfo_.err = jpeg_std_error(&reader_.errors);
        reader_.errors.error_exit = jump_back;
        reader_.errors.output_message = stay_silent;
    }
    ~jpeg_session()
    {
        if (created_)
            jpeg_destroy_decompress(&cinfo_);
    }
    jpeg_session(const jpeg_session&) = delete;
    jpeg_session& operator=(const jpeg_session&) = delete;

    // The header: size and the colour space of the pixels it decodes to.
    HRESULT read_header(UINT& width, UINT& height, ink& colours)
    {
        if (!header()) {
            const HRESULT failure = reader_.failure;
            return failure == E_OUTOFMEMORY || failure == WINCODEC_ERR_STREAMREAD
                       ? failure
                       : WINCODEC_ERR_BADHEADER;
        }
        switch (cinfo_.jpeg_color_space) {
        case JCS_GRAYSCALE:
            colours = ink::gray;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            colours = ink::bgr;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            colours = ink::cmyk;
            break;
        default:
            return WINCODEC_ERR_BADHEADER;
        }
        width = cinfo_.image_width;
        height = cinfo_.image_height;
        return S_OK;
    }

    // What a decode makes: the picture of image_width x image_height (as it was opened)
    // at 1 / denominator, width x height rows of `stride` bytes from `pixels`; `ink_row`
    // takes each row of CMYK before it is turned into the row of BGR.
    struct job {
        ink colours;
        UINT denominator;
        UINT image_width, image_height;
        UINT width, height;
        BYTE* pixels;
        std::size_t stride;
        BYTE* ink_row;
    };

    HRESULT decode(const job& work) { return rows(work) ? S_OK : reader_.failure; }

private:
    bool header()
    {
        if (setjmp(reader_.jump))
            return false;
        start();
        return jpeg_read_header(&cinfo_, TRUE) == JPEG_HEADER_OK;
    }

    // The only frames between setjmp and a jump are libjpeg's and the callbacks above.
    bool rows(const job& work)
    {
        if (setjmp(reader_.jump))
            return false;
        start();
        if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK)
            ERREXIT(&cinfo_, JERR_NO_IMAGE);
        // A file that changed since it was opened may no longer fit the rows.
        if (cinfo_.image_width != work.image_width || cinfo_.image_height != work.image_height)
            ERREXIT(&cinfo_, JERR_EMPTY_IMAGE);
        const int components = work.colours == ink::gray ? 1 : work.colours == ink::bgr ? 3 : 4;
        cinfo_.out_color_space = work.colours == ink::gray  ? JCS_GRAYSCALE
                                 : work.colours == ink::bgr ? JCS_EXT_BGR
                                                            : JCS_CMYK;
        cinfo_.scale_num = 1;
        cinfo_.scale_denom = work.denominator;
        jpeg_start_decompress(&cinfo_);
        if (cinfo_.output_width != work.width || cinfo_.output_height != work.height ||
            cinfo_.output_components != components)
            ERREXIT(&cinfo_, JERR_EMPTY_IMAGE);
        while (cinfo_.output_scanline < cinfo_.output_height) {
            BYTE* row = work.pixels + cinfo_.output_scanline * work.stride;
            JSAMPROW target = work.ink_row ? work.ink_row : row;
            if (jpeg_read_scanlines(&cinfo_, &target, 1) != 1)
                ERREXIT(&cinfo_, JERR_INPUT_EOF);
            if (work.ink_row)
                cmyk_to_bgr(work.ink_row, row, work.width);
        }
        jpeg_finish_decompress(&cinfo_);
        return true;
    }

    void start()
    {
        if (!created_)
            jpeg_create_decompress(&cinfo_);
        created_ = true;
        cinfo_.client_data = &reader_;
        cinfo_.src = &reader_.source;
    }

    // CMYK files store inverted inks (as written by the usual tools).
    static void cmyk_to_bgr(const BYTE* from, BYTE* to, UINT width) noexcept
    {
        for (UINT x = 0; x < width; ++x, from += 4, to += 3) {
            const unsigned k = from[3];
            to[0] = BYTE((from[2] * k + 127) / 255);
            to[1] = BYTE((from[1] * k + 127) / 255);
            to[2] = BYTE((from[0] * k + 127) / 255);
        }
    }

    std::vector<BYTE> buffer_;
    jpeg_reader reader_;
    jpeg_decompress_struct cinfo_{};
    bool created_ = false;
};

// A file cut short lacks the end-of-image marker behind its first scan. Entropy-coded data
// stuffs every 0xFF, so a 0xFF 0xD9 pair there can only be that marker. The segments before
// the scan are walked by their lengths, then the file is searched from its end.
HRESULT has_end_marker(const byte_source& bytes, bool& found)
{
    found = false;
    buffered_reader reader(bytes, 4096);
    const std::uint64_t size = bytes.size();
    std::uint64_t pos = 2;
    bool scan = false;
    while (!scan && pos + 4 <= size) {
        BYTE head[4];
        HRESULT hr = reader.read(pos, head, sizeof head);
        if (FAILED(hr))
            return hr;
        if (head[0] != 0xFF)
            return S_OK;
        const BYTE marker = head[1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9)
            return S_OK;
        const std::uint64_t length = (std::uint64_t(head[2]) << 8) | head[3];
        if (length < 2)
            return S_OK;
        pos += 2 + length;
        scan = marker == 0xDA;
    }
    if (!scan || pos + 2 > size)
        return S_OK;
    std::vector<BYTE> chunk(std::size_t(std::min<std::uint64_t>(size - pos, input_chunk)));
    for (std::uint64_t end = size; end >= pos + 2;) {
        // Chunks overlap by a byte, so that a pair across their border is seen.
        const std::uint64_t begin = std::max(pos, end - std::min<std::uint64_t>(end, chunk.size()));
        const std::size_t count = std::size_t(end - begin);
        const HRESULT hr = bytes.read(begin, chunk.data(), count);
        if (FAILED(hr))
            return hr;
        for (std::size_t i = count; i >= 2; --i)
            if (chunk[i - 2] == 0xFF && chunk[i - 1] == 0xD9) {
                found = true;
                return S_OK;
            }
        if (begin == pos)
            break;
        end = begin + 1;
    }
    return S_OK;
}

class jpeg_codec final : public image_codec {
public:
    jpeg_codec(source_ptr bytes, UINT width, UINT height, ink colours)
        : image_codec(width, height,
                      colours == ink::gray ? GUID_WICPixelFormat8bppGray
                                           : GUID_WICPixelFormat24bppBGR,
                      GUID_ContainerFormatJpeg),
          bytes_(std::move(bytes)), colours_(colours)
    {
    }

    HRESULT decode(pixel_buffer& out) const override { return decode_scaled(1, out); }

    HRESULT decode_for_fit(UINT fit_width, UINT fit_height, pixel_buffer& out) const override
    {
        for (const UINT denominator : {8u, 4u, 2u}) {
            if (std::uint64_t(scaled(width(), denominator)) >= 2 * std::uint64_t(fit_width) &&
                std::uint64_t(scaled(height(), denominator)) >= 2 * std::uint64_t(fit_height))
                return decode_scaled(denominator, out);
        }
        return decode_scaled(1, out);
    }

    bool decodes_lazily() const noexcept override { return true; }

private:
    static UINT scaled(UINT side, UINT denominator) noexcept
    {
        return (side + denominator - 1) / denominator;
    }

    HRESULT decode_scaled(UINT denominator, pixel_buffer& out) const
    {
        const UINT w = scaled(width(), denominator);
        const UINT h = scaled(height(), denominator);
        pixel_buffer pixels = allocate_pixels(w, h, format(), false);
        std::vector<BYTE> ink_row(colours_ == ink::cmyk ? std::size_t(w) * 4 : 0);
        jpeg_session session(*bytes_);
        // Warnings (corrupt but decodable data) still give a complete picture.
        const HRESULT hr =
            session.decode({colours_, denominator, width(), height(), w, h, pixels.data.get(),
                            pixels.stride, ink_row.empty() ? nullptr : ink_row.data()});
        if (FAILED(hr))
            return hr;
        pixels.reduction = denominator;
        out = std::move(pixels);
        return S_OK;
    }

    source_ptr bytes_;
    ink colours_;
};

} // namespace

HRESULT open_jpeg(const source_ptr& bytes, codec_ptr& out)
{
    UINT width = 0, height = 0;
    ink colours = ink::bgr;
    {
        jpeg_session session(*bytes);
        const HRESULT hr = session.read_header(width, height, colours);
        if (FAILED(hr))
            return hr;
    }
    if (width == 0 || height == 0)
        return WINCODEC_ERR_BADHEADER;
    HRESULT hr = check_limits(width, height);
    if (FAILED(hr))
        return hr;
    bool complete = false;
    hr = has_end_marker(*bytes, complete);
    if (FAILED(hr))
        return hr;
    if (!complete)
        return WINCODEC_ERR_BADIMAGE;
    // Every 8 x 8 block costs at least a bit, so a short file claiming a huge picture is
    // refused before the decoder sets up buffers for it.
    if (bytes->size() < std::uint64_t(width) * std::uint64_t(height) / 1024)
        return WINCODEC_ERR_BADIMAGE;
    out = std::make_shared<jpeg_codec>(bytes, width, height, colours);
    return S_OK;
}

} // namespace wic
