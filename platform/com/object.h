#pragma once
// Reference counting shared by every object of the COM, imaging and shell layers.

#include <atomic>

#include "com/unknwn.h"

namespace com {

// Base of a COM object implementing the given interfaces. Starts with one reference,
// which the creator hands out; the last Release deletes the object.
template <typename... Interfaces>
class object : public Interfaces... {
public:
    object() = default;
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~object() = default;

private:
    std::atomic<ULONG> references_{1};
};

} // namespace com
