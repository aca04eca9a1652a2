#pragma once
// The arithmetic of the item list, free of any window: how many rows fit the list panel,
// which item each row of a page shows, the status and label texts, and where the wheel
// moves the first item.

#include <cstddef>
#include <optional>
#include <vector>

#include "trovix/path_t.h"
#include "vcl/core/ustring.h"

inline constexpr int RowHeight = 162;

// The rows that fit a list panel of `panel_height` and the height the panel is cut to
// (a whole multiple of the row height; below one row it collapses to 0).
struct ListFit {
    int rows = 0;
    int panel_height = 0;
};
ListFit FitListRows(int panel_height);

// For each of `rows` rows the index of the item it shows, or -1 for a row that shows none:
// row i shows item first + i when first is not negative, that index is below `total` and
// "items" has more than that many children (`available`).
std::vector<long long> PageItemIndices(int first, std::size_t rows, int total,
                                       std::size_t available);

// Status panel 0: "Bilder: first+1-first+rows/total". The middle number is not capped at
// the total, so a short last page still reads as a whole page.
System::UnicodeString PageStatusText(int first, std::size_t rows, int total);

// The row's label "#n: name", n counting from 1 and the name cut at its first '.'.
System::UnicodeString RowLabelText(long long index, const trovix::path_t& picture);

// The first item after one wheel message: one step (a row, or a page) per message whatever
// the distance, kept inside [min, max]; nothing for a distance below a whole notch.
std::optional<int> WheelPosition(int position, int distance, int step, int min, int max);

// The scroll bar for `rows` rows over `count` items: the largest first item shows the last
// item in the last row; `position` is kept where it can be; the bar shows only when not
// every item fits; a page is the rows there are.
struct ListScrollRange {
    int position = 0;
    int max = 0;
    int page = 1;
    bool visible = false;
};
ListScrollRange ScrollRangeFor(int position, int rows, int count);
