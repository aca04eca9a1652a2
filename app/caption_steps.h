#pragma once
// The caption at each undo step of a row's caption box. The box's own undo and redo give back
// the box's text, which shows every kind of line break alike; the caption that stood at that
// step is kept here and put back instead, character for character.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "trovix/json/node.h"

class CaptionSteps {
public:
    // A new history for `item`, whose caption is `caption` at step 0 (nothing to undo).
    void Reset(const trovix::json::node* item, std::u16string caption);
    // Whether the history is that of `item` and stands at `caption`, so the box's own undo
    // still belongs to what is shown.
    bool Holds(const trovix::json::node* item, std::u16string_view caption) const;
    // An edit brought the box to `step` with `caption`: the steps it could have redone are
    // gone.
    void Record(int step, std::u16string caption);
    // The box's undo or redo went to `step`, where it never was: a part of an edit that it
    // reported as one. The steps after it stay for its redo.
    void Put(int step, std::u16string caption);
    // The box's undo or redo went to `step`: the caption that stood there, if known.
    // Steps that changed no text stand at the caption of the step before them.
    std::optional<std::u16string> Restore(int step);

private:
    // The caption that stands at `step`; end() when none is known.
    std::map<int, std::u16string>::const_iterator at(int step) const;

    const trovix::json::node* item_ = nullptr;
    std::map<int, std::u16string> captions_;
    int step_ = 0;
};
