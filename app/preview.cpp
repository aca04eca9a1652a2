// The preview over a row's thumbnail: follows the mouse while it moves over the thumbnail,
// goes when it leaves.
#include <climits>

#include "app/Lumivant_FrameUnit.h"
#include "app/Lumivant_MainUnit.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "trovix/encoding.h"
#include "vcl/screens.h"

namespace {

// The size of a preview window before one exists (its form description).
constexpr int DesignedPreviewSize = 400;

// The bounds of the screen under `point`, else of the primary screen; without any screen
// nothing limits the position.
TRect ScreenAt(TPoint point)
{
    TRect primary{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    const int count = Screen->MonitorCount;
    for (int i = 0; i < count; ++i) {
        const TMonitor monitor = Screen->Monitors[i];
        const TRect& r = monitor.BoundsRect;
        if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom)
            return r;
        if (monitor.Primary)
            primary = r;
    }
    return primary;
}

} // namespace

void TItemView::ImageMouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    if (Lumivant_MainForm == nullptr || !Lumivant_MainForm->Vorschaubild1->Checked ||
        FItem == nullptr)
        return;
    const TPoint cursor = Mouse->CursorPos;
    const int width = PreviewFrame ? PreviewFrame->Width.get() : DesignedPreviewSize;
    const int height = PreviewFrame ? PreviewFrame->Height.get() : DesignedPreviewSize;
    const TPoint at = PreviewPosition(cursor, width, height, ScreenAt(cursor));
    ShowPreviewFrame(at.X, at.Y, trovix::path_from_utf8(ItemText(FItem, "image")));
}

void TItemView::ImageMouseLeave(TObject* /*Sender*/)
{
    ClosePreviewFrame();
}
