// The render stages' one way into the tree's protected members. LabelRenderer is the tree's
// friend for what it owns itself; the stages it owns (text stores, selection, placement, quad
// geometry) read and write the tree through the static members here, so that the public headers
// name one render type and not each stage.
#pragma once
#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"

namespace Orv {

struct LabelTreeAccess {
    // Quad geometry: what a unit's quad is built from.
    static const LabelSet* setOf(const LabelObject& object) { return object.mParentSet; }
    static bool standsOut(const LabelObject& object) { return object.mStandOut; }
    static const LabelObject::LabelUnitMap& unitsOf(const LabelObject& object) {
        return object.mLabelUnits;
    }
    static bool hasCommonDirection(const LabelSet& set) { return set.mEnableComDir; }
    static uint32 widthOf(const LabelUnit& unit) { return unit.mWidth; }   ///< label pixels
    static uint32 heightOf(const LabelUnit& unit) { return unit.mHeight; } ///< label pixels
    static const Vector3& scaleOf(const LabelUnit& unit) { return unit.mScale; }
    static bool fixedScreenSize(const LabelUnit& unit) { return unit.mFixedScreenSize; }
    static bool isText(const LabelUnit& unit) { return unit.mUnitType == LabelUnit::UT_TEXT; }
    static bool visible(const LabelUnit& unit) { return unit.mVisible; }
};

} // namespace Orv
