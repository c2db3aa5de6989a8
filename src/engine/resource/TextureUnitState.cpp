// TextureUnitState: a pass's texture by name and coordinate set.
#include "Orv/TextureUnitState.h"

namespace Orv {

TextureUnitState::TextureUnitState(Pass* parent, const String& textureName,
                                   unsigned int texCoordSet)
    : mParent(parent), mTextureName(textureName), mTexCoordSet(texCoordSet) {}

} // namespace Orv
