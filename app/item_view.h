#pragma once
// One row of the item list: thumbnail, label "#n: name" and the caption memo of one item.

#include <memory>

#include "app/caption_steps.h"
#include "app/image_loader.h"
#include "app/line_breaks.h"
#include "trovix/json/node.h"
#include "trovix/path_t.h"
#include "trovix/ustring.h"
#include "vcl/vcl.h"

class TItemView : public TPanel {
public:
    // A row of the given width, 162 pixels high, with its five child controls; no parent
    // yet (the list gives it one).
    explicit TItemView(int width);
    // The bare panel only; the program never uses it.
    explicit TItemView(TComponent* owner);
    // Waits for the row's thumbnail worker before the controls go.
    ~TItemView() override;

    void CreateControls();
    void DeleteControls();

    // Shows the caption without recording it as an edit.
    void SetInfoText(const trovix::u16string& text);
    // Whether the caption box takes typing: a row without an item keeps it read-only, and
    // it takes no focus by click or Tab. A new row has no item yet.
    void SetEditable(bool editable);
    // The memo's OnChange: records a user edit in the item.
    void MemoChange(TObject* Sender);

    // Thumbnails (row_thumbnail.cpp).
    bool LoadThumbnail(const trovix::path_t& path);
    bool ShowImage();

    // The preview over the thumbnail (preview.cpp).
    void ImageMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ImageMouseLeave(TObject* Sender);

    std::unique_ptr<TImage> FImage;
    std::unique_ptr<TLabel> FLabel;
    std::unique_ptr<TShape> FMemoFrame;
    std::unique_ptr<TShape> FImageBackdrop;
    std::unique_ptr<TMemo> FMemo;
    bool FTrackChanges = true;
    trovix::json::node* FItem = nullptr;
    zelk::image_loader FLoader;
    // The kind of line break the caption shown uses, kept while its last break is deleted
    // and a new one typed; CR LF for a caption that never had one. The main window keeps it
    // per caption file while the folder is open; this one serves a row outside of it.
    LineBreak FLineBreak = LineBreak::crlf;
    // The caption at each step of the box's own undo, put back when the box goes there.
    CaptionSteps FCaptionSteps;

    // The kind of break typed into the caption shown, now `caption`.
    LineBreak CaptionLineBreak(std::u16string_view caption);
    LineBreak CaptionLineBreak(std::string_view caption);
    // The box's own undo or redo made `change`: puts the caption of that step back into
    // `caption` if it reads as the box now shows `lines`.
    bool RestoreCaptionStep(std::string& caption, const TMemoChange& change,
                            std::u16string_view lines);
};

// Instead of deleting the view, switches its change tracking on again.
struct TChangeEndDeleter {
    void operator()(TItemView* view) const noexcept;
};

// Switches a view's change tracking off for its own lifetime.
class TChangeTextGuard : public std::unique_ptr<TItemView, TChangeEndDeleter> {
public:
    explicit TChangeTextGuard(TItemView* view);
};
