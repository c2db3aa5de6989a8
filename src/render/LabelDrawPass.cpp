// LabelRenderer::materialPass: the pass a unit is drawn with, the material's first or, for a set
// with the depth check, a copy tested at the anchor kept in the same material; and readying the
// render system for both before the first draw.
#include "render/LabelRenderer.h"

#include "Orv/Exception.h"
#include "Orv/Material.h"
#include "Orv/RenderSystem.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/Root.h"
#include "OrvLabel/OrvLabelSet.h"

namespace Orv {

namespace {

/// Makes `checked` (new, without texture units) the plain pass tested at the anchor instead of
/// per fragment, so that a label is hidden or drawn whole.
void copyCheckedAtAnchor(const Pass& plain, Pass& checked) {
    for (unsigned short i = 0; i < plain.getNumTextureUnitStates(); ++i) {
        const TextureUnitState* state = plain.getTextureUnitState(i);
        checked.createTextureUnitState(state->getTextureName(), state->getTextureCoordSet());
    }
    checked.setSceneBlending(plain.getSceneBlending());
    checked.setDepthWriteEnabled(plain.getDepthWriteEnabled());
    checked.setLightingEnabled(plain.getLightingEnabled());
    checked.setDiffuse(plain.getDiffuse());
    checked.setDepthCheckEnabled(false);
    checked.setDepthCheckAtOrigin(true);
}

} // namespace

Pass* LabelRenderer::materialPass(Material& material, const LabelSet& set) {
    Technique* technique = material.getTechnique(0);
    Pass* plain = technique->getPass(0);
    if (!set.mDepthCheck)
        return plain;
    for (unsigned short i = 1; i < technique->getNumPasses(); ++i)
        if (technique->getPass(i)->getDepthCheckAtOrigin())
            return technique->getPass(i);
    // Made once per material, on first use: it copies the plain pass as the host left it.
    Pass* checked = technique->createPass();
    copyCheckedAtAnchor(*plain, *checked);
    return checked;
}

void LabelRenderer::prepareDraws(const Material& material) {
    Root* root = Root::getSingletonPtr();
    RenderSystem* system = root ? root->getRenderSystem() : nullptr;
    if (!system || !system->_preparesDraws())
        return;
    const Pass& plain = *material.getTechnique(0)->getPass(0);
    // The tested pass is not made in the material before a set draws with it (see materialPass):
    // one made aside, alike, stands in for it.
    Material aside(material.getName(), ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    copyCheckedAtAnchor(plain, *aside.getTechnique(0)->getPass(0));
    try {
        system->_prepareDraws(plain);
        system->_prepareDraws(*aside.getTechnique(0)->getPass(0));
    } catch (const Exception&) {
        // Readying only saves time: the draws do without it, and a lasting fault shows there.
    }
}

} // namespace Orv
