#pragma once
// The vertices of a draw as a render system reads them, checked in one place so that the gl
// system (which draws them) and the null system (which records them) refuse the same faults.
#include "Orv/Prerequisites.h"

namespace Orv {

class VertexData;

/// Where one element of the drawn vertices lies: `first` at the first drawn vertex, then every
/// `stride` bytes. Null `first`: the vertices have no such element. Points into the bound buffer:
/// valid until the buffer is written or destroyed.
struct VertexElementReader {
    const uint8* first = nullptr;
    std::size_t stride = 0;

    const uint8* at(std::size_t i) const { return first + i * stride; }
};

/// Position (VET_FLOAT3), optional colour (VES_DIFFUSE, VET_COLOUR), optional second colour
/// (VES_SPECULAR, VET_COLOUR: the rim of a coverage texture) and optional texture coordinates
/// (set 0, VET_FLOAT2; VET_FLOAT3 with an array texture's layer third; VET_FLOAT4 with the texture
/// unit fourth) of the drawn vertices,
/// vertexStart onwards. `count` is 0 when nothing is drawn (no vertices or no position).
struct DrawnVertices {
    std::size_t count = 0;
    VertexElementReader positions, colours, rimColours, texCoords;
    bool texLayers = false; ///< the texture coordinates have a third, the layer
    bool texUnits = false;  ///< and a fourth, the texture unit of the pass
};

/// Throws Exception, naming `source`, when an element read has another type, reads a source
/// with no buffer bound, or lies past its buffer's end for any drawn vertex.
DrawnVertices readDrawnVertices(const VertexData& data, const char* source);

} // namespace Orv
