#include "Orv/VertexData.h"

namespace Orv {

VertexData::VertexData() {
    auto declaration = std::make_unique<VertexDeclaration>();
    vertexBufferBinding = new VertexBufferBinding;
    vertexDeclaration = declaration.release();
}

VertexData::~VertexData() {
    delete vertexBufferBinding;
    delete vertexDeclaration;
}

} // namespace Orv
