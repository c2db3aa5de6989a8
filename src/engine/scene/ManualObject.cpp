// ManualObject: geometry built vertex by vertex in sections, each with a material, drawn with the
// scene.
#include "Orv/ManualObject.h"

#include "Orv/Camera.h"
#include "Orv/Exception.h"
#include "Orv/HardwareBufferManager.h"
#include "Orv/MaterialManager.h"
#include "Orv/Node.h"
#include "Orv/RenderQueue.h"
#include "Orv/VertexData.h"

#include <algorithm>
#include <cstring>

namespace Orv {

namespace {

// Collects vertices on the CPU between begin() and end(), then turns them into a Section with its
// own hardware buffers, which the render queue draws. position() opens a vertex, and colour() and
// textureCoord() then amend that latest vertex, so they must follow it. end() uploads the three
// parallel arrays and widens the object's box and radius, which cover all sections until clear()
// empties them. A section holds no transform of its own: it asks the parent object's node whenever
// it is drawn.
const String kMovableType = "ManualObject";
const String kDefaultMaterial = "BaseWhite";

// Buffer sources of a section's vertex data.
enum : unsigned short { POSITION_SOURCE = 0, COLOUR_SOURCE = 1, TEXCOORD_SOURCE = 2 };

// fillBuffer copies whole vectors with memcpy, so padding or a wider component type would shift
// every vertex after the first.
static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Vector2) == 2 * sizeof(float),
              "vertex attributes are copied straight from the value types");

// Gives one attribute a buffer of its own: offset 0 in its source and a stride of sizeof(T). The
// values must not be empty, which end() ensures by dropping sections without vertices.
template <typename T>
void fillBuffer(VertexData& data, unsigned short source, VertexElementType type,
                VertexElementSemantic semantic, const std::vector<T>& values) {
    data.vertexDeclaration->addElement(source, 0, type, semantic);
    auto buffer = HardwareBufferManager::getSingleton().createVertexBuffer(
        sizeof(T), values.size(), HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    std::memcpy(buffer->lock(HardwareBuffer::HBL_DISCARD), values.data(),
                values.size() * sizeof(T));
    buffer->unlock();
    data.vertexBufferBinding->setBinding(source, buffer);
}

} // namespace

/// One begin/end section: its vertices in hardware buffers, drawn with one material.
class ManualObject::Section : public Renderable {
public:
    Section(const ManualObject* parent, MaterialPtr material, RenderOperation::OperationType type)
        : mParent(parent), mMaterial(std::move(material)), mType(type) {}

    const MaterialPtr& getMaterial() const override { return mMaterial; }
    void getRenderOperation(RenderOperation& op) override {
        // The operation borrows the section's vertex data, so it must not outlive the section,
        // which clear() destroys.
        op.vertexData = &mVertexData;
        op.operationType = mType;
        op.useIndexes = false;
    }
    void getWorldTransforms(Matrix4* xform) const override {
        *xform = mParent->_getParentNodeFullTransform();
    }
    const Quaternion& getWorldOrientation() const override {
        Node* node = mParent->getParentNode();
        // Without a node the section is drawn untransformed, in line with the identity matrix from
        // _getParentNodeFullTransform().
        return node ? node->_getDerivedOrientation() : Quaternion::IDENTITY;
    }
    const Vector3& getWorldPosition() const override {
        Node* node = mParent->getParentNode();
        return node ? node->_getDerivedPosition() : Vector3::ZERO;
    }
    // Measured from the node's origin, not from the vertices, so all sections of one object have
    // equal depth. The square orders distances just as the distance itself would, without a root.
    Real getSquaredViewDepth(const Camera* camera) const override {
        return (getWorldPosition() - camera->getDerivedPosition()).squaredLength();
    }
    const LightList& getLights() const override {
        // Static because the list is returned by reference and must outlive the call.
        static const LightList none;
        return none;
    }

    VertexData& vertexData() { return mVertexData; }

private:
    const ManualObject* mParent; ///< not owned, owns the section
    MaterialPtr mMaterial;
    RenderOperation::OperationType mType;
    VertexData mVertexData;
};

/// The section between begin() and end().
struct ManualObject::Building {
    String materialName;
    RenderOperation::OperationType type;
    std::vector<Vector3> positions;
    std::vector<uint32> colours; ///< bytes R, G, B, A
    std::vector<Vector2> texCoords;
};

ManualObject::ManualObject(const String& name, SceneManager* creator)
    : MovableObject(name), mCreator(creator) {}

// Defaulted here, where Building is complete, as the unique_ptr that holds it needs in order to
// delete it.
ManualObject::~ManualObject() = default;

void ManualObject::begin(const String& materialName, RenderOperation::OperationType type) {
    if (mBuilding)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "Manual object '" + mName + "' is already building a section",
                   "ManualObject::begin");
    // The material is kept by name only and looked up in end(), so it may be created after
    // begin().
    mBuilding = std::make_unique<Building>();
    mBuilding->materialName = materialName.empty() ? kDefaultMaterial : materialName;
    mBuilding->type = type;
}

void ManualObject::position(const Vector3& p) {
    if (!mBuilding)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "Manual object '" + mName + "' takes vertices only between begin and end",
                   "ManualObject::position");
    Building& b = *mBuilding;
    // A new vertex starts with the previous one's colour and texture coordinates, or white and (0,
    // 0) if it is the first. Position, red, position, position gives three red vertices; a later
    // colour() changes only the last.
    b.colours.push_back(b.colours.empty() ? ColourValue::White.getAsBytesRGBA() : b.colours.back());
    b.texCoords.push_back(b.texCoords.empty() ? Vector2::ZERO : b.texCoords.back());
    b.positions.push_back(p);
}

void ManualObject::colour(const ColourValue& c) {
    if (!mBuilding || mBuilding->positions.empty())
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "Manual object '" + mName + "' has no vertex to colour", "ManualObject::colour");
    mBuilding->colours.back() = c.getAsBytesRGBA();
}

void ManualObject::textureCoord(Real u, Real v) {
    if (!mBuilding || mBuilding->positions.empty())
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "Manual object '" + mName + "' has no vertex for texture coordinates",
                   "ManualObject::textureCoord");
    mBuilding->texCoords.back() = Vector2(u, v);
}

void ManualObject::end() {
    if (!mBuilding)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "Manual object '" + mName + "' has no section to end", "ManualObject::end");
    // Moving the section out first closes it whatever follows: after an unknown material or a
    // failed buffer the object can begin() again, and its finished sections are untouched.
    std::unique_ptr<Building> b = std::move(mBuilding);
    MaterialPtr material = MaterialManager::getSingleton().getByName(b->materialName);
    if (!material)
        ORV_EXCEPT(Exception::ERR_ITEM_NOT_FOUND,
                   "Manual object '" + mName + "' names the unknown material '" + b->materialName +
                       "'",
                   "ManualObject::end");
    // A section without vertices draws nothing and is dropped.
    if (b->positions.empty())
        return;

    auto section = std::make_unique<Section>(this, std::move(material), b->type);
    VertexData& data = section->vertexData();
    fillBuffer(data, POSITION_SOURCE, VET_FLOAT3, VES_POSITION, b->positions);
    fillBuffer(data, COLOUR_SOURCE, VET_COLOUR, VES_DIFFUSE, b->colours);
    fillBuffer(data, TEXCOORD_SOURCE, VET_FLOAT2, VES_TEXTURE_COORDINATES, b->texCoords);
    data.vertexStart = 0;
    data.vertexCount = b->positions.size();
    // Added only when all three buffers are filled, so a throw before this leaves neither a
    // half-built section nor widened bounds.
    mSections.push_back(std::move(section));

    for (const Vector3& p : b->positions) {
        mBox.merge(p);
        // The radius is measured from the object's own origin, not the box's centre: a vertex at
        // (3, 4, 0) makes it at least 5. It only grows here, so earlier sections stay covered.
        mRadius = std::max(mRadius, p.length());
    }
    if (mParentNode)
        mParentNode->needUpdate();
}

void ManualObject::clear() {
    mSections.clear();
    // A section still open is abandoned too, and begin() may follow directly.
    mBuilding.reset();
    mBox.setNull();
    mRadius = 0;
    if (mParentNode)
        mParentNode->needUpdate();
}

const String& ManualObject::getMovableType() const {
    return kMovableType;
}

void ManualObject::_updateRenderQueue(RenderQueue* queue) {
    // The queue gets pointers to sections this object still owns, so they must not be used after
    // clear() or the object's destruction.
    for (auto& section : mSections)
        queue->addRenderable(section.get());
}

} // namespace Orv
