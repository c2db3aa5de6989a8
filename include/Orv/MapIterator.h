#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Walks a map in key order; reads the map in place and holds no copy.
template <typename T> class MapIterator {
public:
    using iterator = typename T::iterator;
    using KeyType = typename T::key_type;
    using ValueType = typename T::mapped_type;

    MapIterator(iterator start, iterator last) : mCurrent(start), mEnd(last) {}
    explicit MapIterator(T& c) : mCurrent(c.begin()), mEnd(c.end()) {}

    bool hasMoreElements() const { return mCurrent != mEnd; }
    /// The current value; moves on.
    ValueType getNext() { return (mCurrent++)->second; }
    const KeyType& peekNextKey() const { return mCurrent->first; }
    ValueType peekNextValue() const { return mCurrent->second; }
    ValueType* peekNextValuePtr() const { return &mCurrent->second; }
    void moveNext() { ++mCurrent; }

private:
    iterator mCurrent;
    iterator mEnd;
};

} // namespace Orv
