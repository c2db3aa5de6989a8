#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// One texture of a pass, named; the texture is looked up by name when it is drawn.
class ORV_EXPORT TextureUnitState {
public:
    /// Made by Pass::createTextureUnitState, which owns it.
    TextureUnitState(Pass* parent, const String& textureName, unsigned int texCoordSet);

    /// The TextureManager name drawn.
    const String& getTextureName() const { return mTextureName; }
    /// Names another texture; it is looked up at the next draw.
    void setTextureName(const String& name) { mTextureName = name; }
    /// The texture coordinate set used; only set 0 is drawn.
    unsigned int getTextureCoordSet() const { return mTexCoordSet; }
    /// See getTextureCoordSet().
    void setTextureCoordSet(unsigned int set) { mTexCoordSet = set; }
    /// The pass that owns it.
    Pass* getParent() const { return mParent; }

private:
    Pass* mParent; ///< not owned
    String mTextureName;
    unsigned int mTexCoordSet;
};

} // namespace Orv
