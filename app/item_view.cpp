// The row view: its controls, the caption shown without being recorded, and the record of
// the user's edits in the item.
#include "app/item_view.h"

#include <optional>

#include "app/Lumivant_MainUnit.h"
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
    // changed by something else than the box, starts afresh.
    if (!FCaptionSteps.Holds(FItem, text)) {
        FMemo->ClearUndo();
        FCaptionSteps.Reset(FItem, text);
    }
}

LineBreak TItemView::CaptionLineBreak(std::u16string_view caption)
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
    const trovix::u16string stored = trovix::to_utf16(ItemText(row->FItem, "info_text"));
    row->FLineBreak = row->CaptionLineBreak(stored);
    const TMemoChange& change = memo->GetLastChange();
    const UnicodeString shown = memo->Text;
    std::optional<trovix::u16string> edited;
    if (change.UndoRedo)
        edited = row->FCaptionSteps.Restore(change.UndoStep);
    if (!edited || BoxTextOf(*edited) != shown.view()) {
        edited =
            CaptionAfterChange(stored, std::size_t(change.Start), std::size_t(change.RemovedLength),
                               change.Inserted.view(), row->FLineBreak);
        // The caption always reads as the box shows it, even where the two parted before.
        if (BoxTextOf(*edited) != shown.view())
            edited = CaptionAfterEdit(stored, shown.view(), row->FLineBreak);
        if (change.UndoRedo)
            row->FCaptionSteps.Put(change.UndoStep, *edited);
        else
            row->FCaptionSteps.Record(change.UndoStep, *edited);
    }
    trovix::u8string text;
    (void)trovix::utf16_to_utf8(*edited, text);
    if (node* const caption = MakeTypedNode(row->FItem, "info_text", jt_string)) {
        caption->data.set_type(jt_string);
        *caption->data.string_ptr() = std::move(text);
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
