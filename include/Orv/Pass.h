#pragma once
#include "Orv/ColourValue.h"
#include "Orv/TextureUnitState.h"

namespace Orv {

/// How a draw's colour combines with what the target holds; alpha always composites over.
enum SceneBlendType {
    /// Source alpha decides coverage: src * a + dst * (1 - a).
    SBT_TRANSPARENT_ALPHA = 0,
    /// Source colour decides coverage: src * src + dst * (1 - src).
    SBT_TRANSPARENT_COLOUR = 1,
    /// src + dst.
    SBT_ADD = 2,
    /// src * dst.
    SBT_MODULATE = 3,
    /// No blending (the default).
    SBT_REPLACE = 4,
};

/// Render state of one draw: textures, blending, depth and lighting switches.
class ORV_EXPORT Pass {
public:
    /// Made by Technique::createPass, which owns it.
    Pass(Technique* parent, unsigned short index);
    /// Destroys its texture unit states.
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    /// The technique that owns the pass.
    Technique* getParent() const { return mParent; }
    /// Its place in the technique.
    unsigned short getIndex() const { return mIndex; }

    /// A new state, owned by the pass, naming a texture of the TextureManager (looked up when
    /// drawn). State 0 is drawn; but in a pass of two to kMaxVertexUnits states whose textures
    /// are all arrays (TEX_TYPE_2D_ARRAY; a name no texture has yet counts as one), each vertex
    /// samples the state its fourth texture coordinate names (VET_FLOAT4), and a PF_RG8 array
    /// there is coverage coloured by the vertex's two colours, as a pass of one would draw it.
    TextureUnitState* createTextureUnitState(const String& textureName,
                                             unsigned int texCoordSet = 0);
    /// States a pass draws from by vertex at most; those beyond are not drawn.
    static constexpr unsigned short kMaxVertexUnits = 4;
    /// The state at index, or null.
    TextureUnitState* getTextureUnitState(unsigned short index) const;
    /// States in the pass.
    unsigned short getNumTextureUnitStates() const;
    /// Destroys every state; pointers to them become invalid.
    void removeAllTextureUnitStates();

    /// How the draw blends; SBT_REPLACE at first.
    void setSceneBlending(SceneBlendType type) { mSceneBlend = type; }
    /// See setSceneBlending().
    SceneBlendType getSceneBlending() const { return mSceneBlend; }
    /// Whether the draw writes depth; true at first.
    void setDepthWriteEnabled(bool enabled) { mDepthWrite = enabled; }
    /// See setDepthWriteEnabled().
    bool getDepthWriteEnabled() const { return mDepthWrite; }
    /// Whether the draw is hidden behind nearer depth; true at first.
    void setDepthCheckEnabled(bool enabled) { mDepthCheck = enabled; }
    /// See setDepthCheckEnabled().
    bool getDepthCheckEnabled() const { return mDepthCheck; }
    /// Off by default. On: each vertex is also tested once against the depth of what was drawn
    /// before, at the point its world transform moves the origin to (the farthest depth of the
    /// four pixel centres around it), so that a draw whose origin lies behind it is dropped whole
    /// and any other is drawn whole (independent of the fragment depth check). An origin outside
    /// the viewport passes.
    void setDepthCheckAtOrigin(bool enabled) { mDepthCheckAtOrigin = enabled; }
    /// Whether draws with this pass are tested whole at their origin.
    bool getDepthCheckAtOrigin() const { return mDepthCheckAtOrigin; }
    /// Stored only: the engine draws unlit.
    void setLightingEnabled(bool enabled) { mLighting = enabled; }
    /// True at first.
    bool getLightingEnabled() const { return mLighting; }
    /// Multiplies vertex colours and texels; white by default.
    void setDiffuse(const ColourValue& colour) { mDiffuse = colour; }
    /// See setDiffuse().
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
