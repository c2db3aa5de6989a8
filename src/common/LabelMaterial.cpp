// The label pass setup shared by unit pictures (tree) and the render buffer's pages (render);
// the depth-checked variant a set may ask for is made from it by the renderer.
#include "common/LabelMaterial.h"

#include "Orv/Pass.h"

namespace Orv {

void setUpLabelPass(Pass* pass, const String& textureName) {
    pass->createTextureUnitState(textureName, 0);
    pass->setSceneBlending(SBT_TRANSPARENT_ALPHA);
    pass->setDepthWriteEnabled(false);
    pass->setDepthCheckEnabled(false);
    pass->setLightingEnabled(false);
}

} // namespace Orv
