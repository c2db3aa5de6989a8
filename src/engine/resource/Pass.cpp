// Pass: the texture units of one draw; its blending, depth and lighting settings are inline.
#include "Orv/Pass.h"

namespace Orv {

Pass::Pass(Technique* parent, unsigned short index) : mParent(parent), mIndex(index) {}

Pass::~Pass() = default;

TextureUnitState* Pass::createTextureUnitState(const String& textureName,
                                               unsigned int texCoordSet) {
    mTextureUnitStates.push_back(
        std::make_unique<TextureUnitState>(this, textureName, texCoordSet));
    return mTextureUnitStates.back().get();
}

TextureUnitState* Pass::getTextureUnitState(unsigned short index) const {
    return index < mTextureUnitStates.size() ? mTextureUnitStates[index].get() : nullptr;
}

unsigned short Pass::getNumTextureUnitStates() const {
    return static_cast<unsigned short>(mTextureUnitStates.size());
}

void Pass::removeAllTextureUnitStates() {
    mTextureUnitStates.clear();
}

} // namespace Orv
