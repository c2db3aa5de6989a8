#pragma once
#include "Orv/Matrix4.h"

namespace Orv {

/// Something the render system can draw: vertices, a material and a world transform.
class ORV_EXPORT Renderable {
public:
    virtual ~Renderable();
    /// The material to draw with; shared.
    virtual const MaterialPtr& getMaterial() const = 0;
    /// Technique 0 of the material, or null without a material.
    virtual Technique* getTechnique() const;
    /// Fills in the vertices and primitive type; the vertex data stays the renderable's.
    virtual void getRenderOperation(RenderOperation& op) = 0;
    /// Writes getNumWorldTransforms() matrices.
    virtual void getWorldTransforms(Matrix4* xform) const = 0;
    /// World orientation, for sorting and lighting (unused by the engine).
    virtual const Quaternion& getWorldOrientation() const = 0;
    /// World position, for sorting.
    virtual const Vector3& getWorldPosition() const = 0;
    /// How many matrices getWorldTransforms() writes; 1.
    virtual unsigned short getNumWorldTransforms() const { return 1; }
    /// Whether positions are already in clip space; false.
    virtual bool useIdentityProjection() const { return false; }
    /// Whether positions are already in view space; false.
    virtual bool useIdentityView() const { return false; }
    /// Squared distance from the camera, for sorting.
    virtual Real getSquaredViewDepth(const Camera* camera) const = 0;
    /// Lights that affect it; the engine draws unlit.
    virtual const LightList& getLights() const = 0;
    /// False: the engine casts no shadows.
    virtual bool getCastsShadows() const { return false; }
};

} // namespace Orv
