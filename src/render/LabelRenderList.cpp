// LabelRenderList: listing a pass's objects and forgetting destroyed ones without a search.
#include "render/LabelRenderList.h"

#include "render/ObjectRenderState.h"

#include "engine/core/Assert.h"

#include <algorithm>

namespace Orv {

void LabelRenderList::clear() {
    mObjects.clear();
    mSlots.clear();
    mHoles = 0;
    mDrawnCount = 0;
}

void LabelRenderList::beginListing(std::size_t selected) {
    mSlots.resize(selected);
}

void LabelRenderList::append(LabelObject* object, uint32 order) {
    mSlots[order] = static_cast<uint32>(mObjects.size());
    mObjects.push_back(object);
}

const std::vector<LabelObject*>& LabelRenderList::objects() const {
    closeHoles();
    return mObjects;
}

bool LabelRenderList::forget(LabelObject* object) {
    // Found through the slot the selection gave it, so a teardown costs no search of the list.
    const uint32* listed = slotOf(*object);
    if (!listed)
        return false;
    const uint32 slot = *listed;
    const uint32 drawnEnd = mDrawnCount + mHoles;
    if (slot >= drawnEnd) {
        // The undrawn objects are in no order.
        forgetUndrawn(slot);
        return false;
    }
    if (drawnEnd - slot - 1 > kShortMove) {
        // Too far from the end to move the rest down now: a reader closes the gap later.
        leaveHole(slot);
        return true;
    }
    // The drawn objects behind it, and any holes among them, move down a step in order.
    --mDrawnCount;
    for (uint32 i = slot; i + 1 < drawnEnd; ++i) {
        if (LabelObject* behind = mObjects[i + 1])
            moveTo(behind, i);
        else
            mObjects[i] = nullptr;
    }
    if (mHoles > 0 && mFirstHole > slot)
        --mFirstHole;
    forgetUndrawn(drawnEnd - 1);
    ORV_ASSERT(mDrawnCount <= mObjects.size(), "the drawn objects lead the render list");
    return true;
}

void LabelRenderList::leaveHole(uint32 slot) {
    mObjects[slot] = nullptr;
    mFirstHole = mHoles++ == 0 ? slot : std::min(mFirstHole, slot);
    --mDrawnCount;
}

uint32* LabelRenderList::slotOf(const LabelObject& object) const {
    const uint32 order = renderState(object).renderSlot;
    if (order >= mSlots.size())
        return nullptr;
    uint32& slot = mSlots[order];
    return slot < mObjects.size() && mObjects[slot] == &object ? &slot : nullptr;
}

void LabelRenderList::moveTo(LabelObject* object, uint32 slot) const {
    mObjects[slot] = object;
    mSlots[renderState(*object).renderSlot] = slot;
}

void LabelRenderList::forgetUndrawn(uint32 slot) const {
    if (slot + 1 < mObjects.size())
        moveTo(mObjects.back(), slot);
    mObjects.pop_back();
}

void LabelRenderList::closeHoles() const {
    if (mHoles == 0)
        return;
    const uint32 drawnEnd = mDrawnCount + mHoles;
    uint32 kept = mFirstHole;
    for (uint32 i = mFirstHole; i < drawnEnd; ++i) {
        if (LabelObject* object = mObjects[i])
            moveTo(object, kept++);
    }
    ORV_ASSERT(kept == mDrawnCount, "every drawn object is counted once");
    // The undrawn tail moves down over the rest of the holes, in no order.
    const uint32 holes = mHoles;
    mHoles = 0;
    for (uint32 i = 0; i < holes; ++i)
        forgetUndrawn(kept + holes - 1 - i);
    ORV_ASSERT(mDrawnCount <= mObjects.size(), "the drawn objects lead the render list");
}

} // namespace Orv
