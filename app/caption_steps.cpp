#include "app/caption_steps.h"

#include <algorithm>

void CaptionSteps::Reset(const trovix::json::node* item, std::u16string caption)
{
    item_ = item;
    captions_.clear();
    captions_.emplace(0, std::move(caption));
    step_ = 0;
}

bool CaptionSteps::Holds(const trovix::json::node* item, std::u16string_view caption) const
{
    const auto found = at(step_);
    return item == item_ && found != captions_.end() && found->second == caption;
}

void CaptionSteps::Record(int step, std::u16string caption)
{
    // Steps past the one the box was at belong to undone edits: the box forgot them.
    captions_.erase(captions_.upper_bound(std::min(step, step_)), captions_.end());
    captions_.insert_or_assign(step, std::move(caption));
    step_ = step;
}

void CaptionSteps::Put(int step, std::u16string caption)
{
    captions_.insert_or_assign(step, std::move(caption));
    step_ = step;
}

std::optional<std::u16string> CaptionSteps::Restore(int step)
{
    const auto found = at(step);
    if (found == captions_.end())
        return std::nullopt;
    step_ = step;
    return found->second;
}

std::map<int, std::u16string>::const_iterator CaptionSteps::at(int step) const
{
    // Steps between two recorded ones changed no text (the box adds some around an edit of
    // its last, empty line): they stand at the caption of the step before them.
    auto found = captions_.upper_bound(step);
    if (found == captions_.begin())
        return captions_.end();
    return --found;
}
