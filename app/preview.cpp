// The preview window over a row's thumbnail. (To be built.)
#include "app/item_view.h"

void TItemView::ImageMouseMove(TObject*, TShiftState, int, int) {}
void TItemView::ImageMouseLeave(TObject*) {}
