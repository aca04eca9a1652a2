#pragma once
// The keyboard focus of the item list belongs to a picture, not to a row. When the rows are
// filled again or rebuilt, the caption box of the picture that had the focus keeps it, with
// its caret and selection, while that picture is shown; otherwise no caption box has it, so
// that typing never goes into the caption of a picture the user did not pick.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "trovix/json/node.h"
#include "vcl/vcl.h"

class TItemView;

struct CaptionFocus {
    std::size_t row = 0;                      // the row whose caption box has the focus
    const trovix::json::node* item = nullptr; // the picture that row shows; null for none
    std::string image; // its file: finds the picture again once the list was read anew
    int sel_start = 0;
    int sel_length = 0;
};

// The caption box among `rows` that has the focus of `form`, also while another window is
// active; nothing when the focus is elsewhere.
std::optional<CaptionFocus> FocusedCaption(const TForm& form, const std::vector<TItemView*>& rows);

// Takes the focus off the caption boxes: the scroll bar takes it while it is shown, so that
// the keys still scroll, else the list panel. Typed keys then go nowhere.
void ParkListFocus(TScrollBar& bar, TPanel& list);

// The caption box of the row that shows the picture gets the focus with the caret and
// selection it had (cut to its text); false when no row shows it. The picture is `item`, or
// without one (a list read anew) the item of the same file.
bool GiveCaptionFocus(const CaptionFocus& focus, const std::vector<TItemView*>& rows);
