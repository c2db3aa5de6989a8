// What tells two pictures of the glyph atlas apart.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _PangoFont PangoFont;

namespace Orv {

/// What tells two glyph pictures apart.
struct GlyphKey {
    /// Held by the atlas while a picture of it lives: the face at its pixel size (ratio
    /// included), as Pango chose it. Null for a piece of a background box and for a line.
    cairo_scaled_font_t* font = nullptr;
    /// Index in the font (a missing glyph: its code point with PANGO_GLYPH_UNKNOWN_FLAG); for a
    /// box piece 0 (solid) or 1 + the corner's radius in sixteenths of a texel, `rim` then the
    /// corner's side in texels; for a line its width in Pango units (1/1024 texel).
    uint32_t glyph = 0;
    /// An underline or strike-through rectangle rather than a box piece (font null).
    bool line = false;
    /// A line's height and where it starts within its first texel: Pango units.
    uint32_t lineHeight = 0;
    uint16_t phaseX = 0, phaseY = 0;
    bool turned = false; ///< drawn a quarter turn clockwise (vertical text)
    /// The rim's width in sixteenths of a texel; 0 for the glyph itself.
    uint16_t rim = 0;
    /// A rim's: the alpha of the fill drawn over it (0 to 255). Below 255 the rim is thinned
    /// under the glyph's coverage, so that rim and fill blended show as the packed picture's
    /// outline, which the fill replaces where it covers it.
    uint8_t fillAlpha = 255;
    /// Colour fonts only: the fill colour their plain glyphs take (red in the low byte).
    uint32_t colour = 0;

    /// A piece of a background box.
    bool isPiece() const { return !font && !line; }

    bool operator==(const GlyphKey& other) const {
        return font == other.font && glyph == other.glyph && turned == other.turned &&
               rim == other.rim && fillAlpha == other.fillAlpha && colour == other.colour &&
               line == other.line && lineHeight == other.lineHeight && phaseX == other.phaseX &&
               phaseY == other.phaseY;
    }
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const;
};

} // namespace Orv
