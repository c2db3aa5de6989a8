// LabelSelection: the billboard axes of every drawn set, the visible objects in range nearest first
// into the render list, or in batches to the placement.
#include "render/LabelSelection.h"

#include "engine/core/Assert.h"

#include "Orv/SceneNode.h"
#include "Orv/Sphere.h"
#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/LabelPass.h"
#include "render/LabelPlacement.h"
#include "render/LabelViewRecord.h"
#include "render/ObjectRenderState.h"
#include "render/TextAnchors.h"

#include <algorithm>

namespace Orv {

namespace {

constexpr std::size_t kPrefetchAhead = 16; // objects
/// Objects selected between the placement's intakes: few enough to stay in the cache between.
constexpr std::size_t kIntakeBatch = 256;

} // namespace

bool LabelSelection::selectVisible(const LabelView& view) {
    // The last pass's list goes first: the walk below gives objects their new keys to it.
    mRecord.view = view;
    mSelected.clear();
    mRecord.renderList.clear();
    const Vector3& eye = view.eye;
    const Vector3 viewDirection = view.direction;
    const Real nearPlane = view.nearDistance;
    if (mPass.declutter) {
        mPlacement.beginPlacement();
    } else if (mKeepPartlyInView) {
        // partlyInView finds rectangles against the pass's view.
        if (mPass.sizeMode == LSM_SCREEN_PIXELS)
            mPass.takeScreenView(mRecord.view);
        else
            mPass.takeDistanceView(mRecord.view);
    }

    for (auto& setEntry : mManager.mLabelSets) {
        LabelSet* set = setEntry.second;
        SceneNode* node = set->isAttached() ? set->getParentSceneNode() : nullptr;
        // A set the host hid is skipped like one on a hidden node, also when another set's
        // draw runs the pass.
        if (!node || !node->getVisible() || !set->isVisible())
            continue;

        // Quad corners are world-space offsets, so both axes are world vectors.
        SetRenderState& axes = renderState(*set);
        if (set->mEnableComDir) {
            axes.upAxis = node->_getDerivedOrientation() * set->mComDir;
            axes.rightAxis = viewDirection.crossProduct(axes.upAxis);
            axes.rightAxis.normalise();
        } else {
            const Quaternion& turn = view.orientation;
            axes.rightAxis = turn * Vector3::UNIT_X;
            axes.upAxis = turn * Vector3::UNIT_Y;
        }

        const Matrix4& toWorld = node->_getFullTransform();
        Sphere sphere;
        sphere.setRadius(1.0f);
        const std::vector<LabelObject*>& objects = set->objectsInNameOrder();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // Objects lie apart in memory: fetch one a few steps ahead while this one is tested.
            if (i + kPrefetchAhead < objects.size()) {
                __builtin_prefetch(&objects[i + kPrefetchAhead]->mVisible);
                __builtin_prefetch(&objects[i + kPrefetchAhead]->mNearClipDist);
                // The state written below and, for the placement, its extent.
                const ObjectRenderState& ahead = renderState(*objects[i + kPrefetchAhead]);
                __builtin_prefetch(&ahead.derivedPosition, 1);
                __builtin_prefetch(&ahead.extent);
            }
            LabelObject* object = objects[i];
            // An object at infinity or NaN has no place on the screen.
            if (!object->mVisible || !object->mPosition.isFinite())
                continue;
            ObjectRenderState& state = renderState(*object);
            state.derivedPosition = toWorld * object->mPosition;
            sphere.setCenter(state.derivedPosition);
            const bool anchorSeen = view.sees(sphere);
            if (!anchorSeen && !mKeepPartlyInView)
                continue;
            // Nearer than the near plane the label is clipped from view: it is not drawn.
            if (!((state.derivedPosition - eye).dotProduct(viewDirection) >= nearPlane))
                continue;
            float distance = (state.derivedPosition - eye).length();
            // Written so that a distance that is not a number fails.
            if (!(distance >= object->mNearClipDist && distance <= object->mFarClipDist))
                continue;
            state.viewDepth = distance * mPass.depthScale;
            if (DistanceRules::any(state, axes))
                DistanceRules::apply(*object, *set, distance, state);
            if (!anchorSeen) {
                state.anchor = mPass.declutter ? TextAnchors::firstTried(state, mPass.count) : 0;
                if (!mPlacement.partlyInView(*object))
                    continue;
            }
            const auto order = static_cast<uint32>(mSelected.size());
            state.renderSlot = order;
            mSelected.push_back({state.viewDepth, order, object});
            if (mPass.declutter && order + 1 - mPlacement.takenCount() == kIntakeBatch)
                mPlacement.takeCandidates();
        }
    }

    if (mPass.declutter) {
        mPlacement.takeCandidates();
        mPlacement.placeVisible();
        return true;
    }

    // A lambda, so that the sorts inline the comparison.
    const auto nearerFirst = [](const SelectedObject& a, const SelectedObject& b) {
        return SelectedObject::nearerFirst(a, b);
    };
    const uint32 drawn = std::min(static_cast<uint32>(mSelected.size()), mPass.maxRenderNum);
    mRecord.renderList.setDrawnCount(drawn);
    // Only the drawn prefix needs its order; the rest of the list is never read in order.
    auto drawnEnd = mSelected.begin() + drawn;
    if (drawn < mSelected.size())
        std::nth_element(mSelected.begin(), drawnEnd, mSelected.end(), nearerFirst);
    std::sort(mSelected.begin(), drawnEnd, nearerFirst);

    mRecord.renderList.beginListing(mSelected.size());
    for (const SelectedObject& selected : mSelected)
        mRecord.renderList.append(selected.object, selected.order);
    return true;
}

} // namespace Orv
