// The checks of a draw's vertices against their buffers, shared by the gl and null systems.
#include "scene/DrawnVertices.h"

#include "Orv/Exception.h"
#include "Orv/HardwareBuffer.h"
#include "Orv/VertexData.h"

#include <algorithm>
#include <initializer_list>

namespace Orv {

namespace {

/// The element of type `expected` (the one an error names) or one of `allowed`.
VertexElementReader reader(const VertexData& data, const VertexElement& element,
                           VertexElementType expected, const char* what, const char* source,
                           std::initializer_list<VertexElementType> allowed = {}) {
    const VertexElementType type = element.getType();
    // The type is tested before the buffer is looked up, so a wrong type is the fault reported
    // even when the source is unbound too.
    if (type != expected && std::find(allowed.begin(), allowed.end(), type) == allowed.end())
        ORV_EXCEPT(Exception::ERR_NOT_IMPLEMENTED,
                   String("vertex ") + what + " of element type " +
                       std::to_string(int(element.getType())) + " cannot be drawn (type " +
                       std::to_string(int(expected)) + " can)",
                   source);
    const HardwareVertexBufferSharedPtr& buffer =
        data.vertexBufferBinding->getBuffer(element.getSource());
    if (!buffer)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   String("vertex ") + what + " reads source " +
                       std::to_string(element.getSource()) + ", which has no buffer bound",
                   source);
    const std::size_t stride = buffer->getVertexSize();
    // One past the last byte read, counted from the last drawn vertex. The subtraction needs a
    // count of at least 1, which readDrawnVertices ensures by returning early on 0. With start 2,
    // count 3, stride 12, offset 0 and size 12 the end is 4 * 12 + 12 = 60, so a 60-byte buffer
    // passes and a 59-byte one throws.
    const std::size_t end = (data.vertexStart + data.vertexCount - 1) * stride +
                            element.getOffset() + element.getSize();
    if (end > buffer->getSizeInBytes())
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "vertices " + std::to_string(data.vertexStart) + " to " +
                       std::to_string(data.vertexStart + data.vertexCount - 1) + " reach byte " +
                       std::to_string(end) + " of a " + std::to_string(buffer->getSizeInBytes()) +
                       "-byte buffer",
                   source);
    // The start vertex is folded into the pointer, so at(0) is the first drawn vertex and callers
    // index from 0 to count - 1.
    return {buffer->getData() + data.vertexStart * stride + element.getOffset(), stride};
}

} // namespace

DrawnVertices readDrawnVertices(const VertexData& data, const char* source) {
    const VertexDeclaration& declaration = *data.vertexDeclaration;
    const VertexElement* position = declaration.findElementBySemantic(VES_POSITION);
    DrawnVertices drawn;
    // Leaves every reader null and count 0. An empty draw is thus accepted without looking at its
    // buffers.
    if (data.vertexCount == 0 || !position)
        return drawn;
    drawn.positions = reader(data, *position, VET_FLOAT3, "position", source);
    if (const VertexElement* element = declaration.findElementBySemantic(VES_DIFFUSE))
        drawn.colours = reader(data, *element, VET_COLOUR, "colour", source);
    if (const VertexElement* element = declaration.findElementBySemantic(VES_SPECULAR))
        drawn.rimColours = reader(data, *element, VET_COLOUR, "second colour", source);
    if (const VertexElement* element = declaration.findElementBySemantic(VES_TEXTURE_COORDINATES)) {
        drawn.texCoords = reader(data, *element, VET_FLOAT2, "texture coordinates", source,
                                 {VET_FLOAT3, VET_FLOAT4});
        // Four components include the third, so VET_FLOAT4 sets both flags, VET_FLOAT3 sets only
        // texLayers and VET_FLOAT2 neither.
        drawn.texLayers = element->getType() != VET_FLOAT2;
        drawn.texUnits = element->getType() == VET_FLOAT4;
    }
    // Set once every element present has passed its check, so a non-zero count means that each
    // non-null reader covers that many vertices.
    drawn.count = data.vertexCount;
    return drawn;
}

} // namespace Orv
