// HardwareVertexBuffer: a vertex buffer's size, checked against overflow when it is made.
#include "Orv/Exception.h"
#include "Orv/HardwareBuffer.h"

#include <limits>

namespace Orv {

namespace {

// The limit is tested by division, since the product itself would wrap to a small number and give
// a buffer too short for its vertices. A vertex size of 0 skips the division and gives an empty
// buffer.
std::size_t checkedSize(std::size_t vertexSize, std::size_t numVertices) {
    if (vertexSize != 0 && numVertices > std::numeric_limits<std::size_t>::max() / vertexSize)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   std::to_string(numVertices) + " vertices of " + std::to_string(vertexSize) +
                       " bytes do not fit in memory",
                   "HardwareVertexBuffer");
    return vertexSize * numVertices;
}

} // namespace

// The size is checked while the base class's arguments are evaluated, so an overflow throws before
// any memory is taken.
HardwareVertexBuffer::HardwareVertexBuffer(std::size_t vertexSize, std::size_t numVertices,
                                           Usage usage, bool useShadowBuffer)
    : HardwareBuffer(checkedSize(vertexSize, numVertices), usage, useShadowBuffer),
      mVertexSize(vertexSize), mNumVertices(numVertices) {}

} // namespace Orv
