// One object the selection took in a pass: what the placement and the drawn order sort it by.
#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

class LabelObject;

struct SelectedObject {
    float viewDepth;     ///< camera distance * 0.001
    uint32 order;        ///< the order met: sets by name, then objects by name
    LabelObject* object; ///< not owned

    /// The drawn order: nearest first, equal depths in the order met.
    static bool nearerFirst(const SelectedObject& a, const SelectedObject& b) {
        return a.viewDepth < b.viewDepth || (a.viewDepth == b.viewDepth && a.order < b.order);
    }
};

} // namespace Orv
