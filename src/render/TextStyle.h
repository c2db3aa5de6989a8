// How a text picture is dressed (outline, background) as the rasteriser takes it; filled from a
// unit's settings by the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orv {

/// How a text picture is dressed around its glyphs. Colours have red in the low byte, then
/// green and blue; the top byte is ignored. Each layer has an alpha of its own, opaque at first
/// (a unit's opacity is applied when it is drawn). The default is the plain look: a black rim
/// of 1 pixel, no box.
struct TextStyle {
    /// 0 (clear) to 255 (opaque) for the fill, the outline and the box. The fill replaces the
    /// outline where the glyphs cover it; the box shows through both by their alpha.
    uint8_t fillAlpha = 255, outlineAlpha = 255, backgroundAlpha = 255;
    unsigned long outlineColour = 0;
    float outlineWidthPx = 1.0f; ///< label pixels the outline reaches beyond the glyphs; 0: none
    bool background = false;
    unsigned long backgroundColour = 0;
    float paddingPx = 0.0f;      ///< label pixels between the text's box and the box's edge
    float cornerRadiusPx = 0.0f; ///< of the box's corners, at most half its shorter side

    bool isPlain() const {
        return (outlineColour & 0xFFFFFF) == 0 && outlineWidthPx == 1.0f && !background &&
               fillAlpha == 255 && outlineAlpha == 255;
    }
    /// How far the picture reaches beyond the glyphs' ink on every side (label pixels).
    double inkMarginPx() const { return outlineWidthPx + (background ? paddingPx : 0.0f); }
};

/// Outlines wider than this are drawn at this width (texels): a unit's widest, 8 label pixels, at
/// the largest pixel ratio, 8.
constexpr float kMaxOutlineWidthPx = 64.0f;

/// Coverage (0 to 255) of the background box at pixel (x, y) of a w x h picture: the box fills
/// the picture, its corners rounded with radius `radius` (texels) about centres inset by one
/// pixel more.
uint32_t boxCoverage(unsigned x, unsigned y, unsigned width, unsigned height, double radius);

/// The picture of a styled text from the glyphs cairo drew: fill over outline over background.
/// The glyph layer is premultiplied ARGB32 as cairo draws it, already in the fill colour (colour
/// glyphs in their own colours); `readWidth` x `readHeight` of it are valid and the rest reads as
/// empty. Writes w x h straight-alpha B, G, R, A pixels into `dst`, rows `dstRowBytes` apart.
/// The background box covers the picture but its outermost pixel ring, which the quad leaves
/// out. Keeps its working rows between pictures; not for use from several threads.
class TextStyleComposer {
public:
    void compose(const TextStyle& style, const uint8_t* glyphs, size_t glyphRowBytes,
                 unsigned readWidth, unsigned readHeight, unsigned width, unsigned height,
                 uint8_t* dst, size_t dstRowBytes);
    /// The same picture as two bytes a pixel of coverage, the fill's and the outline's (whole
    /// under the fill), without the box and the layers' alphas: compose's picture is the fill in
    /// its colour over the outline in its own, each at its alpha, where the style has no box.
    void composeCoverage(const TextStyle& style, const uint8_t* glyphs, size_t glyphRowBytes,
                         unsigned readWidth, unsigned readHeight, unsigned width, unsigned height,
                         uint8_t* dst, size_t dstRowBytes);

private:
    /// The glyphs' coverage grown into the outline's rings in the planes; returns the outline
    /// plane and its number of rings (0: no outline, no plane).
    const uint8_t* growRings(const TextStyle& style, const uint8_t* glyphs, size_t glyphRowBytes,
                             unsigned readWidth, unsigned readHeight, unsigned width,
                             unsigned height, unsigned& rings);
    /// Grows the outline coverage `in` by one pixel into `out` over the whole plane; `fraction`
    /// (0 to 1) of the new ring counts.
    void growOutline(const uint8_t* __restrict in, uint8_t* __restrict out, float fraction);

    unsigned mRow = 0;    ///< bytes per row of the planes: whole blocks, one spare on each side
    unsigned mRows = 0;   ///< rows of the planes: the picture's and mBorder above and below
    unsigned mBorder = 0; ///< pixels around the picture in the planes
    std::vector<uint8_t> mCoverage; ///< the glyphs' coverage; zero beyond them
    std::vector<uint8_t> mGrown;    ///< the other plane of the rings' ping-pong
    std::vector<uint8_t> mRowMax;   ///< each pixel's maximum with its left and right neighbours
};

} // namespace Orv
