#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Walks a map in key order; reads the map in place and holds no copy.
template <typename T> class MapIterator {
public:
    /// The map's iterator.
    using iterator = typename T::iterator;
    /// The map's key type.
    using KeyType = typename T::key_type;
    /// The map's mapped type (an owning pointer's raw form in the label registries).
    using ValueType = typename T::mapped_type;

    /// Walks from start to last.
    MapIterator(iterator start, iterator last) : mCurrent(start), mEnd(last) {}
    /// Walks the whole map.
    explicit MapIterator(T& c) : mCurrent(c.begin()), mEnd(c.end()) {}

    /// Whether a value is left.
    bool hasMoreElements() const { return mCurrent != mEnd; }
    /// The current value; moves on.
    ValueType getNext() { return (mCurrent++)->second; }
    /// The current key; undefined when no value is left.
    const KeyType& peekNextKey() const { return mCurrent->first; }
    /// The current value, without moving on.
    ValueType peekNextValue() const { return mCurrent->second; }
    /// The address of the current value in the map.
    ValueType* peekNextValuePtr() const { return &mCurrent->second; }
    /// Moves on by one.
    void moveNext() { ++mCurrent; }

private:
    iterator mCurrent;
    iterator mEnd;
};

} // namespace Orv
