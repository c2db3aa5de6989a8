#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

class ORV_EXPORT RenderOperation {
public:
    enum OperationType {
        OT_POINT_LIST = 1,
        OT_LINE_LIST = 2,
        OT_LINE_STRIP = 3,
        OT_TRIANGLE_LIST = 4,
        OT_TRIANGLE_STRIP = 5,
        OT_TRIANGLE_FAN = 6,
    };

    VertexData* vertexData = nullptr; ///< not owned
    OperationType operationType = OT_TRIANGLE_LIST;
    /// The engine draws without index buffers.
    bool useIndexes = false;
};

} // namespace Orv
