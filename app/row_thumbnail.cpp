// The row's thumbnail: decoded on the row's worker, copied into its picture. (To be built.)
#include "app/item_view.h"

bool TItemView::LoadThumbnail(const trovix::path_t&)
{
    return false;
}
bool TItemView::ShowImage()
{
    return false;
}
