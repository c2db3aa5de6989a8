#pragma once
#include "Orv/ColourValue.h"
#include "Orv/MovableObject.h"
#include "Orv/RenderOperation.h"
#include "Orv/Renderable.h"
#include "Orv/Vector2.h"

namespace Orv {

/// Plain geometry built vertex by vertex: sections of points, lines or triangles with a colour
/// and texture coordinates per vertex, each drawn with a material (the engine's "BaseWhite",
/// unlit and untextured, when none is named). Created by a scene manager.
class ORV_EXPORT ManualObject : public MovableObject {
public:
    /// Made by SceneManager::createManualObject, which owns it.
    ManualObject(const String& name, SceneManager* creator);
    ~ManualObject() override;

    /// Starts a section; a material name that names no material throws Exception at end().
    void begin(const String& materialName, RenderOperation::OperationType type);
    /// Starts a vertex; the colour and texture coordinates of the previous vertex carry over.
    void position(const Vector3& p);
    /// The same from components.
    void position(Real x, Real y, Real z) { position(Vector3(x, y, z)); }
    /// The current vertex's colour; opaque white when none was ever given.
    void colour(const ColourValue& c);
    /// The current vertex's texture coordinates; (0, 0) when none were ever given.
    void textureCoord(Real u, Real v);
    /// Ends the section and makes its buffers.
    void end();
    /// Destroys every section and its buffers.
    void clear();
    /// Sections ended so far.
    std::size_t getNumSections() const { return mSections.size(); }

    /// The scene manager that made the object and destroys it (destroyManualObject).
    SceneManager* getSceneManager() const { return mCreator; }

    /// "ManualObject".
    const String& getMovableType() const override;
    /// Around every vertex of every section, in the node's space.
    const AxisAlignedBox& getBoundingBox() const override { return mBox; }
    /// The farthest vertex's distance from the node's origin.
    Real getBoundingRadius() const override { return mRadius; }
    /// Adds one renderable per section.
    void _updateRenderQueue(RenderQueue* queue) override;

    class Section;

private:
    SceneManager* mCreator; ///< not owned
    std::vector<std::unique_ptr<Section>> mSections;
    AxisAlignedBox mBox;
    Real mRadius = 0;

    struct Building;
    std::unique_ptr<Building> mBuilding;
};

} // namespace Orv
