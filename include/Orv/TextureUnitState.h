#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// One texture of a pass, named; the texture is looked up by name when it is drawn.
class ORV_EXPORT TextureUnitState {
public:
    TextureUnitState(Pass* parent, const String& textureName, unsigned int texCoordSet);

    const String& getTextureName() const { return mTextureName; }
    void setTextureName(const String& name) { mTextureName = name; }
    unsigned int getTextureCoordSet() const { return mTexCoordSet; }
    void setTextureCoordSet(unsigned int set) { mTexCoordSet = set; }
    Pass* getParent() const { return mParent; }

private:
    Pass* mParent; ///< not owned
    String mTextureName;
    unsigned int mTexCoordSet;
};

} // namespace Orv
