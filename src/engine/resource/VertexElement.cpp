// VertexElement: one element's type, semantic and size.
#include "Orv/VertexData.h"

namespace Orv {

VertexElement::VertexElement(unsigned short source, std::size_t offset, VertexElementType type,
                             VertexElementSemantic semantic, unsigned short index)
    : mSource(source), mOffset(offset), mType(type), mSemantic(semantic), mIndex(index) {}

// Sizes are in bytes; a colour takes 4 in all, not 4 per channel.
std::size_t VertexElement::getTypeSize(VertexElementType type) {
    switch (type) {
    case VET_FLOAT1:
        return sizeof(float);
    case VET_FLOAT2:
        return 2 * sizeof(float);
    case VET_FLOAT3:
        return 3 * sizeof(float);
    case VET_FLOAT4:
        return 4 * sizeof(float);
    case VET_COLOUR:
        return 4;
    }
    // Reached only by a value outside the cases above. Without a default label, compilers can warn
    // when a new enumerator lacks its case.
    return 0;
}

} // namespace Orv
