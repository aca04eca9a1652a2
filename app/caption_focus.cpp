/*
 * Records which row's caption box holds the form's active control, with its item, image file and
 * selection, and later hands the focus back to the row showing that same picture, or parks it on
 * the scroll bar or list panel. A CaptionFocus taken by FocusedCaption before the rows are
 * refilled is what GiveCaptionFocus consumes afterwards.
 */
#include "app/caption_focus.h"

#include "app/item_view.h"
#include "app/session_document.h"

std::optional<CaptionFocus> FocusedCaption(const TForm& form, const std::vector<TItemView*>& rows)
{
    const TWinControl* const active = form.GetActiveControl();
    if (active == nullptr)
        return std::nullopt;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const TItemView* const view = rows[row];
        if (view == nullptr || view->FMemo.get() != active)
            continue;
        return CaptionFocus{row, view->FItem,
                            view->FItem != nullptr ? ItemText(view->FItem, "image") : "",
                            view->FMemo->SelStart, view->FMemo->SelLength};
    }
    return std::nullopt;
}

void ParkListFocus(TScrollBar& bar, TPanel& list)
{
    if (bar.GetVisible() && bar.GetEnabled())
        bar.SetFocus();
    else
        list.SetFocus();
}

bool GiveCaptionFocus(const CaptionFocus& focus, const std::vector<TItemView*>& rows)
{
    const auto shows = [&focus](const trovix::json::node* item) {
        if (item == nullptr)
            return false;
        if (focus.item != nullptr)
            return item == focus.item;
        // Without an item pointer the picture is found by its image file; an empty name matches
        // nothing, so such a focus is never given back.
        return !focus.image.empty() && ItemText(item, "image") == focus.image;
    };
    for (TItemView* const view : rows) {
        if (view == nullptr || !shows(view->FItem) || !view->FMemo)
            continue;
        TMemo& memo = *view->FMemo;
        memo.SetFocus();
        // The selection is written only when it differs from what SetFocus left in place.
        if (memo.SelStart != focus.sel_start || memo.SelLength != focus.sel_length) {
            memo.SelStart = focus.sel_start;
            memo.SelLength = focus.sel_length;
        }
        return true;
    }
    return false;
}
