// Draws the picture of one glyph key (a glyph, its rim, a missing glyph's box, a line) into memory,
// for the atlas to place; one per thread that draws.
#pragma once
#include "render/GlyphKey.h"
#include "render/TextStyle.h"

#include <cstdint>
#include <vector>

namespace Orv {

/// The texels of one glyph picture and how it sits at its pen origin.
struct GlyphPicture {
    /// The picture's top-left corner from the pen origin (a whole texel) and the texels it covers
    /// on a unit's picture; 0 x 0 for a glyph without ink, which has no texels.
    int left = 0, top = 0;
    uint32_t width = 0, height = 0;
    /// The texels drawn: `width` x `height`, or fewer when scaled to fit a page.
    uint32_t drawnWidth = 0, drawnHeight = 0;
    bool colour = false; ///< B, G, R, A straight alpha (a colour page); else one byte of alpha
    std::vector<uint8_t> texels; ///< rows drawnWidth texels long, no gutter
};

/// Keeps a scratch surface and the rim composer between pictures; not for use from several
/// threads, but each thread may draw with a painter of its own.
class GlyphPainter {
public:
    GlyphPainter() = default;
    ~GlyphPainter();
    GlyphPainter(const GlyphPainter&) = delete;
    GlyphPainter& operator=(const GlyphPainter&) = delete;

    /// The picture of `key` (not a box piece), at most `pageSize - 1` texels a side; `font` is the
    /// key's font as Pango holds it, which draws a glyph the font lacks (not kept, may be null
    /// for other keys).
    void paint(const GlyphKey& key, PangoFont* font, uint32_t pageSize, GlyphPicture& out);

private:
    /// The scratch surface holds at least w x h texels, cleared.
    void reserve(uint32_t w, uint32_t h);
    /// Thins the rim in mComposed (w x h, B, G, R, A) under the glyph's coverage (the alpha of
    /// `glyph`'s premultiplied ARGB32 texels, rows `glyphRow` bytes apart) for a fill of alpha
    /// `fillAlpha` over it.
    void knockOut(uint32_t fillAlpha, const uint8_t* glyph, std::size_t glyphRow, uint32_t w,
                  uint32_t h);

    cairo_surface_t* mScratch = nullptr; ///< premultiplied ARGB32; grows, never shrinks
    cairo_t* mCairo = nullptr;
    TextStyleComposer mComposer;    ///< grows rims as the packed pictures' outlines grow
    std::vector<uint8_t> mComposed; ///< a rim picture, B, G, R, A
};

} // namespace Orv
