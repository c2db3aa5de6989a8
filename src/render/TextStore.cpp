// What every text store shares: the unit's style and measure, the one quad of a unit drawn whole,
// the pass's preparation in draw order, and the store each cell mode makes.
#include "render/TextStore.h"

#include "render/FixedCellStore.h"
#include "render/GlyphAtlasStore.h"
#include "render/LabelTreeAccess.h"
#include "render/ObjectRenderState.h"
#include "render/PackedPageStore.h"
#include "render/TextDrawPool.h"

#include "Orv/Exception.h"

#include <string>

namespace Orv {

// Each case returns, so control passes the switch only for a value that matches no case, such as
// an integer cast to LabelCellMode. An enumerator added without a case here would compile and then
// throw at run time.
std::unique_ptr<TextStore> makeTextStore(LabelCellMode mode, TextStoreContext& context) {
    switch (mode) {
    case LCM_FIXED:
        return std::make_unique<FixedCellStore>(context);
    case LCM_PACKED:
        return std::make_unique<PackedPageStore>(context);
    case LCM_GLYPHS:
        return std::make_unique<GlyphAtlasStore>(context);
    }
    ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
               "Label cell mode " + std::to_string(int(mode)) + " is not a LabelCellMode",
               "LabelManager::setCellMode");
}

// `waiting` runs parallel to `drawOrder` and must already have an entry for each of its objects,
// since it is indexed and not grown. Only the entries of objects that stop are written, so the
// caller clears old ones first.
void TextStore::prepare(const std::vector<LabelObject*>& drawOrder,
                        std::vector<const LabelUnit*>& waiting) {
    for (std::size_t i = 0; i < drawOrder.size(); ++i) {
        for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[i])) {
            LabelUnit* unit = unitEntry.second;
            // The order of the test matters: a hidden or non-text unit never reaches acquire, so
            // it takes no place and does not stop its object.
            if (LabelTreeAccess::isVisibleText(*unit) && !acquire(*unit)) {
                waiting[i] = unit;
                // This leaves only the unit loop; the objects after this one still get their try
                // at the room that is left.
                break;
            }
        }
    }
}

uint32 TextStore::quads(const LabelUnit& unit, TextQuad* out, uint32 room) const {
    // Without room `out` is not touched, but the count is still returned, so a caller can ask for
    // it first.
    if (room == 0)
        return 1;
    const UnitRenderState& drawn = renderState(unit);
    // The quad spans the whole unit, while its texture rectangle is the one placeText stored.
    // `colour` is not written and stays as the caller's TextQuad holds it, white by default.
    out->left = 0;
    out->top = 0;
    out->right = static_cast<float>(unit.getWidth());
    out->bottom = static_cast<float>(unit.getHeight());
    out->texLeft = drawn.texLeft;
    out->texTop = drawn.texTop;
    out->texRight = drawn.texRight;
    out->texBottom = drawn.texBottom;
    out->page = drawn.textPage;
    return 1;
}

TextStyle TextStore::styleOf(const LabelUnit& unit) const {
    TextStyle style;
    style.outlineColour = unit.getOutlineColour();
    style.outlineWidthPx = unit.getOutlineWidth();
    style.background = unit.hasBackground();
    style.backgroundColour = unit.getBackgroundColour();
    style.paddingPx = unit.getBackgroundPadding();
    style.cornerRadiusPx = unit.getBackgroundCornerRadius();
    style.fillAlpha = LabelTreeAccess::fillAlpha(unit);
    style.outlineAlpha = LabelTreeAccess::outlineAlpha(unit);
    style.backgroundAlpha = LabelTreeAccess::backgroundAlpha(unit);
    // A styled unit's lengths are label pixels, drawn at the pixel ratio like its em size; the
    // plain look keeps its 1-texel rim.
    if (!style.isPlain()) {
        // At a textScale of 1.5 an outline 2 label pixels wide becomes 3 texels; colours and
        // alphas are not lengths and stay unscaled.
        style.outlineWidthPx *= mContext.textScale;
        style.paddingPx *= mContext.textScale;
        style.cornerRadiusPx *= mContext.textScale;
    }
    return style;
}

// This replaces the shared rasteriser's last layout, so it must not come between another unit's
// measure and its drawLaidOut. Its arguments must stay in step with those of shape and drawJobOf,
// or sizes and pictures would disagree.
TextCellSize TextStore::measure(const LabelUnit& unit) const {
    return mContext.rasteriser->measure(LabelTreeAccess::words(unit),
                                        LabelTreeAccess::fontName(unit),
                                        unit.getFontSize() * mContext.textScale, frame(unit),
                                        styleOf(unit), LabelTreeAccess::textLayout(unit));
}

TextDrawJob TextStore::drawJobOf(const LabelUnit& unit) const {
    TextDrawJob job{};
    job.words = LabelTreeAccess::words(unit);
    job.fontName = LabelTreeAccess::fontName(unit);
    // The same product as in measure: a font size of 16 at a textScale of 1.5 gives an em of 24
    // texels.
    job.emSizePx = unit.getFontSize() * mContext.textScale;
    job.colour = LabelTreeAccess::colour(unit);
    job.frame = frame(unit);
    job.style = styleOf(unit);
    job.layout = LabelTreeAccess::textLayout(unit);
    return job;
}

TextCellSize TextStore::shape(const LabelUnit& unit) const {
    return mContext.rasteriser->shape(LabelTreeAccess::words(unit), LabelTreeAccess::fontName(unit),
                                      unit.getFontSize() * mContext.textScale, frame(unit),
                                      styleOf(unit), LabelTreeAccess::textLayout(unit));
}

// Only the size changes: page and texture rectangle keep their former values, so sizeKnown does
// not mean that the unit holds a place. The unit needs a parent object, which is dereferenced
// here.
void TextStore::measureInto(LabelUnit& unit) const {
    const TextCellSize size = measure(unit);
    UnitRenderState& measured = renderState(unit);
    measured.width = size.width;
    measured.height = size.height;
    measured.sizeKnown = true;
    markExtentStale(*unit.getParentObject());
}

void TextStore::placeText(LabelUnit& unit, uint32 page, uint32 x, uint32 y, uint32 w,
                          uint32 h) const {
    // The rectangle leaves out the outermost texel ring of the drawn box; every page is as wide
    // as the render buffer.
    const float s = 1.0f / static_cast<float>(mContext.buffer->getWidth());
    UnitRenderState& drawn = renderState(unit);
    // With a buffer 1024 texels wide, a 100 x 30 picture at (200, 60) gets 201/1024 to 299/1024
    // across and 61/1024 to 89/1024 down. Both axes use the scale taken from the width, which
    // holds for square pages.
    drawn.texLeft = static_cast<float>(x + 1) * s;
    drawn.texTop = static_cast<float>(y + 1) * s;
    drawn.texRight = static_cast<float>(x + w - 1) * s;
    drawn.texBottom = static_cast<float>(y + h - 1) * s;
    // The full size is kept, ring included, so it agrees with what measureInto stores for the same
    // picture.
    drawn.width = w;
    drawn.height = h;
    drawn.textPage = page;
    drawn.sizeKnown = true;
    markExtentStale(*unit.getParentObject());
}

} // namespace Orv
