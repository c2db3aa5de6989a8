// VertexData: a draw's vertex declaration and buffer bindings, owned, and its vertex range.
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
