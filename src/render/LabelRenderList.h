// The objects a pass selected: the drawn ones first, nearest first, then the rest in no order;
// objects destroyed between passes leave it at once or leave gaps closed by its next reader.
#pragma once
#include "Orv/Prerequisites.h"

#include <map>
#include <vector>

namespace Orv {

class LabelObject;

/// The render list of one view. Holds plain pointers (not owned); an object destroyed after the
/// pass is forgotten through forget or forgetAll before it goes, so the list never names one.
class LabelRenderList {
public:
    /// Empties the list, gaps and all.
    void clear();
    /// Starts listing the `selected` objects of a pass, each known by its order met (0 to
    /// selected - 1), which the object's render state keeps as its key to the list.
    void beginListing(std::size_t selected);
    /// Puts the object met `order`-th at the end of the list.
    void append(LabelObject* object, uint32 order);
    /// The first `count` listed are the drawn ones.
    void setDrawnCount(uint32 count) { mDrawnCount = count; }
    /// Drawn objects: they lead the list once its gaps are closed.
    uint32 drawnCount() const { return mDrawnCount; }
    /// The list without gaps. Through a reference held while objects are forgotten, a drawn one
    /// with more than kShortMove entries behind it leaves a null entry in its place until the
    /// list is read again; any other leaves the list whole at once.
    const std::vector<LabelObject*>& objects() const;
    /// The drawn object at `i` (below drawnCount()), the list's gaps closed first by objects().
    LabelObject* drawn(uint32 i) const { return mObjects[i]; }
    /// Forgets a destroyed object in constant time; true when it was among the drawn.
    bool forget(LabelObject* object);
    /// Forgets objects about to be destroyed together: constant time per object plus one sweep
    /// of the drawn behind the nearest of them. `onDrawn` hears each that was drawn.
    template <class OnDrawn>
    void forgetAll(const std::map<String, LabelObject*>& objects, OnDrawn onDrawn) {
        for (const auto& entry : objects) {
            const uint32* listed = slotOf(*entry.second);
            if (!listed)
                continue;
            const uint32 slot = *listed;
            if (slot < mDrawnCount + mHoles) {
                onDrawn(entry.second);
                leaveHole(slot);
            } else {
                forgetUndrawn(slot);
            }
        }
        closeHoles();
    }

    /// The most entries behind a forgotten drawn object that move down at once to close its
    /// gap; with more behind it the gap is left for the next reader.
    static constexpr uint32 kShortMove = 64;

private:
    /// Where the list holds `object`, or null when it holds it nowhere.
    uint32* slotOf(const LabelObject& object) const;
    /// Puts a listed object at `slot`.
    void moveTo(LabelObject* object, uint32 slot) const;
    /// Forgets the drawn object at `slot` by leaving a null entry there for closeHoles.
    void leaveHole(uint32 slot);
    /// Fills the hole at `slot` (in the undrawn part) with the last entry.
    void forgetUndrawn(uint32 slot) const;
    /// Closes every null entry among the drawn in one sweep from the first, keeping their order;
    /// the undrawn tail moves down over what is left, in no order.
    void closeHoles() const;

    /// Not owned. The drawn, nearest first, with mHoles null entries among them, then the
    /// undrawn; mutable so that the const reader can close the holes.
    mutable std::vector<LabelObject*> mObjects;
    /// Per order met in the last pass: where mObjects holds that object. Written as the list is,
    /// so that listing touches no object.
    mutable std::vector<uint32> mSlots;
    mutable uint32 mHoles = 0;     ///< null entries among the drawn
    mutable uint32 mFirstHole = 0; ///< the lowest of them; meaningful while there are any
    uint32 mDrawnCount = 0;
};

} // namespace Orv
