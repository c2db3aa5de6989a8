// The build stage's driver: the drawn objects, farthest first, get their text pictures, then each
// visible unit a quad that goes into the draw list at once or, with decluttering on, gathered
// and grouped first.
#include "render/LabelRenderer.h"

#include "Orv/Material.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/ObjectRenderState.h"
#include "render/TextPageArrays.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Orv {

bool LabelRenderer::drawLabels() {
    mRecord.drawList.clear();
    mRecord.drawnObjects = 0;
    const std::vector<LabelObject*>& listed = mRecord.renderList.objects();
    if (listed.empty())
        return true;
    takeDrawOrder(listed);
    // Every picture before the first draw, so that the buffer changes once a pass.
    mWaitingUnit.assign(mDrawOrder.size(), nullptr);
    mTextStore->prepare(mDrawOrder, mWaitingUnit);
    if (mTextStore->piecewise())
        reserveTextPieces();
    if (mPass.sizeMode == LSM_SCREEN_PIXELS)
        mPass.takeScreenView(mRecord.view);

    // With decluttering on the draws are gathered first, to go out grouped by material.
    const LabelView& view = mRecord.view;
    mBuilder.begin(mRecord.drawList, mPass.declutter && mGroupDraws,
                   view.hasViewport ? view.width : 0, view.hasViewport ? view.height : 0);
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i)
        mRecord.drawnObjects += drawObjectUnits(i) && !mDrawFadingOut[i];
    mBuilder.finish();
    return true;
}

bool LabelRenderer::drawObjectUnits(std::size_t drawIndex) {
    const LabelObject* object = mDrawOrder[drawIndex];
    UnitQuad quad;
    bool drew = false;
    for (auto& unitEntry : object->mLabelUnits) {
        LabelUnit* unit = unitEntry.second;
        if (!unit->mVisible)
            continue;
        if (unit == mWaitingUnit[drawIndex])
            break;
        if (!buildQuad(*object, *unit, quad))
            continue;
        if (unit->mUnitType == LabelUnit::UT_TEXT && mTextStore->piecewise()) {
            drew |= addTextPieces(*object, *unit, quad, mDrawFadingOut[drawIndex]);
            continue;
        }

        if (unit->mUnitType == LabelUnit::UT_PICTURE && mPictures.active() &&
            addLayeredPicture(*object, *unit, quad, mDrawFadingOut[drawIndex])) {
            drew = true;
            continue;
        }
        // A picture unit without a material, like a unit of an unknown kind, keeps its quad box
        // for picking but draws nothing.
        uint32 page;
        Material* material = unitMaterial(*unit, page);
        if (!material)
            continue;
        drew = true;
        addQuad(*object, *unit, quad, material, page, mDrawFadingOut[drawIndex]);
    }
    return drew;
}

Material* LabelRenderer::unitMaterial(const LabelUnit& unit, uint32& page) const {
    page = LabelDrawCommand::kNoPage;
    if (unit.mUnitType == LabelUnit::UT_TEXT) {
        // The unit's text is drawn whole, as one quad.
        TextQuad text;
        if (mTextStore->quads(unit, &text, 1) == 0)
            return nullptr;
        page = text.page;
        return mTextStore->pageMaterial(page);
    }
    if (unit.mUnitType == LabelUnit::UT_PICTURE)
        return unit.mMaterial.get();
    return nullptr;
}

bool LabelRenderer::addLayeredPicture(const LabelObject& object, const LabelUnit& unit,
                                      UnitQuad quad, bool fadingOut) {
    PictureLayers::Place place;
    if (!unit.mMaterial || !mPictures.place(unit, *unit.mMaterial, quad.texLeft, quad.texTop,
                                            quad.texRight, quad.texBottom, place))
        return false;
    quad.texLeft = place.left;
    quad.texTop = place.top;
    quad.texRight = place.right;
    quad.texBottom = place.bottom;
    Material* binding = mTextStore->pageArrays()->getBindingMaterial().get();
    addQuad(object, unit, quad, binding, LabelDrawCommand::kNoPage, fadingOut, nullptr, nullptr,
            place.layer);
    return true;
}

bool LabelRenderer::addTextPieces(const LabelObject& object, const LabelUnit& unit,
                                  const UnitQuad& quad, bool fadingOut) {
    uint32 count = mTextStore->quads(unit, mTextPieces.data(), uint32(mTextPieces.size()));
    if (count > mTextPieces.size()) {
        mTextPieces.resize(count);
        count = mTextStore->quads(unit, mTextPieces.data(), count);
    }
    const UnitRenderState& drawn = renderState(unit);
    const float width = static_cast<float>(drawn.width), height = static_cast<float>(drawn.height);
    if (count == 0 || width == 0 || height == 0)
        return false;
    // A piece's corners and pixels lie where its rectangle does in the unit's quad: along the
    // quad's edges from its top-left corner.
    const Vector3& topLeft = quad.corners[2];
    const Vector3 across = (quad.corners[3] - topLeft) / width;
    const Vector3 down = (quad.corners[0] - topLeft) / height;
    const ScreenRect& screen = quad.screen;
    const float pixelsAcross = (screen.right - screen.left) / width;
    const float pixelsDown = (screen.bottom - screen.top) / height;
    UnitQuad piece;
    for (uint32 i = 0; i < count; ++i) {
        const TextQuad& text = mTextPieces[i];
        const Vector3 left = across * text.left, right = across * text.right;
        const Vector3 top = topLeft + down * text.top, bottom = topLeft + down * text.bottom;
        piece.corners[0] = bottom + left;
        piece.corners[1] = bottom + right;
        piece.corners[2] = top + left;
        piece.corners[3] = top + right;
        piece.screen = {screen.left + pixelsAcross * text.left, screen.top + pixelsDown * text.top,
                        screen.left + pixelsAcross * text.right,
                        screen.top + pixelsDown * text.bottom};
        piece.texLeft = text.texLeft;
        piece.texTop = text.texTop;
        piece.texRight = text.texRight;
        piece.texBottom = text.texBottom;
        // The unit is picked over its whole quad, through the record of its last piece.
        const bool last = i + 1 == count;
        addQuad(object, unit, piece, mTextStore->pageMaterial(text.page), text.page,
                fadingOut || !last, text.colour, last ? &quad : nullptr);
    }
    return true;
}

void LabelRenderer::reserveTextPieces() {
    // A bound, not a count: units without a quad this pass are counted too, pictures as one.
    std::size_t quads = 0;
    for (const LabelObject* object : mDrawOrder)
        for (const auto& unitEntry : object->mLabelUnits) {
            const LabelUnit& unit = *unitEntry.second;
            if (unit.mVisible)
                quads +=
                    unit.mUnitType == LabelUnit::UT_TEXT ? mTextStore->quads(unit, nullptr, 0) : 1;
        }
    LabelDrawList& list = mRecord.drawList;
    list.vertices.reserve(quads * LabelDrawList::kQuadVertices);
    list.quads.reserve(quads);
}

void LabelRenderer::takeDrawOrder(const std::vector<LabelObject*>& listed) {
    // The placed (nearest first) and the ones fading out (nearest first, behind them in the
    // list), merged farthest first; at equal depths the fading one goes first.
    mDrawOrder.clear();
    mDrawFadingOut.clear();
    std::size_t placed = mRecord.renderList.drawnCount();
    std::size_t fading = placed + fadingCount();
    const std::size_t firstFading = placed;
    while (placed > 0 || fading > firstFading) {
        const bool takeFading =
            fading > firstFading && (placed == 0 || renderState(*listed[fading - 1]).viewDepth >=
                                                        renderState(*listed[placed - 1]).viewDepth);
        mDrawOrder.push_back(takeFading ? listed[--fading] : listed[--placed]);
        mDrawFadingOut.push_back(takeFading);
    }
}

void LabelRenderer::addQuad(const LabelObject& object, const LabelUnit& unit, const UnitQuad& quad,
                            Material* material, uint32 page, bool unpicked, const uint8* colour,
                            const UnitQuad* whole, uint32 pictureLayer) {
    const LabelSet& set = *object.mParentSet;
    const ObjectRenderState& state = renderState(object);
    LabelQuadDraw draw;
    draw.object = &object;
    draw.unit = &unit;
    draw.picked = !unpicked;
    draw.whole = whole;
    draw.material = material;
    draw.pass = materialPass(*material, set);
    draw.page = page;
    draw.depthCheck = set.mDepthCheck;
    draw.anchor = state.derivedPosition;
    draw.quad = quad;
    // Fades run with decluttering only: the placement keeps them.
    const float fade = mPass.declutter && mPlacement.fades().on() ? state.fade : 1.0f;
    const float opacity = unit.mOpacity * DistanceRules::opacityOf(object, state) * fade;
    if (colour) {
        draw.red = colour[0];
        draw.green = colour[1];
        draw.blue = colour[2];
        draw.alpha = static_cast<uint8>(std::lround(opacity * float(colour[3])));
    } else {
        draw.alpha = static_cast<uint8>(std::lround(opacity * 255.0f));
    }
    if (pictureLayer != kNoPictureLayer) {
        draw.layered = true;
        draw.layer = pictureLayer;
        draw.textureUnit = TextPageArrays::kPictureUnit;
    }
    if (page != LabelDrawCommand::kNoPage) {
        const TextPageDraw pageDraw = mTextStore->pageDraw(page);
        draw.layered = pageDraw.layered;
        draw.layer = pageDraw.layer;
        draw.coverage = pageDraw.coverage;
        draw.textureUnit =
            pageDraw.coverage ? TextPageArrays::kCoverageUnit : TextPageArrays::kColourUnit;
        if (pageDraw.coverage) {
            // The fill in the unit's colour over the rim in its outline's, each at its layer's
            // alpha and the unit's opacity, as the colour picture composes them.
            const unsigned long fill = unit.mColor, rim = unit.getOutlineColour();
            for (int c = 0; c < 3; ++c) {
                draw.fill[c] = uint8((fill >> (8 * c)) & 0xFF);
                draw.rim[c] = uint8((rim >> (8 * c)) & 0xFF);
            }
            draw.fill[3] = static_cast<uint8>(std::lround(opacity * float(unit.mColorAlpha)));
            draw.rim[3] = static_cast<uint8>(std::lround(opacity * float(unit.mOutlineAlpha)));
        }
    }
    // With one binding every layered quad goes through its material.
    draw.vertexUnits = draw.layered && mText.oneBinding;
    // Quads built on whole pixels are picked by their rectangle, to the pixel.
    draw.onPixels = mPass.sizeMode == LSM_SCREEN_PIXELS && !set.mEnableComDir;
    if (mGroupDraws && mPass.declutter)
        draw.onScreen = projectQuad(object, quad, draw.rect) && isFinite(draw.rect);
    mBuilder.add(draw);
    renderState(unit).drawnPass = mPass.count + 1;
}

} // namespace Orv
