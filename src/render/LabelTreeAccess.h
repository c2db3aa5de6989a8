// The render stages' way into the tree's protected members. LabelRenderer and the stages whose
// loops read the tree's members in place (LabelSelection, LabelPlacement, TextAnchors,
// DistanceRules) are the tree's friends; the others (text stores, quad geometry, picking) read
// the tree through the static members here, so that the public headers name no more of them.
#pragma once
#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"

namespace Orv {

struct ObjectDisplayRules;
struct TextLayout;

struct LabelTreeAccess {
    // Object.
    static const LabelObject::LabelUnitMap& units(const LabelObject& object) {
        return object.mLabelUnits;
    }
    /// The object's unit change count (LabelObject::unitsChanged).
    static uint32 unitsChange(const LabelObject& object) { return object.mUnitsChange; }
    /// The object's own text anchors and distance rules; null for none. Owned by the object.
    static const ObjectDisplayRules* displayRules(const LabelObject& object) {
        return object.mDisplayRules;
    }

    // Unit.
    /// Whether the unit is text, visible or not.
    static bool isText(const LabelUnit& unit) { return unit.mUnitType == LabelUnit::UT_TEXT; }
    /// Whether the unit is shown and is text.
    static bool isVisibleText(const LabelUnit& unit) { return unit.mVisible && isText(unit); }
    /// Null-terminated UTF-16, owned by the unit.
    static const uint16* words(const LabelUnit& unit) { return unit.mUnicodeWords; }
    /// Null-terminated UTF-16, owned by the unit.
    static const uint16* fontName(const LabelUnit& unit) { return unit.mUnicodeFontName; }
    static unsigned long colour(const LabelUnit& unit) { return unit.mColor; }
    /// Not owned; null for the plain line.
    static const TextLayout* textLayout(const LabelUnit& unit) { return unit.mTextLayout; }
    /// Of the fill, outline and box: 0 clear to 255 opaque.
    static uint8 fillAlpha(const LabelUnit& unit) { return unit.mColorAlpha; }
    static uint8 outlineAlpha(const LabelUnit& unit) { return unit.mOutlineAlpha; }
    static uint8 backgroundAlpha(const LabelUnit& unit) { return unit.mBackgroundAlpha; }

    // Quad geometry: what a unit's quad is built from.
    static const LabelSet* setOf(const LabelObject& object) { return object.mParentSet; }
    static bool standsOut(const LabelObject& object) { return object.mStandOut; }
    static bool hasCommonDirection(const LabelSet& set) { return set.mEnableComDir; }
    static const Vector3& scaleOf(const LabelUnit& unit) { return unit.mScale; }
    static bool fixedScreenSize(const LabelUnit& unit) { return unit.mFixedScreenSize; }
    static bool visible(const LabelUnit& unit) { return unit.mVisible; }
};

} // namespace Orv
