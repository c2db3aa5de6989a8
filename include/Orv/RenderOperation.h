#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// What a renderable hands the render system to draw: vertices and how they form primitives.
class ORV_EXPORT RenderOperation {
public:
    /// How the vertices form primitives.
    enum OperationType {
        OT_POINT_LIST = 1,     ///< every vertex a point
        OT_LINE_LIST = 2,      ///< every two vertices a line
        OT_LINE_STRIP = 3,     ///< each vertex joined to the one before
        OT_TRIANGLE_LIST = 4,  ///< every three vertices a triangle
        OT_TRIANGLE_STRIP = 5, ///< each vertex with the two before, winding kept
        OT_TRIANGLE_FAN = 6,   ///< each vertex with the one before and the first
    };

    VertexData* vertexData = nullptr;               ///< not owned
    OperationType operationType = OT_TRIANGLE_LIST; ///< how the vertices are joined
    /// The engine draws without index buffers.
    bool useIndexes = false;
};

} // namespace Orv
