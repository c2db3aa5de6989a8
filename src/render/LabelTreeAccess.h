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
    /// The object's unit change count (LabelObject::unitsChanged).
    static uint32 unitsChange(const LabelObject& object) { return object.mUnitsChange; }
};

} // namespace Orv
