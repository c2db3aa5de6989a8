#include "render/LabelRenderer.h"

#include "Orv/Camera.h"
#include "Orv/HardwareBuffer.h"
#include "Orv/Material.h"
#include "Orv/SceneManager.h"
#include "Orv/Viewport.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace Orv {

namespace {

const Vector3 STAND_OUT_SCALE(1.2f, 1.2f, 1.2f);

} // namespace

void LabelRenderer::getOriginFactors(LabelUnit::LabelUnitOrigin origin, float& left, float& right,
                                     float& top, float& bottom) {
    struct Factors {
        float left, right, top, bottom;
    };
    static const Factors table[] = {
        {0.0f, 1.0f, 0.0f, -1.0f},  // LUO_TOP_LEFT
        {-0.5f, 0.5f, 0.0f, -1.0f}, // LUO_TOP_CENTER
        {-1.0f, 0.0f, 0.0f, -1.0f}, // LUO_TOP_RIGHT
        {0.0f, 1.0f, 0.5f, -0.5f},  // LUO_MIDDLE_LEFT
        {-0.5f, 0.5f, 0.5f, -0.5f}, // LUO_CENTER
        {-1.0f, 0.0f, 0.5f, -0.5f}, // LUO_MIDDLE_RIGHT
        {0.0f, 1.0f, 1.0f, 0.0f},   // LUO_BOTTOM_LEFT
        {-0.5f, 0.5f, 1.0f, 0.0f},  // LUO_BOTTOM_CENTER
        {-1.0f, 0.0f, 1.0f, 0.0f},  // LUO_BOTTOM_RIGHT
    };
    const auto index = static_cast<unsigned int>(origin);
    if (index >= std::size(table))
        return;
    left = table[index].left;
    right = table[index].right;
    top = table[index].top;
    bottom = table[index].bottom;
}

void LabelRenderer::prepareCells() {
    mWaitingUnit.assign(mDrawOrder.size(), nullptr);
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i) {
        for (auto& unitEntry : mDrawOrder[i]->mLabelUnits) {
            LabelUnit* unit = unitEntry.second;
            if (unit->mVisible && unit->mUnitType == 0 && !genTextCell(unit)) {
                mWaitingUnit[i] = unit;
                break;
            }
        }
    }
}

void LabelRenderer::buildQuad(const LabelObject& object, LabelUnit& unit, UnitQuad& quad) {
    const LabelSet* set = object.mParentSet;
    getOriginFactors(unit.mOriginType, mOriginLeft, mOriginRight, mOriginTop, mOriginBottom);
    const float width = static_cast<float>(unit.mWidth);
    const float height = static_cast<float>(unit.mHeight);
    mLeftEdge = set->mRightAxis * (width * mOriginLeft);
    mRightEdge = set->mRightAxis * (width * mOriginRight);
    mTopEdge = set->mUpAxis * (height * mOriginTop);
    mBottomEdge = set->mUpAxis * (height * mOriginBottom);
    Vector3* corners = quad.corners;
    corners[0] = mLeftEdge + mBottomEdge;
    corners[1] = mRightEdge + mBottomEdge;
    corners[2] = mLeftEdge + mTopEdge;
    corners[3] = mRightEdge + mTopEdge;

    unit.mQuadMin = Vector3::ZERO;
    unit.mQuadMax = Vector3::ZERO;
    for (int k = 0; k < 4; ++k) {
        Vector3& corner = corners[k];
        corner = corner * unit.mScale;
        if (object.mStandOut)
            corner = corner * STAND_OUT_SCALE;
        if (unit.mEnableOffset)
            corner = corner + (set->mRightAxis * unit.mOffset.x + set->mUpAxis * unit.mOffset.y);
        if (unit.mFixedScreenSize)
            corner = corner * object.mViewDepth;
        unit.mQuadMin.makeFloor(corner);
        unit.mQuadMax.makeCeil(corner);
    }
}

bool LabelRenderer::projectQuad(const LabelObject& object, const UnitQuad& quad,
                                ScreenRect& rect) const {
    const Viewport* viewport = mCamera ? mCamera->getViewport() : nullptr;
    if (!viewport)
        return false;
    const auto width = static_cast<float>(viewport->getActualWidth());
    const auto height = static_cast<float>(viewport->getActualHeight());
    rect.left = rect.top = std::numeric_limits<float>::infinity();
    rect.right = rect.bottom = -std::numeric_limits<float>::infinity();
    for (const Vector3& corner : quad.corners) {
        Real u, v;
        if (!mCamera->projectToViewport(object.mDerivedPosition + corner, u, v))
            return false;
        rect.left = std::min(rect.left, u * width);
        rect.right = std::max(rect.right, u * width);
        rect.top = std::min(rect.top, v * height);
        rect.bottom = std::max(rect.bottom, v * height);
    }
    return true;
}

bool LabelRenderer::drawLabels(SceneManager* sceneManager) {
    if (mRenderList.empty())
        return true;
    mDrawOrder.assign(std::make_reverse_iterator(mRenderList.begin() + mRenderCount),
                      std::make_reverse_iterator(mRenderList.begin()));
    prepareCells();

    UnitQuad quad;
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i) {
        const LabelObject* object = mDrawOrder[i];
        for (auto& unitEntry : object->mLabelUnits) {
            LabelUnit* unit = unitEntry.second;
            if (!unit->mVisible)
                continue;
            mRenderable.mWorldPosition = object->mDerivedPosition;
            mRenderable.mCurrentUnit = unit;
            if (unit == mWaitingUnit[i])
                break;
            buildQuad(*object, *unit, quad);

            auto* positions =
                static_cast<float*>(mRenderable.mPositionBuffer->lock(HardwareBuffer::HBL_DISCARD));
            for (int k = 0; k < 4; ++k) {
                positions[3 * k] = quad.corners[k].x;
                positions[3 * k + 1] = quad.corners[k].y;
                positions[3 * k + 2] = quad.corners[k].z;
            }
            mRenderable.mPositionBuffer->unlock();

            auto* texCoords =
                static_cast<float*>(mRenderable.mTexCoordBuffer->lock(HardwareBuffer::HBL_DISCARD));
            const float uvs[8] = {unit->mTexLeft,   unit->mTexBottom, unit->mTexRight,
                                  unit->mTexBottom, unit->mTexLeft,   unit->mTexTop,
                                  unit->mTexRight,  unit->mTexTop};
            std::copy(std::begin(uvs), std::end(uvs), texCoords);
            mRenderable.mTexCoordBuffer->unlock();

            // A picture unit without a material, like a unit of an unknown kind, keeps its
            // quad box for picking but draws nothing.
            Material* material = nullptr;
            if (unit->mUnitType == 0)
                material = mBufferMaterial.get();
            else if (unit->mUnitType == 1)
                material = unit->mMaterial.get();
            if (!material)
                continue;
            sceneManager->_injectRenderWithPass(material->getTechnique(0)->getPass(0),
                                                &mRenderable);
        }
    }
    return true;
}

} // namespace Orv
