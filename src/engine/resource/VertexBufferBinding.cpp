// VertexBufferBinding: which vertex buffer feeds each source index.
#include "Orv/VertexData.h"

namespace Orv {

// Replaces the buffer already bound to this index, if there is one.
void VertexBufferBinding::setBinding(unsigned short index,
                                     const HardwareVertexBufferSharedPtr& buffer) {
    mBindings[index] = buffer;
}

void VertexBufferBinding::unsetBinding(unsigned short index) {
    mBindings.erase(index);
}

// The result is a reference, so an unbound index needs an empty pointer that outlives the call;
// the static one serves them all.
const HardwareVertexBufferSharedPtr& VertexBufferBinding::getBuffer(unsigned short index) const {
    static const HardwareVertexBufferSharedPtr none;
    auto it = mBindings.find(index);
    return it == mBindings.end() ? none : it->second;
}

} // namespace Orv
