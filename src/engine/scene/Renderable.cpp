// Renderable's out-of-line parts: the destructor and the technique its material draws with.
#include "Orv/Renderable.h"

#include "Orv/Material.h"

namespace Orv {

Renderable::~Renderable() = default;

Technique* Renderable::getTechnique() const {
    const MaterialPtr& material = getMaterial();
    return material ? material->getTechnique(0) : nullptr;
}

} // namespace Orv
