#pragma once
// The preview window: one borderless window that shows a row's picture large while the mouse
// moves over the row's thumbnail. It never takes the focus or the mouse.

#include <memory>

#include "trovix/path_t.h"
#include "vcl/vcl.h"

class TLumivant_Frame : public TForm {
public: // published: built by the form description, owned by the form
    TShape* shp1 = nullptr;
    TImage* imgImage = nullptr;

public:
    explicit TLumivant_Frame(TComponent* Owner);
    ~TLumivant_Frame() override;

    // The picture shown now; empty when none.
    trovix::path_t FShownPath;
    // A picture that could not be shown: not tried again while this window lives, so a
    // failing file costs one attempt per visit of its thumbnail.
    trovix::path_t FFailedPath;

private:
    // The form description (Lumivant_FrameUnit_dfm.cpp).
    void CreateFromDescription();
};

// The one preview window; null while none is shown.
extern std::unique_ptr<TLumivant_Frame> PreviewFrame;

// Creates or moves the preview window to (x, y) on the screen and loads `picture` unless it
// is the one shown (or the one that just failed). Gives the window.
TLumivant_Frame* ShowPreviewFrame(int x, int y, const trovix::path_t& picture);
// Deletes the preview window when there is one.
void ClosePreviewFrame();
// Decodes `picture` fitted into the frame's image box (no side below one pixel, a
// transparent picture laid over the sky-blue ground); true on success. The frame's bitmap is
// touched only when the picture was decoded, scaled and converted.
bool LoadPreviewPicture(TLumivant_Frame* frame, const trovix::path_t& picture);

// Where the preview of `width` x `height` goes for the cursor at `cursor`: 5 pixels right of and
// below it, moved left or up just enough to stay whole inside `screen` (the area of the
// screen under the cursor).
TPoint PreviewPosition(TPoint cursor, int width, int height, const TRect& screen);

// The unit's start (before the main unit's) and end (after the main window is gone). Counted:
// only the first start and the matching end do anything.
void InitFrameUnit();
void ExitFrameUnit();
