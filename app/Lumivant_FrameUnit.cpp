#include "app/Lumivant_FrameUnit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>

#include <QWidget>

#include "app/picture_fit.h"
#include "app/picture_ground.h"
#include "trovix/filesystem.h"
#include "trovix/image.h"
#include "trovix/library.h"

namespace image = trovix::windows::image;

std::unique_ptr<TLumivant_Frame> PreviewFrame;

namespace {

// The unit's start and end run their bodies once: the first start, the matching end.
int unit_counter = 0;

int clamp_to_int(std::uint32_t value)
{
    return value > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// One coordinate: `wanted`, moved back just enough that [wanted, wanted + size) ends inside
// [first, last); never before `first`.
int fit_into(long long wanted, int size, int first, int last)
{
    wanted = std::min(wanted, static_cast<long long>(last) - size);
    wanted = std::max(wanted, static_cast<long long>(first));
    return static_cast<int>(std::clamp<long long>(wanted, INT_MIN, INT_MAX));
}

} // namespace

TLumivant_Frame::TLumivant_Frame(TComponent* Owner) : TForm(Owner)
{
    CreateFromDescription();
    // A window manager would put the borderless window into a frame of its own, and that
    // frame takes the pointer even though the window lets it pass: the thumbnail below would
    // see the mouse leave at the first step into the preview. Kept out of the manager's
    // hands, the window is placed exactly where it is put and stays transparent to the mouse.
    QWidget* const window = widget();
    window->setWindowFlags(window->windowFlags() | Qt::X11BypassWindowManagerHint);
}

TLumivant_Frame::~TLumivant_Frame() = default;

TPoint PreviewPosition(TPoint cursor, int width, int height, const TRect& screen)
{
    return {fit_into(static_cast<long long>(cursor.X) + 5, width, screen.Left, screen.Right),
            fit_into(static_cast<long long>(cursor.Y) + 5, height, screen.Top, screen.Bottom)};
}

TLumivant_Frame* ShowPreviewFrame(int x, int y, const trovix::path_t& picture)
{
    if (!PreviewFrame) {
        auto frame = std::make_unique<TLumivant_Frame>(nullptr);
        frame->SetBounds(x, y, frame->Width, frame->Height);
        frame->Show();
        PreviewFrame = std::move(frame);
    } else {
        PreviewFrame->SetBounds(x, y, PreviewFrame->Width, PreviewFrame->Height);
    }
    TLumivant_Frame* const frame = PreviewFrame.get();
    const bool failed_before =
        !frame->FFailedPath.empty() && trovix::path_equal(picture, frame->FFailedPath);
    if (!trovix::path_equal(picture, frame->FShownPath) && !failed_before &&
        trovix::is_file(picture)) {
        // A file that vanished since the scan makes the picture layer raise: that is a
        // failed load like any other, without a message.
        bool loaded = false;
        try {
            loaded = LoadPreviewPicture(frame, picture);
        } catch (const std::exception&) {
            loaded = false;
        }
        if (loaded) {
            frame->FShownPath = picture;
            frame->FFailedPath.clear();
        } else {
            frame->FShownPath.clear();
            frame->FFailedPath = picture;
        }
    }
    return frame;
}

void ClosePreviewFrame()
{
    PreviewFrame.reset();
}

bool LoadPreviewPicture(TLumivant_Frame* frame, const trovix::path_t& picture)
{
    const std::uint32_t box_width =
        static_cast<std::uint32_t>(std::max(0, frame->imgImage->Width.get()));
    const std::uint32_t box_height =
        static_cast<std::uint32_t>(std::max(0, frame->imgImage->Height.get()));

    image::bitmap source(image::default_factory::get());
    source.load(picture, 0);
    if (!source.has_picture())
        return false;
    if (!ScaleToFit(source, box_width, box_height))
        return false;
    // 32-bit BGR keeps no alpha: a transparent picture shows the window's ground through it.
    if (!LayOverGround(source))
        return false;
    source.convert(GUID_WICPixelFormat32bppBGR);
    if (source.last_error() != S_OK)
        return false;

    TBitmap* const target = frame->imgImage->Picture->Bitmap;
    if (target->PixelFormat != pf32bit)
        target->PixelFormat = pf32bit;
    const image::rect_t size = source.size();
    const int width = clamp_to_int(size.width);
    const int height = clamp_to_int(size.height);
    if (target->Width != width || target->Height != height)
        target->SetSize(width, height);
    {
        const image::bitmap_lock lock(source);
        if (lock.locked()) {
            // Never more than both sides hold.
            const int rows = std::min(clamp_to_int(lock.height()), target->Height.get());
            const std::size_t bytes = static_cast<std::size_t>(std::min(clamp_to_int(lock.width()),
                                                                        target->Width.get())) *
                                      4;
            for (int row = 0; row < rows; ++row)
                std::memcpy(target->ScanLine[row],
                            lock.data() + static_cast<std::size_t>(row) * lock.stride(), bytes);
        }
    }
    frame->imgImage->Invalidate();
    return source.last_error() == S_OK;
}

void InitFrameUnit()
{
    if (unit_counter-- != 0)
        return;
    PreviewFrame.reset();
    trovix::init_library_statics();
}

void ExitFrameUnit()
{
    if (++unit_counter != 0)
        return;
    ClosePreviewFrame();
}
