// LabelSet: a movable object holding label objects by name, their bounds and billboard settings;
// the renderer is its manual-render hook and reads it each pass.
#include "OrvLabel/OrvLabelSet.h"

#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelObject.h"

#include "Orv/Camera.h"
#include "Orv/Math.h"
#include "Orv/Node.h"

#include <algorithm>

#include "tree/ChildRegistry.h"
#include "tree/DistanceRuleCheck.h"
#include "tree/LabelBlocks.h"
#include "tree/LabelTreeListener.h"

namespace Orv {

// Holds label objects by name and works out their bounds, clip limits and visibility for a camera.
// Creating or moving an object only marks the bounds as pending; settleBounds walks the objects
// when someone reads the box or the radius. Removing an object does not shrink the bounds, so the
// position of one that goes while they are pending is kept in mLeftExtent until the next
// updateBounds. A flat list in name order, rebuilt after a creation or removal, serves the walks
// over all objects.
String LabelSet::msMovableType = "LabelSet";

namespace {

// How far ahead of its walk settleBounds fetches objects: too few and they have not arrived when
// needed, too many and they may be pushed out of the cache again.
constexpr std::size_t kPrefetchAhead = 16; // objects

} // namespace

LabelSet::LabelSet(const String& name) : mName(name), mComDir(Vector3::UNIT_Z) {}

LabelSet::~LabelSet() {
    // With the flag off, removeAllLabelObject also skips its walk over the positions.
    mBoundsPending = false; // nobody reads them again
    removeAllLabelObject();
}

LabelObject* LabelSet::createLabelObject(const String& name) {
    // One search of the registry: the new entry goes in where the look-up ended.
    auto it = mLabelObjects.lower_bound(name);
    if (it != mLabelObjects.end() && it->first == name)
        return it->second;
    LabelObject* object = LabelBlocks::makeObject(name, this);
    try {
        // The object is in no registry until this succeeds, so a failed insertion has to destroy
        // it here.
        mLabelObjects.emplace_hint(it, name, object);
    } catch (...) {
        LabelBlocks::destroyObject(object);
        throw;
    }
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
    // Destroyed through destroyRemoved rather than directly, so that the bounds and the flat list
    // learn of the removal.
    ChildRegistry::remove(mLabelObjects, object, [this](LabelObject* o) { destroyRemoved(o); });
}

void LabelSet::removeLabelObject(const String& name) {
    ChildRegistry::remove(mLabelObjects, name, [this](LabelObject* o) { destroyRemoved(o); });
}

void LabelSet::destroyRemoved(LabelObject* object) {
    // Reads the object's position, so it has to come before the destruction.
    keepInPendingBounds(object);
    mObjectOrderStale = true;
    LabelBlocks::destroyObject(object);
}

void LabelSet::removeAllLabelObject() {
    mObjectOrderStale = true;
    if (mBoundsPending)
        for (const auto& entry : mLabelObjects)
            keepInPendingBounds(entry.second);
    // The listener gets the whole map in one call while the objects still exist. This needs
    // mManager to be set.
    mManager->notifyObjectsDel(mLabelObjects);
    ChildRegistry::removeAll(mLabelObjects, LabelBlocks::destroyObject);
}

// Call it again after a creation or removal instead of keeping the reference: until the next call
// the list still holds pointers to destroyed objects.
const std::vector<LabelObject*>& LabelSet::objectsInNameOrder() const {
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
    // Every creation and move lands here: the walk over all objects waits for a read.
    mBoundsPending = true;
    // A new start: objects removed before this creation or move no longer count, so this is where
    // the bounds can shrink.
    mLeftExtent = PositionExtent();
    if (Node* node = getParentNode())
        node->needUpdate();
}

void LabelSet::PositionExtent::add(const Vector3& position) {
    // A single infinite or NaN coordinate would spoil the box and radius for all the other
    // objects.
    if (!position.isFinite())
        return;
    low.makeFloor(position);
    high.makeCeil(position);
    const Real squared = position.squaredLength();
    // largestSquared below 0 means that nothing was added yet, so the first position replaces it,
    // even one at the origin with a square of 0.
    if (squared >= largestSquared)
        largestSquared = squared;
}

void LabelSet::settleBounds() const {
    if (!mBoundsPending)
        return;
    mBoundsPending = false;
    // Starts from the objects removed since the last updateBounds, so the result is the same as if
    // the bounds had been worked out at once. With objects at x 0 and 10, removing the second
    // before the first read still gives a box from -1 to 11.
    PositionExtent extent = mLeftExtent;
    // The flat list, which the next pass walks too, with each object fetched a few steps ahead.
    const std::vector<LabelObject*>& objects = objectsInNameOrder();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i + kPrefetchAhead < objects.size())
            __builtin_prefetch(&objects[i + kPrefetchAhead]->mPosition);
        extent.add(objects[i]->mPosition);
    }
    mBoundingBox.setNull();
    // No finite position at all: the box stays null and the radius is 0.
    if (extent.largestSquared < 0) {
        mBoundingRadius = 0;
        return;
    }
    // One unit of margin keeps the box of a single object from having no volume. Objects at
    // (0,0,0) and (3,4,0) give a box from (-1,-1,-1) to (4,5,1) and a radius of 5; the radius is
    // measured from the set's origin and gets no margin.
    mBoundingBox.setExtents(extent.low - Vector3(1, 1, 1), extent.high + Vector3(1, 1, 1));
    mBoundingRadius = Math::Sqrt(extent.largestSquared);
}

void LabelSet::keepInPendingBounds(const LabelObject* object) {
    // Once the bounds are settled they already include this object, and a removal leaves them as
    // they are.
    if (mBoundsPending)
        mLeftExtent.add(object->mPosition);
}

void LabelSet::release() {
    LabelManager::getSingletonPtr()->removeLabelSet(this);
}

void LabelSet::setFarClipDist(float dist) {
    // Written to the objects present now. The set stores no limit, so objects made later are not
    // affected.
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

void LabelSet::displayRulesChanged() {
    if (mManager && mManager->mTreeListener)
        mManager->mTreeListener->setRulesChanged(*this);
}

void LabelSet::clearScaleByDistance() {
    mScaleByDistance.enabled = false;
    displayRulesChanged();
}

void LabelSet::clearOpacityByDistance() {
    mOpacityByDistance.enabled = false;
    displayRulesChanged();
}

void LabelSet::setTextAnchors(const std::vector<LabelAnchor>& anchors) {
    mTextAnchors = anchors;
    displayRulesChanged();
    // Each object is marked, since those without anchors of their own take the set's.
    for (auto& entry : mLabelObjects)
        entry.second->unitsChanged();
}

void LabelSet::setScaleByDistance(float nearDistance, float nearScale, float farDistance,
                                  float farScale) {
    // If the check throws, nothing is assigned and the former rule stays.
    mScaleByDistance = checkedDistanceRule(nearDistance, nearScale, farDistance, farScale,
                                           Math::POS_INFINITY, "LabelSet::setScaleByDistance");
    displayRulesChanged();
}

void LabelSet::setOpacityByDistance(float nearDistance, float nearOpacity, float farDistance,
                                    float farOpacity) {
    mOpacityByDistance = checkedDistanceRule(nearDistance, nearOpacity, farDistance, farOpacity,
                                             1.0f, "LabelSet::setOpacityByDistance");
    displayRulesChanged();
}

void LabelSet::setClipFadeBand(float worldUnits) {
    mClipFadeBand = checkedLength(worldUnits, "Clip fade band", "LabelSet::setClipFadeBand");
    displayRulesChanged();
}

const String& LabelSet::getName() const {
    return mName;
}

const String& LabelSet::getMovableType() const {
    return msMovableType;
}

void LabelSet::_notifyCurrentCamera(Camera*) {}

const AxisAlignedBox& LabelSet::getBoundingBox() const {
    settleBounds();
    return mBoundingBox;
}

Real LabelSet::getBoundingRadius() const {
    settleBounds();
    return mBoundingRadius;
}

// Queues nothing: the renderer draws the objects itself.
void LabelSet::_updateRenderQueue(RenderQueue*) {}

// Fills in worldPosition and distance on the way, so both are valid whenever it returns true; a
// hidden object, or a set without a node, returns before either is written.
bool LabelSet::camVisible(Camera* camera, LabelObject* object, float& distance,
                          Vector3& worldPosition) {
    if (!object->mVisible || !object->mPosition.isFinite())
        return false;
    const Node* node = getParentNode();
    if (!node)
        return false;
    worldPosition = node->_getFullTransform() * object->mPosition;
    // Told before the distance and frustum tests, so the listener also learns the positions of
    // objects that then fail them.
    if (mManager && mManager->mTreeListener)
        mManager->mTreeListener->objectPositioned(*object, worldPosition);
    distance = (worldPosition - camera->getDerivedPosition()).length();
    // As the selection tests it: a limit or a distance that is not a number fails.
    if (!(distance >= object->mNearClipDist && distance <= object->mFarClipDist))
        return false;
    Sphere sphere;
    // The test covers one world unit around the point, not the size at which the label is drawn.
    sphere.setRadius(1.0f);
    sphere.setCenter(worldPosition);
    return camera->isVisible(sphere, nullptr);
}

} // namespace Orv
