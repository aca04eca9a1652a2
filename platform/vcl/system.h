#pragma once
// The root class, small sets and the geometry records of the form library.

#include <bitset>
#include <initializer_list>

#include "vcl/core/ustring.h"
#include "vcl/messages.h"

namespace System {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    // The message map: classes that handle messages override it and hand everything else
    // to the inherited one; what no one handles ends in DefaultHandler.
    virtual void Dispatch(TMessage& message) { DefaultHandler(message); }
    virtual void DefaultHandler(TMessage&) {}
};

// A set of enumeration values: `TAnchors() << akLeft << akRight`.
template <class T, int Low, int High> class Set {
public:
    Set() = default;
    Set(std::initializer_list<T> values)
    {
        for (const T value : values)
            *this << value;
    }
    Set& operator<<(T value)
    {
        bits_.set(index(value));
        return *this;
    }
    Set& operator>>(T value)
    {
        bits_.reset(index(value));
        return *this;
    }
    bool Contains(T value) const { return bits_.test(index(value)); }
    bool Empty() const { return bits_.none(); }
    friend bool operator==(const Set&, const Set&) = default;

private:
    static std::size_t index(T value)
    {
        return static_cast<std::size_t>(static_cast<int>(value) - Low);
    }
    std::bitset<High - Low + 1> bits_;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}
inline TPoint Point(int x, int y)
{
    return {x, y};
}

} // namespace System

using System::Point;
using System::Rect;
using System::Set;
using System::TObject;
using System::TPoint;
using System::TRect;
