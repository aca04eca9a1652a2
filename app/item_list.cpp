// The item list: the rows for the list panel, their filling from the scroll position, the
// scroll bar, the wheel and the rebuild after a resize.
#include <memory>
#include <utility>
#include <vector>

#include "app/Lumivant_FrameUnit.h"
#include "app/Lumivant_MainUnit.h"
#include "app/caption_focus.h"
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

// A row that shows no item shows nothing and takes no typing: a stale row would let a
// keystroke overwrite the caption of an item it no longer stands for.
void ClearRow(TItemView& view)
{
    view.FItem = nullptr;
    view.SetInfoText({});
    view.SetEditable(false);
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

// The item each row is to show from `first` on (null: none), with its index.
struct PageEntry {
    node* item = nullptr;
    long long index = -1;
};

std::vector<PageEntry> PageEntries(node* items, int first, std::size_t rows, int total)
{
    const std::size_t available = items != nullptr ? items->data.nodes_ptr()->size() : 0;
    const std::vector<long long> indices = PageItemIndices(first, rows, total, available);
    std::vector<PageEntry> page(rows);
    for (std::size_t row = 0; row < rows; ++row)
        if (indices[row] >= 0)
            page[row] = {(*items->data.nodes_ptr())[static_cast<std::size_t>(indices[row])],
                         indices[row]};
    return page;
}

// Points the rows at the page's items and shows their thumbnails: all loads are started
// before the first join, so the page decodes in parallel.
void FillPage(const std::vector<TItemView*>& rows, const std::vector<PageEntry>& page, bool reload)
{
    PageLoads loads(rows.size());

    for (std::size_t row = 0; row < rows.size(); ++row) {
        TItemView* const view = rows[row];
        if (view == nullptr)
            continue;
        node* const item = page[row].item;
        if (item == nullptr) {
            ClearRow(*view);
            continue;
        }
        view->FItem = item;
        const trovix::path_t picture(trovix::path_from_utf8(ItemText(item, "image")));
        if (reload && view->LoadThumbnail(picture))
            loads.Started(row, view);
        view->SetInfoText(trovix::to_utf16(ItemText(item, "info_text")));
        view->SetEditable(true);
        if (view->FLabel)
            view->FLabel->Caption = RowLabelText(page[row].index, picture);
    }

    for (std::size_t row = 0; row < rows.size(); ++row) {
        TItemView* const view = rows[row];
        if (view == nullptr || page[row].item == nullptr)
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

// The range of the bar for the rows there are: the last position shows the last item in the
// last row, the first item shown stays where it can, and the bar shows exactly when not every
// item fits.
void SetScrollRange(TLumivant_MainForm& form)
{
    const ListScrollRange range = ScrollRangeFor(
        form.scrlbrItems->Position, static_cast<int>(form.FItemViews.size()), form.FItemCount);
    form.scrlbrItems->SetParams(range.position, 0, range.max);
    form.scrlbrItems->LargeChange = range.page;
    form.scrlbrItems->Visible = range.visible;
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
    // Tab goes from the last row's caption on to the bar, and back.
    scrlbrItems->TabOrder = fit.rows;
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
    // The rows go: a caption box with the focus hands it to the list first, so that it never
    // falls on to the next control (the insert box).
    const std::optional<CaptionFocus> focus = FocusedCaption(*this, FItemViews);
    if (focus)
        ParkListFocus(*scrlbrItems, *pnlList);
    pnlList->Height = ClientHeight - pnlTopPanel->Height - statStatus->Height;
    ClearItemViews();
    LayoutItemViews(pnlList);
    SetScrollRange(*this);
    ShowItems(scrlbrItems->Position, FItemCount, true);
    if (focus)
        GiveCaptionFocus(*focus, FItemViews);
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
    const std::optional<CaptionFocus> focus = FocusedCaption(*this, FItemViews);
    try {
        statStatus->Panels->Items[0]->Text = PageStatusText(first, FItemViews.size(), count);
        const std::vector<PageEntry> page =
            PageEntries(SessionItems(FSession), first, FItemViews.size(), count);
        // A caption box never goes on to another picture while it has the focus.
        if (focus && page[focus->row].item != focus->item)
            ParkListFocus(*scrlbrItems, *pnlList);
        FillPage(FItemViews, page, reload);
    } catch (const std::exception& e) {
        throw Exception(
            Format(u"Die Bilder können nicht angezeigt werden (%s).", {ErrorReasonOf(e)}));
    }
    if (focus)
        GiveCaptionFocus(*focus, FItemViews);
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
