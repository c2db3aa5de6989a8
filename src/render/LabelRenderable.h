// The one renderable the label renderer draws through, refilled for every quad; owned by the
// renderer.
#pragma once
#include "Orv/Renderable.h"
#include "Orv/VertexData.h"

#include <memory>

namespace Orv {

class LabelUnit;
struct LabelDrawCommand;
struct LabelDrawList;

/// The one renderable through which label quads reach the engine: four vertices of a triangle
/// strip in two small buffers (three with colours), or a draw command's quads as a triangle
/// list, rewritten and drawn once per command.
class LabelRenderable : public Renderable {
public:
    /// `withColour` adds source 2, one colour a vertex (white at first), for the unit's opacity.
    explicit LabelRenderable(bool withColour = false);
    ~LabelRenderable() override;
    LabelRenderable(const LabelRenderable&) = delete;
    LabelRenderable& operator=(const LabelRenderable&) = delete;

    const MaterialPtr& getMaterial() const override { return mRenderMaterial; }
    void getRenderOperation(RenderOperation& op) override;
    /// Identity with the translation to mWorldPosition: vertices are world-space offsets.
    void getWorldTransforms(Matrix4* xform) const override;
    const Quaternion& getWorldOrientation() const override;
    const Vector3& getWorldPosition() const override { return mWorldPosition; }
    /// 0 before the first unit was drawn.
    Real getSquaredViewDepth(const Camera* camera) const override;
    const LightList& getLights() const override;
    /// Every vertex colour becomes white with alpha `opacity` (0 to 1) x 255, rounded; the buffer
    /// is written only when that alpha changed. Needs the colour source.
    void setOpacity(float opacity);
    /// Takes quad `quad` of the list as its strip (needs the colour source): its offsets about its
    /// anchor, which becomes mWorldPosition. `layered`: the quad samples a layer of an array, so
    /// that the strip goes out with three texture coordinates (the layer third) and the rim
    /// colour, in vertex data of its own made on first use; `vertexUnits`: with a fourth, the
    /// texture unit the quad samples (LabelVertex::textureUnit), for a pass that samples by vertex.
    void setQuad(const LabelDrawList& list, uint32 quad, bool layered = false,
                 bool vertexUnits = false);

    VertexData* mVertexData;                       ///< owned
    HardwareVertexBufferSharedPtr mPositionBuffer; ///< source 0: three floats a vertex
    HardwareVertexBufferSharedPtr mTexCoordBuffer; ///< source 1: two floats a vertex
    HardwareVertexBufferSharedPtr mColourBuffer;   ///< source 2: bytes R, G, B, A; null without
    MaterialPtr mRenderMaterial;                   ///< the render buffer's material
    LabelUnit* mCurrentUnit = nullptr; ///< not owned, never followed: the last unit drawn
    Vector3 mWorldPosition;            ///< the last drawn unit's object, world space
    uint8 mAlpha = 255;                ///< the alpha now in mColourBuffer

private:
    /// mLayeredData[units] and its buffers, made on the first layered quad of that kind.
    void makeLayeredData(bool units);

    /// Owned; null until a layered quad: positions, three texture coordinates (four at index 1,
    /// the unit fourth), colours and rim colours (VES_SPECULAR), sources 0 to 3.
    std::unique_ptr<VertexData> mLayeredData[2];
    /// The last quad was layered: mLayeredData[mVertexUnits] is drawn.
    bool mLayered = false;
    bool mVertexUnits = false;
};

} // namespace Orv
