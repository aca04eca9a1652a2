// The row view: its controls, the caption shown without being recorded, and the record of
// the user's edits in the item.
#include "app/item_view.h"

#include <optional>

#include "app/Lumivant_MainUnit.h"
#include "app/caption_bytes_edit.h"
#include "app/caption_edit.h"
#include "app/item_page.h"
#include "app/row_geometry.h"
#include "app/session_document.h"
#include "app/shared_captions.h"
#include "trovix/encoding.h"
#include "trovix/unicode_string.h"

TItemView::TItemView(int width) : TPanel(nullptr)
{
    Width = width;
    Height = RowHeight;
    BevelOuter = bvNone;
    BevelKind = bkFlat;
    BevelEdges = TBevelEdges{beBottom};
    CreateControls();
}

TItemView::TItemView(TComponent* owner) : TPanel(owner) {}

TItemView::~TItemView()
{
    DeleteControls();
    // The loader goes next (the last member first): it waits for a worker still running.
}

namespace {
template <class Control> void delete_control(std::unique_ptr<Control>& holder)
{
    if (!holder)
        return;
    holder->Parent = nullptr;
    holder.reset();
}
} // namespace

void TItemView::CreateControls()
{
    // Controls made before go first, out of the row while they are whole (the row's tab
    // chain keeps its windowed children by their windowed part).
    DeleteControls();
    delete_control(FMemoFrame);
    delete_control(FImageBackdrop);

    const RowGeometry g = RowGeometryFor(Width);

    // Creation order is drawing order: shapes under the picture, the picture under the
    // label; the memo, being windowed, lies above them all.
    FMemoFrame = std::make_unique<TShape>(nullptr);
    FMemoFrame->Parent = this;
    FMemoFrame->Shape = stRectangle;
    FMemoFrame->Brush->Color = clNone;
    FMemoFrame->Brush->Style = bsClear;

    FImageBackdrop = std::make_unique<TShape>(nullptr);
    FImageBackdrop->Parent = this;
    FImageBackdrop->Shape = stRectangle;
    FImageBackdrop->Brush->Color = clSkyBlue;
    FImageBackdrop->Brush->Style = bsSolid;

    FImage = std::make_unique<TImage>(nullptr);
    FImage->Parent = this;
    FImage->BoundsRect = g.picture;
    FImage->Center = true;
    FImage->Picture->Bitmap->PixelFormat = pf16bit;
    FImage->OnMouseLeave = vcl::method(this, &TItemView::ImageMouseLeave);
    FImage->OnMouseMove = vcl::method(this, &TItemView::ImageMouseMove);

    FLabel = std::make_unique<TLabel>(nullptr);
    FLabel->Parent = this;
    FLabel->AutoSize = false;
    FLabel->BoundsRect = g.label;

    FMemo = std::make_unique<TMemo>(nullptr);
    FMemo->Parent = this;
    FMemo->BoundsRect = g.memo;
    FMemo->Anchors = TAnchors{akLeft, akRight};
    FMemo->OnChange = vcl::method(this, &TItemView::MemoChange);
    FMemo->BorderStyle = bsNone;
    FMemo->ScrollBars = ssVertical;

    FMemoFrame->BoundsRect = g.memo_frame;
    FImageBackdrop->BoundsRect = g.backdrop;
    SetEditable(FItem != nullptr);
}

void TItemView::DeleteControls()
{
    delete_control(FMemo);
    delete_control(FLabel);
    delete_control(FImage);
}

void TItemView::SetInfoText(const trovix::u16string& text)
{
    if (!FMemo)
        return;
    const TChangeTextGuard guard(this);
    FLineBreak = CaptionLineBreak(text);
    FMemo->Text = trovix::utf16_to_unicode_string(text);
    // The box's own undo belongs to the caption it was made on: another caption, or this one
    // changed by something else than the box, starts afresh. Text set anew has cleared it.
    const std::string_view caption =
        FItem != nullptr ? std::string_view(ItemText(FItem, "info_text")) : std::string_view();
    if (!FMemo->Modified || !FCaptionSteps.Holds(FItem, caption)) {
        FMemo->ClearUndo();
        FCaptionSteps.Reset(FItem, caption);
    }
}

LineBreak TItemView::CaptionLineBreak(std::u16string_view caption)
{
    if (Lumivant_MainForm == nullptr || FItem == nullptr)
        return LineBreakOf(caption).value_or(FLineBreak);
    return Lumivant_MainForm->FCaptionLineBreaks.KindOf(CaptionKeyOf(ItemText(FItem, "image")),
                                                        caption);
}

LineBreak TItemView::CaptionLineBreak(std::string_view caption)
{
    if (Lumivant_MainForm == nullptr || FItem == nullptr)
        return LineBreakOf(caption).value_or(FLineBreak);
    return Lumivant_MainForm->FCaptionLineBreaks.KindOf(CaptionKeyOf(ItemText(FItem, "image")),
                                                        caption);
}

void TItemView::SetEditable(bool editable)
{
    if (!FMemo)
        return;
    if (FMemo->ReadOnly == editable)
        FMemo->ReadOnly = !editable;
    FMemo->Enabled = editable;
}

void TItemView::MemoChange(TObject* Sender)
{
    using namespace trovix::json;
    if (!FTrackChanges)
        return;
    auto* const memo = dynamic_cast<TMemo*>(Sender);
    if (memo == nullptr)
        return;
    auto* const row = dynamic_cast<TItemView*>(memo->Parent.get());
    if (row == nullptr || row->FItem == nullptr)
        return;

    // The box shows each kind of break, and a few characters, as the same break and gives
    // them all as CR LF: its change is applied where it was made, never its whole text.
    node* const caption_node = MakeTypedNode(row->FItem, "info_text", jt_string);
    if (caption_node == nullptr)
        return;
    caption_node->data.set_type(jt_string);
    trovix::u8string& caption = *caption_node->data.string_ptr();
    row->FLineBreak = row->CaptionLineBreak(caption);
    const TMemoChange& change = memo->GetLastChange();
    const std::u16string_view lines = memo->GetLines();
    if (!change.UndoRedo || !row->RestoreCaptionStep(caption, change, lines)) {
        CaptionPlace known = row->FCaptionSteps.Known(caption);
        const CaptionBytesEdit edit =
            ApplyBoxChange(caption, std::size_t(change.Start), std::size_t(change.RemovedLength),
                           change.Inserted.view(), lines, row->FLineBreak, known);
        if (!change.UndoRedo)
            row->FCaptionSteps.Record(change.UndoStep, edit);
        else if (!row->FCaptionSteps.Put(change.UndoStep, caption, edit))
            row->FCaptionSteps.Reset(row->FItem, caption, change.UndoStep);
        row->FCaptionSteps.SetKnown(known);
    }
    if (node* const modified = MakeTypedNode(row->FItem, "modified", jt_boolean)) {
        modified->data.set_type(jt_boolean);
        modified->data.value.boolean = true;
    }
    // Pictures sharing this caption file show and keep the same text.
    if (Lumivant_MainForm != nullptr)
        Lumivant_MainForm->ShareCaptionEdit(row->FItem);
    if (Lumivant_MainForm != nullptr && !Lumivant_MainForm->FModifiedShown)
        Lumivant_MainForm->UpdateModifiedStatus();
}

bool TItemView::RestoreCaptionStep(std::string& caption, const TMemoChange& change,
                                   std::u16string_view lines)
{
    const int from = FCaptionSteps.Step();
    const auto changed = FCaptionSteps.Restore(change.UndoStep, caption);
    if (!changed)
        return false;
    const CaptionPlace place = PlaceBefore(caption, changed->first, std::size_t(change.Start),
                                           FCaptionSteps.Known(caption));
    if (ReadsAsShown(caption, lines, place,
                     std::size_t(change.Start) + change.Inserted.view().size(), changed->second)) {
        FCaptionSteps.SetKnown(place);
        return true;
    }
    // The box's undo stopped elsewhere than a step of ours: back to where the caption was.
    FCaptionSteps.Restore(from, caption);
    return false;
}

void TChangeEndDeleter::operator()(TItemView* view) const noexcept
{
    view->FTrackChanges = true;
}

TChangeTextGuard::TChangeTextGuard(TItemView* view)
    : std::unique_ptr<TItemView, TChangeEndDeleter>(view)
{
    if (view != nullptr)
        view->FTrackChanges = false;
}
