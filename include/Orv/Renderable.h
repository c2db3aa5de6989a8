#pragma once
#include "Orv/Matrix4.h"

namespace Orv {

/// Something the render system can draw: vertices, a material and a world transform.
class ORV_EXPORT Renderable {
public:
    virtual ~Renderable();
    virtual const MaterialPtr& getMaterial() const = 0;
    /// Technique 0 of the material, or null without a material.
    virtual Technique* getTechnique() const;
    virtual void getRenderOperation(RenderOperation& op) = 0;
    /// Writes getNumWorldTransforms() matrices.
    virtual void getWorldTransforms(Matrix4* xform) const = 0;
    virtual const Quaternion& getWorldOrientation() const = 0;
    virtual const Vector3& getWorldPosition() const = 0;
    virtual unsigned short getNumWorldTransforms() const { return 1; }
    virtual bool useIdentityProjection() const { return false; }
    virtual bool useIdentityView() const { return false; }
    virtual Real getSquaredViewDepth(const Camera* camera) const = 0;
    virtual const LightList& getLights() const = 0;
    virtual bool getCastsShadows() const { return false; }
};

} // namespace Orv
