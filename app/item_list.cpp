// The item list: the rows for the list panel, their filling from the scroll position, the
// scroll bar, the wheel and the rebuild after a resize.
#include <memory>
#include <utility>
#include <vector>

#include "app/Lumivant_FrameUnit.h"
#include "app/Lumivant_MainUnit.h"
#include "app/error_messages.h"
#include "app/item_page.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "trovix/encoding.h"
#include "trovix/finally.h"

namespace {

using trovix::json::node;

void ClearPicture(TItemView& view)
{
    if (!view.FImage)
        return;
    view.FImage->Picture->Bitmap->SetSize(0, 0);
    view.FImage->Invalidate();
}

// A row that shows no item shows nothing: a stale row would let a keystroke overwrite the
// caption of an item it no longer stands for.
void ClearRow(TItemView& view)
{
    view.FItem = nullptr;
    view.SetInfoText({});
    if (view.FLabel)
        view.FLabel->Caption = u"";
    ClearPicture(view);
}

// The rows whose worker this filling started and whose thumbnail it has not shown yet. Left
// by an exception, it waits for each of them and drops its record, so that no worker runs
// on into the next filling and no later refill shows the picture beside another caption.
class PageLoads {
public:
    explicit PageLoads(std::size_t rows) : pending_(rows, nullptr) {}
    PageLoads(const PageLoads&) = delete;
    PageLoads& operator=(const PageLoads&) = delete;
    ~PageLoads()
    {
        for (TItemView* view : pending_)
            if (view != nullptr)
                Abandon(*view);
    }

    void Started(std::size_t row, TItemView* view) { pending_[row] = view; }
    bool IsStarted(std::size_t row) const { return pending_[row] != nullptr; }
    void Done(std::size_t row) { pending_[row] = nullptr; }

private:
    static void Abandon(TItemView& view) noexcept
    {
        try {
            (void)view.FLoader.worker.wait(INFINITE);
            {
                const trovix::lock_guard<trovix::critical_section> guard(
                    &view.FLoader.info.section);
                view.FLoader.info.stream.seek_get(0,
                                                  trovix::memory_stream<unsigned char>::seek_end);
            }
            ClearPicture(view);
        } catch (...) {
            // Already unwinding for the exception that counts.
        }
    }

    std::vector<TItemView*> pending_;
};

// Points the rows at the items from `first` on and shows their thumbnails: all loads are
// started before the first join, so the page decodes in parallel.
void FillPage(const std::vector<TItemView*>& rows, node* items, int first, int total, bool reload)
{
    const std::size_t available = items != nullptr ? items->data.nodes_ptr()->size() : 0;
    const std::vector<long long> indices = PageItemIndices(first, rows.size(), total, available);
    std::vector<bool> filled(rows.size(), false);
    PageLoads loads(rows.size());

    for (std::size_t row = 0; row < rows.size(); ++row) {
        TItemView* const view = rows[row];
        if (view == nullptr)
            continue;
        node* const item = indices[row] >= 0
                               ? (*items->data.nodes_ptr())[static_cast<std::size_t>(indices[row])]
                               : nullptr;
        if (item == nullptr) {
            ClearRow(*view);
            continue;
        }
        view->FItem = item;
        const trovix::path_t picture(trovix::to_utf16(ItemText(item, "image")));
        if (reload && view->LoadThumbnail(picture))
            loads.Started(row, view);
        view->SetInfoText(trovix::to_utf16(ItemText(item, "info_text")));
        if (view->FLabel)
            view->FLabel->Caption = RowLabelText(indices[row], picture);
        filled[row] = true;
    }

    for (std::size_t row = 0; row < rows.size(); ++row) {
        TItemView* const view = rows[row];
        if (view == nullptr || !filled[row])
            continue;
        // A reload that was refused or failed must not leave the previous item's picture
        // beside this item's caption; a refill without reload keeps the picture.
        if (reload && !loads.IsStarted(row)) {
            ClearPicture(*view);
            continue;
        }
        const bool shown = view->ShowImage();
        loads.Done(row);
        if (reload && !shown)
            ClearPicture(*view);
    }
}

} // namespace

void TLumivant_MainForm::CreateItemViews(unsigned count, TWinControl* parent)
{
    ClearItemViews();
    if (count == 0)
        return;
    const int width = pnlList->ClientWidth - scrlbrItems->Width;
    FItemViews.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        auto view = std::make_unique<TItemView>(width);
        if (parent != nullptr)
            view->Parent = parent;
        FItemViews.push_back(view.release()); // owned by the list, deleted in ClearItemViews
    }
}

void TLumivant_MainForm::LayoutItemViews(TPanel* list)
{
    if (list == nullptr)
        return;
    const int width = list->ClientWidth - scrlbrItems->Width;
    const ListFit fit = FitListRows(list->Height);
    list->Height = fit.panel_height;
    if (fit.rows <= 0)
        return;
    CreateItemViews(static_cast<unsigned>(fit.rows), list);
    int top = 0;
    for (TItemView* view : FItemViews) {
        view->Left = 0;
        view->Width = width;
        view->Height = RowHeight;
        view->Top = top;
        top += RowHeight;
    }
}

void TLumivant_MainForm::RebuildItemViews()
{
    (void)LockWindowUpdate(pnlList->Handle);
    const trovix::_intern::finally unlock(&LockWindowUpdate, trovix::nullptr_t{});
    pnlList->Height = ClientHeight - pnlTopPanel->Height - statStatus->Height;
    ClearItemViews();
    LayoutItemViews(pnlList);
    ShowItems(scrlbrItems->Position, FItemCount, true);
}

void TLumivant_MainForm::ClearItemViews()
{
    for (TItemView*& entry : FItemViews) {
        const std::unique_ptr<TItemView> view(std::exchange(entry, nullptr));
        // Out of the panel while the row is whole: the panel's tab chain keeps windowed
        // children by their windowed part, which a destructor no longer reports.
        if (view)
            view->Parent = nullptr;
        // The row's destruction waits for its thumbnail worker.
    }
    FItemViews.clear();
}

void TLumivant_MainForm::ShowItems(int first, int count, bool reload)
{
    if (FItemViews.empty())
        return;
    try {
        statStatus->Panels->Items[0]->Text = PageStatusText(first, FItemViews.size(), count);
        FillPage(FItemViews, SessionItems(FSession), first, count, reload);
    } catch (const std::exception& e) {
        throw Exception(
            Format(u"Die Bilder können nicht angezeigt werden (%s).", {ErrorReasonOf(e)}));
    }
}

void TLumivant_MainForm::scrlbrItemsScroll(TObject* /*Sender*/, TScrollCode ScrollCode,
                                           int& ScrollPos)
{
    // While the thumb moves only the texts follow; the pictures are decoded at its release.
    if (!FItemViews.empty())
        ShowItems(ScrollPos, FItemCount, ScrollCode == scEndScroll);
}

void TLumivant_MainForm::WMMouseWheel(TMessage& Message)
{
    const int step = Seitenweisescrollen1->Checked ? static_cast<int>(FItemViews.size()) : 1;
    const std::optional<int> position =
        WheelPosition(scrlbrItems->Position, GET_WHEEL_DELTA_WPARAM(Message.WParam), step,
                      scrlbrItems->Min, scrlbrItems->Max);
    if (!position) {
        TForm::Dispatch(Message);
        return;
    }
    // Also when hidden, the bar keeps the position inside its range.
    scrlbrItems->Position = *position;
    ShowItems(scrlbrItems->Position, FItemCount, true);
    ClosePreviewFrame();
}

void TLumivant_MainForm::WMExitSizeMove(TMessage& Message)
{
    RebuildItemViews();
    TForm::Dispatch(Message);
}
