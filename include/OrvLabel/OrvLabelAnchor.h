#pragma once
#include "OrvLabel/OrvLabelUnit.h"

namespace Orv {

/// One place an object's text may hang at, tried by decluttering in the order listed: the point
/// of each text unit's quad that sits at the place, and where the place lies from the object's
/// position (where its markers hang), in label pixels along the billboard's right and up axes.
struct LabelAnchor {
    /// The point of the quad at the place; values outside the enumeration act as in
    /// LabelUnit::setOriginType.
    LabelUnit::LabelUnitOrigin origin = LabelUnit::LUO_CENTER;
    /// Label pixels from the object's position: x right, y up.
    Vector2 offset = Vector2::ZERO;
};

} // namespace Orv
