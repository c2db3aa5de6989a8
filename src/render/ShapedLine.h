// One line of text itemised and shaped by Pango without a PangoLayout, its glyphs where a
// PangoLayout of the same text would put them; owned by the text rasteriser.
#pragma once

#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace Orv {

/// A paragraph that a PangoLayout lays out as one unbroken line (no tabs, no line or paragraph
/// breaks, narrower than the layout's width) costs the layout its line breaking, log attributes
/// and line objects; this lays it out from Pango's itemiser and shaper alone: fonts and fallback
/// fonts, bidi levels and visual order, glyphs rounded to whole Pango units, the line's extents
/// and its place under the layout's default alignment are the layout's own. Anything else is
/// refused, for the layout to lay out. A line of Latin letters (ASCII, Latin-1 and Latin
/// Extended-A, with the blanks, digits and signs among them) skips the itemiser too: it takes
/// the one item Pango makes of all those characters in the font, itemised once a font. Not for
/// use from several threads.
class ShapedLine {
public:
    /// Fonts come from `fontMap` (not owned; it outlives this).
    explicit ShapedLine(PangoFontMap* fontMap);
    ~ShapedLine();
    ShapedLine(const ShapedLine&) = delete;
    ShapedLine& operator=(const ShapedLine&) = delete;

    /// Takes the font options and matrix a layout drawn on `cairo` (not owned) would take, so
    /// that both are given the same fonts.
    void follow(cairo_t* cairo, const cairo_font_options_t* options);

    /// Lays out `text` (UTF-8, not empty) in `font` (not owned) as a PangoLayout with that font,
    /// its context's base direction, left alignment and `layoutWidth` (Pango units, -1 for
    /// none) would. False, with nothing kept, for text that layout would not lay out as one
    /// unbroken line of the same glyphs: a tab, a line or paragraph break, another control
    /// character, or a line not narrower than `layoutWidth`.
    bool shape(const std::string& text, const PangoFontDescription* font, int layoutWidth);
    /// Forgets the last line.
    void clear();
    /// Forgets what was learnt of the fonts, after fonts were added to the font map.
    void forgetFonts();

    /// The line's extents as pango_layout_get_extents gives the layout's (Pango units, from
    /// the layout's top-left corner).
    const PangoRectangle& ink() const { return mInk; }
    const PangoRectangle& logical() const { return mLogical; }
    /// The runs in visual order, each item with its glyphs, drawn one after the other from the
    /// logical left edge (logical().x) at the baseline; valid until the next shape or clear.
    const std::vector<PangoGlyphItem>& runs() const { return mRuns; }
    /// Pango units from the layout's top.
    int baseline() const { return mBaseline; }

private:
    /// Characters of a line that one item may hold whatever their order, when Pango makes one
    /// item of them all in the font: Latin letters, with the neutral characters among them.
    enum Repertoire { kAscii, kLatin, kRepertoires };
    /// Fonts (copies owned) and the one item (owned, may be null) of each repertoire.
    struct RepertoireItems {
        PangoFontDescription* font;
        PangoItem* items[kRepertoires];
    };
    /// The one item Pango makes of `repertoire`, its letters first, in mFont, or null where it
    /// makes more (a font without them all); itemised once a font.
    const PangoItem* repertoireItem(Repertoire repertoire);

    PangoContext* mContext;
    PangoAttrList* mNoAttributes;      // itemising takes a list; the font comes from the context
    PangoFontDescription* mFont;       // the context's, as last set
    std::vector<PangoGlyphItem> mRuns; // items and glyph strings owned
    std::vector<PangoGlyphString*> mSpare;     // glyph strings kept for the next line
    std::vector<RepertoireItems> mRepertoires; // for mContext as it is now
    PangoRectangle mInk{}, mLogical{};
    int mBaseline = 0;
};

} // namespace Orv
