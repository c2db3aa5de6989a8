// VertexDeclaration: the elements of a vertex and their sizes per source.
#include "Orv/VertexData.h"

#include <algorithm>

namespace Orv {

// Stores the offset as given; nothing is worked out from the elements added before.
const VertexElement& VertexDeclaration::addElement(unsigned short source, std::size_t offset,
                                                   VertexElementType type,
                                                   VertexElementSemantic semantic,
                                                   unsigned short index) {
    mElements.emplace_back(source, offset, type, semantic, index);
    return mElements.back();
}

// The first match in order of adding wins; null means the declaration has no such element.
const VertexElement* VertexDeclaration::findElementBySemantic(VertexElementSemantic semantic,
                                                              unsigned short index) const {
    for (const VertexElement& e : mElements)
        if (e.getSemantic() == semantic && e.getIndex() == index)
            return &e;
    return nullptr;
}

// The size is the farthest end of the source's elements, not their sum, so gaps count and order
// does not. Elements of 12 bytes at offset 0 and 4 bytes at offset 16 give 20; a source without
// elements gives 0.
std::size_t VertexDeclaration::getVertexSize(unsigned short source) const {
    std::size_t size = 0;
    for (const VertexElement& e : mElements)
        if (e.getSource() == source)
            size = std::max(size, e.getOffset() + e.getSize());
    return size;
}

} // namespace Orv
