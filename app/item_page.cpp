/*
 * Turns the list panel's height and the first shown item into row counts, per-row item indices,
 * status and label texts, wheel moves and scroll-bar ranges. Each function stands alone and reads
 * no shared state, so a window can call them in any order. Sums that could pass the int range are
 * done in long long.
 */
#include "app/item_page.h"

#include <algorithm>

#include "app/shown_name.h"
#include "trovix/path.h"
#include "vcl/sysutils.h"

ListFit FitListRows(int panel_height)
{
    // Integer division drops a partial row: a 400-pixel panel gives 400 / 162 = 2 rows, and the
    // panel is cut to 324.
    const int rows = panel_height > 0 ? panel_height / RowHeight : 0;
    return {rows, rows * RowHeight};
}

std::vector<long long> PageItemIndices(int first, std::size_t rows, int total,
                                       std::size_t available)
{
    // Every row starts at -1, so a negative first, or a row past total or past available, stays
    // empty.
    std::vector<long long> indices(rows, -1);
    if (first < 0)
        return indices;
    for (std::size_t row = 0; row < rows; ++row) {
        // Adding in long long keeps a first near the top of the int range from wrapping.
        const long long index = static_cast<long long>(first) + static_cast<long long>(row);
        if (index >= total)
            break;
        // The index is not negative here, so the unsigned comparison with available is exact.
        if (static_cast<unsigned long long>(index) < available)
            indices[row] = index;
    }
    return indices;
}

System::UnicodeString PageStatusText(int first, std::size_t rows, int total)
{
    // Wide enough that a first item near the top of the int range cannot wrap.
    const long long from = static_cast<long long>(first) + 1;
    const long long to = static_cast<long long>(first) + static_cast<long long>(rows);
    return Format(u"Bilder: %d-%d/%d", {from, to, total});
}

System::UnicodeString RowLabelText(long long index, const trovix::path_t& picture)
{
    const trovix::path_t name = trovix::get_filename(picture, true);
    return Format(u"#%d: %s", {index + 1, System::UnicodeString(ShownName(name))});
}

std::optional<int> WheelPosition(int position, int distance, int step, int min, int max)
{
    long long moved = position;
    // A negative distance advances the first item; -240 still moves one step only.
    if (distance <= -120)
        moved += step;
    else if (distance >= 120)
        moved -= step;
    else
        return std::nullopt;
    // Taking std::max(min, max) keeps the upper bound at or above min, so a max below min yields
    // min.
    return static_cast<int>(std::clamp<long long>(moved, min, std::max(min, max)));
}

ListScrollRange ScrollRangeFor(int position, int rows, int count)
{
    ListScrollRange range;
    // With 3 rows over 10 items the max is 7, where items 7 to 9 fill the rows; negative rows
    // count as 0.
    range.max = std::max(count - std::max(rows, 0), 0);
    range.position = std::clamp(position, 0, range.max);
    range.page = std::max(rows, 1);
    range.visible = range.max > 0;
    return range;
}
