#include "app/caption_steps.h"

#include <algorithm>
#include <iterator>

namespace {

// Widens the changed bytes `changed` (of the caption before `edit`) by the edit, in the
// caption after it.
void Widen(std::pair<std::size_t, std::size_t>& changed, std::size_t at, std::size_t removed,
           std::size_t inserted, bool first)
{
    const auto moved = [&](std::size_t byte) {
        if (byte <= at)
            return byte;
        if (byte >= at + removed)
            return byte - removed + inserted;
        return at + inserted;
    };
    if (first) {
        changed = {at, at + inserted};
        return;
    }
    changed = {std::min(moved(changed.first), at), std::max(moved(changed.second), at + inserted)};
}

bool Holds(std::string_view caption, std::size_t at, std::string_view part)
{
    return at <= caption.size() && caption.substr(at, part.size()) == part;
}

} // namespace

void CaptionSteps::Reset(const trovix::json::node* item, std::string_view caption, int step)
{
    item_ = item;
    edits_.clear();
    first_ = step;
    step_ = step;
    size_ = caption.size();
    known_ = {};
}

bool CaptionSteps::Holds(const trovix::json::node* item, std::string_view caption) const
{
    return item == item_ && caption.size() == size_;
}

void CaptionSteps::Record(int step, CaptionBytesEdit edit)
{
    // Steps past the one the box was at belong to undone edits: the box forgot them.
    edits_.erase(edits_.upper_bound(step_), edits_.end());
    if (step < step_) {
        // The box counts fewer steps than it made: the caption it stands at holds them all.
        std::vector<CaptionBytesEdit> folded;
        for (auto it = edits_.upper_bound(step); it != edits_.end(); ++it)
            std::move(it->second.begin(), it->second.end(), std::back_inserter(folded));
        edits_.erase(edits_.upper_bound(step), edits_.end());
        auto& at_step = edits_[step];
        std::move(folded.begin(), folded.end(), std::back_inserter(at_step));
    }
    size_ = size_ - edit.removed.size() + edit.inserted.size();
    edits_[step].push_back(std::move(edit));
    step_ = step;
}

bool CaptionSteps::walk(int step, std::string& caption,
                        std::pair<std::size_t, std::size_t>& changed, CaptionPlace& hint) const
{
    // Each edit is checked against the bytes it expects; at the first that does not fit, the
    // ones made are taken back, so the caption is as it was.
    std::vector<std::pair<const CaptionBytesEdit*, bool>> made; // the edit, taken back
    std::size_t lowest = 0;
    const auto step_over = [&](const CaptionBytesEdit& edit, bool back) {
        const std::string& there = back ? edit.inserted : edit.removed;
        const std::string& put = back ? edit.removed : edit.inserted;
        if (!::Holds(caption, edit.at, there))
            return false;
        caption.replace(edit.at, there.size(), put);
        if (made.empty() || edit.at < lowest) {
            lowest = edit.at;
            hint = edit.before.byte < edit.at ? edit.before : CaptionPlace{};
        }
        Widen(changed, edit.at, there.size(), put.size(), made.empty());
        made.emplace_back(&edit, back);
        return true;
    };
    const auto fits = [&] {
        if (step < step_) {
            const auto end = edits_.upper_bound(step);
            for (auto it = edits_.upper_bound(step_); it != end;) {
                --it;
                for (auto edit = it->second.rbegin(); edit != it->second.rend(); ++edit)
                    if (!step_over(*edit, true))
                        return false;
            }
        } else {
            const auto end = edits_.upper_bound(step);
            for (auto it = edits_.upper_bound(step_); it != end; ++it)
                for (const CaptionBytesEdit& edit : it->second)
                    if (!step_over(edit, false))
                        return false;
        }
        return true;
    };
    changed = {0, 0};
    if (fits())
        return true;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (it->second)
            ApplyEdit(caption, *it->first);
        else
            TakeBackEdit(caption, *it->first);
    }
    return false;
}

std::optional<std::pair<std::size_t, std::size_t>> CaptionSteps::Restore(int step,
                                                                         std::string& caption)
{
    std::pair<std::size_t, std::size_t> changed;
    CaptionPlace hint;
    if (step < first_ || caption.size() != size_ || !walk(step, caption, changed, hint))
        return std::nullopt;
    size_ = caption.size();
    step_ = step;
    // The place before the first edit made is one before which nothing changed.
    known_ = hint.byte <= changed.first ? hint : CaptionPlace{};
    return changed;
}

bool CaptionSteps::Put(int step, std::string_view caption, const CaptionBytesEdit& edit)
{
    // The caption the steps know at `step`, from the one this edit was made on.
    std::string known(caption);
    TakeBackEdit(known, edit);
    std::pair<std::size_t, std::size_t> changed;
    CaptionPlace hint;
    if (step < first_ || known.size() != size_ || !walk(step, known, changed, hint))
        return false;
    CaptionBytesEdit to_caption = EditBetween(known, caption);
    // The step after it keeps making its own caption: from this one, through the known one.
    const auto next = edits_.upper_bound(step);
    if (next != edits_.end())
        next->second.insert(
            next->second.begin(),
            CaptionBytesEdit{to_caption.at, to_caption.inserted, to_caption.removed});
    edits_[step].push_back(std::move(to_caption));
    step_ = step;
    size_ = caption.size();
    return true;
}
