// The item list: the rows for the list panel, their filling from the scroll position, the
// scroll bar, the wheel and the rebuild after a resize. (To be built.)
#include "app/Lumivant_MainUnit.h"
#include "app/item_view.h"

void TLumivant_MainForm::CreateItemViews(unsigned, TWinControl*) {}
void TLumivant_MainForm::LayoutItemViews(TPanel*) {}
void TLumivant_MainForm::RebuildItemViews() {}
void TLumivant_MainForm::ClearItemViews()
{
    for (TItemView* view : FItemViews)
        delete view;
    FItemViews.clear();
}
void TLumivant_MainForm::ShowItems(int, int, bool) {}
void TLumivant_MainForm::scrlbrItemsScroll(TObject*, TScrollCode, int&) {}
void TLumivant_MainForm::WMMouseWheel(TMessage& Message)
{
    TForm::Dispatch(Message);
}
void TLumivant_MainForm::WMExitSizeMove(TMessage& Message)
{
    TForm::Dispatch(Message);
}
