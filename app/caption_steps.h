#pragma once
// The changes of a row's caption at each undo step of its caption box. The box's own undo and
// redo give back the box's text, which shows every kind of line break alike; the caption's own
// bytes at that step are put back instead, character for character. Each step keeps only what
// it changed, so a long edit of a big caption costs what the edits are.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/caption_bytes_edit.h"
#include "trovix/json/node.h"

class CaptionSteps {
public:
    // A new history for `item`, whose caption is `caption` at the box's undo step `step`.
    void Reset(const trovix::json::node* item, std::string_view caption, int step = 0);
    // Whether the history is that of `item` and its caption came to `caption` through it, so
    // the box's own undo still belongs to what is shown.
    bool Holds(const trovix::json::node* item, std::string_view caption) const;
    // The step the caption stands at.
    int Step() const { return step_; }
    // A place of `caption` before which nothing changed since it was found, where the walk to
    // the next change may start; the start when `caption` is not the one the steps led to.
    CaptionPlace Known(std::string_view caption) const
    {
        return caption.size() == size_ ? known_ : CaptionPlace{};
    }
    void SetKnown(CaptionPlace place) { known_ = place; }
    // An edit brought the box to `step`, changing the caption by `edit`: the steps it could
    // have redone are gone.
    void Record(int step, CaptionBytesEdit edit);
    // The box's undo or redo went to `step`: puts the caption that stood there into
    // `caption`. The bytes it changed (from, to), or none, with `caption` as it was, when no
    // caption is known there or `caption` is not the one these steps led to.
    std::optional<std::pair<std::size_t, std::size_t>> Restore(int step, std::string& caption);
    // The box's undo or redo went to `step`, where it never was (a part of an edit that it
    // reported as one), and `edit` made `caption` from the caption of the step it stood at.
    // The steps after it stay for its redo. False when the steps do not lead to `caption`.
    bool Put(int step, std::string_view caption, const CaptionBytesEdit& edit);

private:
    // Applies the steps from the current one to `step` to `caption`, noting the bytes changed.
    bool walk(int step, std::string& caption, std::pair<std::size_t, std::size_t>& changed,
              CaptionPlace& hint) const;

    const trovix::json::node* item_ = nullptr;
    // The edits that make each step's caption from the caption of the step before it. Steps
    // that are not here changed no text (the box adds some around an edit of its last, empty
    // line): they stand at the caption of the step before them.
    std::map<int, std::vector<CaptionBytesEdit>> edits_;
    int first_ = 0;
    int step_ = 0;
    std::size_t size_ = 0;
    CaptionPlace known_;
};
