#pragma once
#include "Orv/ColourValue.h"
#include "Orv/TextureUnitState.h"

namespace Orv {

enum SceneBlendType {
    /// Source alpha decides coverage: src * a + dst * (1 - a).
    SBT_TRANSPARENT_ALPHA = 0,
    SBT_TRANSPARENT_COLOUR = 1,
    SBT_ADD = 2,
    SBT_MODULATE = 3,
    /// No blending (the default).
    SBT_REPLACE = 4,
};

/// Render state of one draw: textures, blending, depth and lighting switches.
class ORV_EXPORT Pass {
public:
    Pass(Technique* parent, unsigned short index);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    Technique* getParent() const { return mParent; }
    unsigned short getIndex() const { return mIndex; }

    TextureUnitState* createTextureUnitState(const String& textureName,
                                             unsigned int texCoordSet = 0);
    /// The state at index, or null.
    TextureUnitState* getTextureUnitState(unsigned short index) const;
    unsigned short getNumTextureUnitStates() const;
    void removeAllTextureUnitStates();

    void setSceneBlending(SceneBlendType type) { mSceneBlend = type; }
    SceneBlendType getSceneBlending() const { return mSceneBlend; }
    void setDepthWriteEnabled(bool enabled) { mDepthWrite = enabled; }
    bool getDepthWriteEnabled() const { return mDepthWrite; }
    void setDepthCheckEnabled(bool enabled) { mDepthCheck = enabled; }
    bool getDepthCheckEnabled() const { return mDepthCheck; }
    /// Off by default. On: each vertex is also tested once against the depth of what was drawn
    /// before, at the point its world transform moves the origin to (the farthest depth within a
    /// pixel of it), so that a draw whose origin lies behind it is dropped whole and any other is
    /// drawn whole (independent of the fragment depth check). An origin outside the viewport
    /// passes.
    void setDepthCheckAtOrigin(bool enabled) { mDepthCheckAtOrigin = enabled; }
    bool getDepthCheckAtOrigin() const { return mDepthCheckAtOrigin; }
    /// Stored only: the engine draws unlit.
    void setLightingEnabled(bool enabled) { mLighting = enabled; }
    bool getLightingEnabled() const { return mLighting; }
    /// Multiplies vertex colours and texels; white by default.
    void setDiffuse(const ColourValue& colour) { mDiffuse = colour; }
    const ColourValue& getDiffuse() const { return mDiffuse; }

private:
    Technique* mParent; ///< not owned
    unsigned short mIndex;
    std::vector<std::unique_ptr<TextureUnitState>> mTextureUnitStates;
    SceneBlendType mSceneBlend = SBT_REPLACE;
    bool mDepthWrite = true;
    bool mDepthCheck = true;
    bool mDepthCheckAtOrigin = false;
    bool mLighting = true;
    ColourValue mDiffuse;
};

} // namespace Orv
