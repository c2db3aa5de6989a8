#pragma once

#include "Orv/Prerequisites.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace Orv {

/// Size of a drawn text picture in label pixels.
struct TextCellSize {
    unsigned width;
    unsigned height;
};

/// Draws a label's words into one 128 x 30 cell: anti-aliased glyphs filled with the label's
/// colour over a black rim about one pixel wide, on a transparent background. One instance, made
/// once by the label renderer, serves every cell; it keeps its surface, Pango context and layout,
/// and reads the installed families once, when it is made. Not for use from several threads.
class TextRasteriser {
public:
    static constexpr unsigned kCellWidth = 128; // label pixels
    static constexpr unsigned kCellHeight = 30; // label pixels

    TextRasteriser();
    ~TextRasteriser();
    TextRasteriser(const TextRasteriser&) = delete;
    TextRasteriser& operator=(const TextRasteriser&) = delete;

    /// Draws `words` in the installed family `fontName` (both null-terminated UTF-16, not owned,
    /// may be null; names compare as fontconfig's do, ignoring case and spaces, and Pango's
    /// generic aliases such as "Sans" are not installed families) at an em size of `emSizePx`
    /// pixels, regular style, filled with `colour` (red in the low byte, then green, blue; top
    /// byte ignored, always opaque). Glyphs the family lacks come from fallback fonts. Writes the
    /// top-left w x h pixels as straight-alpha B, G, R, A bytes into `dst`, whose rows lie
    /// `dstRowBytes` apart and which has room for a whole cell; nothing else is touched. Returns w
    /// x h: the laid-out box, rim included, plus one pixel, at most the cell. Nothing to draw (no
    /// words, no font, an unknown family, a NaN or non-positive size) gives a transparent 1 x 1.
    /// Sizes beyond 128 px are drawn at 128 px, sizes below 1 px at 1 px.
    TextCellSize rasterise(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                           unsigned long colour, uint8_t* dst, size_t dstRowBytes);
    /// The size rasterise gives for the same words, font and size, without drawing.
    TextCellSize measure(const uint16_t* words, const uint16_t* fontName, float emSizePx);

private:
    /// Where the laid-out text goes in the cell: the whole-pixel shift of its top-left corner
    /// and the w x h it covers (label pixels).
    struct Placement {
        double shiftX, shiftY;
        TextCellSize size;
    };
    /// Lays the words out; false when there is nothing to draw.
    bool layout(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                Placement& placement);
    bool selectFont(const uint16_t* fontName, float emSizePx);
    void compose(unsigned width, unsigned height, unsigned long colour, uint8_t* dst,
                 size_t dstRowBytes);

    cairo_surface_t* mSurface; // the cell, premultiplied ARGB32, glyph coverage only
    cairo_t* mCairo;
    PangoFontMap* mFontMap; // the thread's shared font map, not owned: fonts load once
    PangoContext* mContext;
    PangoLayout* mLayout;
    PangoFontDescription* mFont;
    /// Installed family names, keyed by their folded form and sorted by it.
    std::vector<std::pair<std::string, std::string>> mFamilies;
    std::string mRequestedFamily;   // UTF-8, as last asked for
    const std::string* mFamily;     // its installed name in mFamilies; null when unknown
    float mSizePx;                  // em size the layout's font has now; 0 before the first
    std::vector<uint8_t> mCoverage; // glyph coverage with a zero border of one pixel
};

} // namespace Orv
