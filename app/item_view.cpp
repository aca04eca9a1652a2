// The row view. (To be built.)
#include "app/item_view.h"

TItemView::TItemView(int width) : TPanel(nullptr)
{
    Width = width;
    Height = 162;
}
TItemView::TItemView(TComponent* owner) : TPanel(owner) {}
TItemView::~TItemView() = default;
void TItemView::CreateControls() {}
void TItemView::DeleteControls() {}
void TItemView::SetInfoText(const trovix::u16string&) {}
void TItemView::MemoChange(TObject*) {}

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
