// LabelRenderer::drawPass: the pass a unit is drawn with, the material's first or, for a set with
// the depth check, a copy tested at the anchor kept in the same material.
#include "render/LabelRenderer.h"

#include "Orv/Material.h"
#include "OrvLabel/OrvLabelSet.h"

namespace Orv {

Pass* LabelRenderer::drawPass(Material& material, const LabelSet& set) {
    Technique* technique = material.getTechnique(0);
    Pass* plain = technique->getPass(0);
    if (!set.mDepthCheck)
        return plain;
    for (unsigned short i = 1; i < technique->getNumPasses(); ++i)
        if (technique->getPass(i)->getDepthCheckAtOrigin())
            return technique->getPass(i);
    // Made once per material: the plain pass tested at the anchor instead of per fragment, so
    // that a label is hidden or drawn whole.
    Pass* checked = technique->createPass();
    for (unsigned short i = 0; i < plain->getNumTextureUnitStates(); ++i) {
        const TextureUnitState* state = plain->getTextureUnitState(i);
        checked->createTextureUnitState(state->getTextureName(), state->getTextureCoordSet());
    }
    checked->setSceneBlending(plain->getSceneBlending());
    checked->setDepthWriteEnabled(plain->getDepthWriteEnabled());
    checked->setLightingEnabled(plain->getLightingEnabled());
    checked->setDiffuse(plain->getDiffuse());
    checked->setDepthCheckEnabled(false);
    checked->setDepthCheckAtOrigin(true);
    return checked;
}

} // namespace Orv
