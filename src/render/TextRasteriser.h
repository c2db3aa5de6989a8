// Text to pixels for the renderer's cells: layout and drawing through Pango/cairo, no engine
// objects but the log; owned by the renderer.
#pragma once

#include "render/ShapedLine.h"
#include "render/TextLineRecorder.h"
#include "render/TextStyle.h"

#include "Orv/Prerequisites.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Orv {

struct TextLayout;

/// Size of a drawn text picture in label pixels.
struct TextCellSize {
    unsigned width;
    unsigned height;
};

/// One glyph of the last layout, where the picture drawn from that layout shows it.
struct LaidOutGlyph {
    cairo_scaled_font_t* font; ///< not owned: the layout's, valid until the next layout
    PangoFont* pangoFont;      ///< the same font as Pango holds it; not owned, valid as `font`
    /// Index in the font; a glyph the font lacks is its code point with PANGO_GLYPH_UNKNOWN_FLAG,
    /// drawn as Pango's box of hex digits.
    uint32_t glyph;
    double x, y;          ///< pen origin, texels from the picture's top-left corner
    bool colourFont;      ///< the font has colour glyphs (emoji)
    bool spanColour;      ///< a marked-up span gives it `colour` and `alpha`
    unsigned long colour; ///< red in the low byte, then green, blue
    uint8_t alpha;        ///< 0 to 255
};

/// The room a text picture may take and how the text is fitted into it.
struct TextFrame {
    unsigned maxWidth;  ///< label pixels; text beyond is cut (or ellipsised, below)
    unsigned maxHeight; ///< label pixels; lines beyond are cut (or dropped, below)
    /// Lines wrap at word boundaries (between characters in scripts without spaces) to fit this
    /// many label pixels; 0 breaks lines only at "\n". Capped at the frame's width.
    float wrapWidthPx;
    /// Lines wider than the frame end in an ellipsis, and wrapped lines below its bottom are
    /// dropped, an ellipsis ending the last one shown; what still overflows is cut at the frame.
    bool ellipsis;
    /// Code units of the words laid out; the rest is ignored.
    size_t maxTextUnits;

    /// One 128 x 30 cell: one line, or the lines Pango makes of "\n", cut at the cell.
    static TextFrame cell();
    /// A picture of up to `maxWidth` x `maxHeight`, wrapped at `wrapWidthPx`, ellipsised.
    static TextFrame fitted(unsigned maxWidth, unsigned maxHeight, float wrapWidthPx);
};

/// Draws a label's words into a picture: anti-aliased glyphs filled with the label's colour over
/// a black rim about one pixel wide, on a transparent background. One instance, made once by the
/// label renderer, serves every picture; it keeps its surface, Pango context and layout, and reads
/// the installed families once, when it is made. Laying out (measure) and drawing pixels
/// (drawLaidOut) are separate steps, so that a caller can find room for the picture between them.
/// Not for use from several threads.
class TextRasteriser {
public:
    /// A cell of the fixed mode, in label pixels; the renderer's cell grid is laid out from it.
    static constexpr unsigned kCellWidth = 128;
    static constexpr unsigned kCellHeight = 30; ///< label pixels

    TextRasteriser();
    ~TextRasteriser();
    TextRasteriser(const TextRasteriser&) = delete;
    TextRasteriser& operator=(const TextRasteriser&) = delete;

    /// Draws `words` in the font `fontName` (both null-terminated UTF-16, not owned, may be
    /// null) at an em size of `emSizePx` pixels, filled with `colour` (red in the low byte, then
    /// green, blue; top byte ignored, always opaque). The font is an installed family name
    /// (names compare as fontconfig's do, ignoring case and spaces; Pango's generic aliases such
    /// as "Sans" are not installed families), drawn in its regular style, or when no family has
    /// the whole name, a family followed by Pango's style words: weights ("Thin" to "Heavy",
    /// "Bold"), "Italic" or "Oblique", stretches ("Ultra-Condensed" to "Ultra-Expanded"),
    /// "Small-Caps" ("DejaVu Sans Condensed Bold"); a size in it is ignored. Glyphs the family
    /// lacks come from fallback fonts; colour glyphs keep their own colours. Writes the top-left
    /// w x h pixels as straight-alpha B, G, R, A bytes into `dst`, whose rows lie `dstRowBytes`
    /// apart and which has room for a whole cell; nothing else is touched. Returns w x h: the
    /// laid-out box, grown by the style's outline (and padding when it has a box), plus one
    /// pixel, at most the cell. Nothing to draw (no words, no font, an unknown family, a NaN or
    /// non-positive size) gives a transparent 1 x 1. Sizes beyond 128 px are drawn at 128 px,
    /// sizes below 1 px at 1 px.
    /// In another `frame` the picture is at most the frame's size and `dst` has room for it.
    /// A `layout` (not owned, may be null for the default) aligns, spaces, limits, styles by
    /// span or turns the lines; its spans lie over the UTF-8 bytes of `words`.
    TextCellSize rasterise(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                           unsigned long colour, uint8_t* dst, size_t dstRowBytes,
                           const TextFrame& frame = TextFrame::cell(),
                           const TextStyle& style = TextStyle(),
                           const TextLayout* layout = nullptr);
    /// The size rasterise gives for the same words, font, size, frame, style and layout,
    /// without drawing; the layout is kept for drawLaidOut.
    TextCellSize measure(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                         const TextFrame& frame = TextFrame::cell(),
                         const TextStyle& style = TextStyle(), const TextLayout* layout = nullptr);
    /// The size measure gives for the same arguments, laid out only for laidOutGlyphs: a line
    /// without layout choices that needs no breaking is shaped without a PangoLayout, at the
    /// positions measure gives its glyphs. Not to be drawn: drawLaidOut and drawLaidOutCoverage
    /// do not follow it.
    TextCellSize shape(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                       const TextFrame& frame = TextFrame::cell(),
                       const TextStyle& style = TextStyle(), const TextLayout* layout = nullptr);
    /// Draws what the last measure laid out, as rasterise would, into `dst` (room for the size
    /// measure returned, rows `dstRowBytes` apart). Only between measure and the next measure
    /// or rasterise.
    void drawLaidOut(unsigned long colour, uint8_t* dst, size_t dstRowBytes);

    /// Whether what the last measure laid out needs colour to be drawn: colour glyphs, spans of
    /// colours of their own, or a background box. Otherwise drawLaidOutCoverage gives it whole.
    bool laidOutNeedsColour() const {
        return mPlacement.drawn &&
               (mPlacement.colourGlyphs || mPlacement.spanColours || mStyle.background);
    }
    /// Draws what the last measure laid out as coverage rather than colour: two bytes a pixel,
    /// the fill's coverage (0 to 255) and the rim's (the outline's; 255 under the fill, which
    /// lies over it), rows `dstRowBytes` apart. The fill in the unit's colour over the rim in the
    /// outline colour, each at its layer's alpha, is the picture drawLaidOut gives, for text
    /// that does not need colour (laidOutNeedsColour); for text that does, the glyphs' coverage
    /// without their colours or box. Only between measure and the next measure or rasterise.
    void drawLaidOutCoverage(uint8_t* dst, size_t dstRowBytes);

    /// The size the last measure or rasterise laid out before its frame cut it (label pixels);
    /// larger than the result where the text did not fit.
    TextCellSize laidOutSize() const { return mPlacement.whole; }

    /// The glyphs of the last measure or rasterise, in the order drawing puts them down, into
    /// `out` (emptied first); none when nothing was laid out. Underlines and strike-through lines
    /// are not glyphs and are not listed (laidOutLines gives them).
    void laidOutGlyphs(std::vector<LaidOutGlyph>& out) const;
    /// The underlines and strike-through lines of the last measure or rasterise into `out`
    /// (emptied first): Pango units from the picture's top-left corner, turned as the glyphs are
    /// in vertical text; none when nothing was laid out.
    void laidOutLines(std::vector<RecordedLine>& out);
    /// Whether the last layout (a shape's) went without a PangoLayout.
    bool laidOutAsLine() const { return mAsLine; }
    /// Whether the last layout has anything to draw; false where it gives a clear 1 x 1 picture.
    bool laidOutDrawn() const { return mPlacement.drawn; }
    /// Whether the last layout's lines are turned a quarter clockwise (vertical text): its glyphs
    /// are drawn turned about their pen origin.
    bool laidOutVertical() const { return mPlacement.vertical; }
    /// The style of the last layout, its outline width held to what is drawn.
    const TextStyle& laidOutStyle() const { return mStyle; }

    /// Reads the installed families again, after fonts were added to the font map.
    void reloadFamilies();

private:
    /// Where the laid-out text goes in the picture: the whole-pixel shift of its top-left
    /// corner, the w x h it covers and the w x h of glyph coverage its pixels read, which is the
    /// picture and a pixel more on each side within the frame (label pixels).
    struct Placement {
        double shiftX, shiftY;
        TextCellSize size;
        TextCellSize whole; ///< the size before the frame cut it
        unsigned readWidth, readHeight;
        bool drawn;        ///< false: nothing to draw, a transparent 1 x 1
        bool colourGlyphs; ///< some glyphs come from a colour font
        bool spanColours;  ///< some spans have colours of their own
        bool vertical;     ///< the laid-out lines are turned a quarter clockwise
        bool lines;        ///< some spans are underlined or struck through
    };
    /// Lays the words out into mPlacement; the one place text is laid out. `glyphsOnly`: for
    /// laidOutGlyphs alone, so that a line may go through mLine.
    void layout(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                const TextFrame& frame, const TextStyle& style, const TextLayout* choices,
                bool glyphsOnly);
    /// mPlacement from the laid-out extents (Pango units, from the layout's top-left corner).
    void place(const PangoRectangle& ink, const PangoRectangle& logical, const TextFrame& frame,
               bool vertical);
    /// Gives the layout the alignment, spacing and span attributes of `choices`, or Pango's
    /// defaults for null; before the text is set.
    void dressLayout(const TextLayout* choices);
    /// The span attributes of `choices` over the layout's text.
    void setSpanAttributes(const TextLayout& choices);
    /// Turns the context for vertical lines or back; the layout follows.
    void setVertical(bool vertical);
    /// Puts the context's matrix and gravity for mVertical.
    void applyOrientation();
    /// Cuts the laid-out `text` after its `maxLines`-th line, which then ends in an ellipsis.
    void limitLines(unsigned maxLines, const std::string& text);
    /// Settings that follow the text once it is set: absolute alignment for the text's
    /// direction, the justified block's width.
    void settleAlignment(const TextLayout& choices);
    /// Finds the font the name asks for (a family, or a family with style words); false when
    /// its family is not installed.
    bool selectFont(const uint16_t* fontName, float emSizePx);
    /// Says in the engine's log, once per name, that a font name has no installed family.
    void reportUnknownFamily(const std::string& requested);
    /// Up to three installed families nearest to `name`, quoted and joined with commas.
    std::string nearestFamilies(const std::string& name) const;
    /// The installed family of that folded-or-not name, or null.
    const std::string* findFamily(const std::string& name) const;
    /// Whether a run of the laid-out text uses a font with colour glyphs.
    bool usesColourFont() const;
    /// Whether `font` (may be null) has colour glyphs; remembered per font.
    bool isColourFont(PangoFont* font) const;
    void forgetColourFonts() const;
    /// Appends the glyphs of `run`, drawn from `pen` (Pango units, moved past the run) at
    /// `baseline`, to `out`.
    void appendRun(const PangoGlyphItem& run, int& pen, int baseline,
                   std::vector<LaidOutGlyph>& out) const;
    /// The layout's width, height (Pango units, -1 for none) and ellipsis for `frame`.
    struct Fit {
        int width, height;
        bool ellipsis;
    };
    Fit fitFor(const TextFrame& frame) const;
    /// Sets the layout's width, wrapping, height and ellipsis for `frame`.
    void fitLayout(const TextFrame& frame);
    /// Makes the surface and the coverage hold at least `width` x `height` pixels.
    void reserve(unsigned width, unsigned height);
    /// The one place pixels are made: rim and fill from the surface's glyph coverage.
    /// `drawnInColour`: the surface holds the glyphs in their colours, not in white.
    template <bool drawnInColour>
    void compose(unsigned long colour, uint8_t* dst, size_t dstRowBytes);
    /// The plain look's fill and rim coverage from the surface's glyph coverage, as compose
    /// finds them.
    void composeCoverage(uint8_t* dst, size_t dstRowBytes);
    /// mCoverage from the surface's glyph coverage (the w x h block and its one-pixel ring).
    void readCoverage();
    /// Clears what the picture reads of the surface and draws the laid-out glyphs into it, in
    /// the colour of `colour` when `inColour`, else in white.
    void drawGlyphs(bool inColour, unsigned long colour);

    cairo_surface_t* mSurface; // premultiplied ARGB32, glyph coverage only; grows, never shrinks
    cairo_t* mCairo;
    PangoFontMap* mFontMap; // the thread's shared font map, not owned: fonts load once
    PangoContext* mContext;
    PangoLayout* mLayout;
    PangoFontDescription* mFont;
    /// Installed family names, keyed by their folded form and sorted by it.
    std::vector<std::pair<std::string, std::string>> mFamilies;
    std::string mRequestedFamily;            // UTF-8, as last asked for
    std::set<std::string> mReportedFamilies; // folded names the log has called unknown
    const std::string* mFamily;              // its installed name in mFamilies; null when unknown
    // Pango's weight, style, stretch and variant the name asked for (normal for a family alone).
    int mWeight = 400, mSlant = 0, mStretch = 4, mVariant = 0;
    float mSizePx;                  // em size the layout's font has now; 0 before the first
    std::vector<uint8_t> mCoverage; // glyph coverage with a zero border of one pixel
    unsigned mCoverageRow;          // bytes per row of mCoverage: the surface's width + 2
    // The layout's fitting as last set: Pango units (-1 for none) and the ellipsis.
    int mLayoutWidth = -1, mLayoutHeight = -1;
    bool mLayoutEllipsis = false;
    bool mDressed = false;  // the layout holds settings of a TextLayout, not Pango's defaults
    bool mVertical = false; // the context is turned for vertical lines
    ShapedLine mLine;       // the last layout when mAsLine
    bool mAsLine = false;   // the last layout is mLine's, not mLayout's
    /// Fonts asked whether they have colour glyphs, each held by a reference; a few dozen.
    mutable std::vector<std::pair<PangoFont*, bool>> mColourFonts;
    Placement mPlacement; // of the last layout
    TextStyle mStyle;     // of the last layout
    TextStyleComposer mComposer;
    TextLineRecorder mLineRecorder;
};

} // namespace Orv
