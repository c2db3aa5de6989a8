#include "OrvLabel/OrvLabelSet.h"

#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelObject.h"

#include "Orv/Camera.h"
#include "Orv/Math.h"
#include "Orv/Node.h"

#include "tree/ChildRegistry.h"

namespace Orv {

String LabelSet::msMovableType = "LabelSet";

LabelSet::LabelSet(const String& name) : mName(name), mComDir(Vector3::UNIT_Z) {}

LabelSet::~LabelSet() {
    removeAllLabelObject();
}

LabelObject* LabelSet::createLabelObject(const String& name) {
    auto it = mLabelObjects.find(name);
    if (it != mLabelObjects.end())
        return it->second;
    LabelObject* object = new LabelObject(name, this);
    mLabelObjects.emplace(name, object);
    mObjectOrderStale = true;
    updateBounds();
    return object;
}

LabelObject* LabelSet::createLabelObject() {
    return createLabelObject("Noname_" + std::to_string(mNonameIndex++));
}

LabelObject* LabelSet::getLabelObject(const String& name) {
    return ChildRegistry::find(mLabelObjects, name);
}

void LabelSet::removeLabelObject(LabelObject* object) {
    mObjectOrderStale = true;
    ChildRegistry::remove(mLabelObjects, object, [](LabelObject* child) { delete child; });
}

void LabelSet::removeLabelObject(const String& name) {
    mObjectOrderStale = true;
    ChildRegistry::remove(mLabelObjects, name, [](LabelObject* child) { delete child; });
}

void LabelSet::removeAllLabelObject() {
    mObjectOrderStale = true;
    ChildRegistry::removeAll(mLabelObjects, [](LabelObject* child) { delete child; });
}

const std::vector<LabelObject*>& LabelSet::objectsInNameOrder() {
    if (mObjectOrderStale) {
        mObjectOrder.clear();
        for (const auto& entry : mLabelObjects)
            mObjectOrder.push_back(entry.second);
        mObjectOrderStale = false;
    }
    return mObjectOrder;
}

LabelSet::LabelObjectIterator LabelSet::getLabelObjectIterator() {
    return LabelObjectIterator(mLabelObjects.begin(), mLabelObjects.end());
}

unsigned int LabelSet::numLabelObject() const {
    return static_cast<unsigned int>(mLabelObjects.size());
}

void LabelSet::updateBounds() {
    mBoundingBox.setNull();
    if (mLabelObjects.empty()) {
        mBoundingRadius = 0;
    } else {
        Real largestSquared = -1.0f;
        Vector3 low(Math::POS_INFINITY), high(Math::NEG_INFINITY);
        for (const auto& entry : mLabelObjects) {
            const Vector3& position = entry.second->mPosition;
            low.makeFloor(position);
            high.makeCeil(position);
            const Real squared = position.squaredLength();
            if (squared >= largestSquared)
                largestSquared = squared;
        }
        high += Vector3(1, 1, 1);
        low -= Vector3(1, 1, 1);
        mBoundingBox.setExtents(low, high);
        mBoundingRadius = Math::Sqrt(largestSquared);
    }
    if (Node* node = getParentNode())
        node->needUpdate();
}

void LabelSet::release() {
    LabelManager::getSingletonPtr()->removeLabelSet(this);
}

void LabelSet::setFarClipDist(float dist) {
    for (auto& entry : mLabelObjects)
        entry.second->mFarClipDist = dist;
}

void LabelSet::setNearClipDist(float dist) {
    for (auto& entry : mLabelObjects)
        entry.second->mNearClipDist = dist;
}

void LabelSet::setEnableComDir(bool enable) {
    mEnableComDir = enable;
}

void LabelSet::setComDir(const Vector3& dir) {
    mComDir = dir;
}

void LabelSet::setComDir(float x, float y, float z) {
    mComDir = Vector3(x, y, z);
}

const String& LabelSet::getName() const {
    return mName;
}

const String& LabelSet::getMovableType() const {
    return msMovableType;
}

void LabelSet::_notifyCurrentCamera(Camera*) {}

const AxisAlignedBox& LabelSet::getBoundingBox() const {
    return mBoundingBox;
}

Real LabelSet::getBoundingRadius() const {
    return mBoundingRadius;
}

void LabelSet::_updateRenderQueue(RenderQueue*) {}

bool LabelSet::camVisible(Camera* camera, LabelObject* object, float& distance,
                          Vector3& worldPosition) {
    if (!object->mVisible)
        return false;
    const Node* node = getParentNode();
    if (!node)
        return false;
    worldPosition = node->_getFullTransform() * object->mPosition;
    object->mDerivedPosition = worldPosition;
    distance = (worldPosition - camera->getDerivedPosition()).length();
    // As the selection tests it: a limit or a distance that is not a number fails.
    if (!(distance >= object->mNearClipDist && distance <= object->mFarClipDist))
        return false;
    Sphere sphere;
    sphere.setRadius(1.0f);
    sphere.setCenter(worldPosition);
    return camera->isVisible(sphere, nullptr);
}

} // namespace Orv
