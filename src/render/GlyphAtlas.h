// The glyph mode's atlas: each distinct glyph picture drawn once into a page of coverage (or of
// colour, for colour fonts), shared by every unit that shows it; owned by its store.
#pragma once
#include "render/ShelfAllocator.h"
#include "render/TextStyle.h"

#include "Orv/Material.h"
#include "Orv/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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

/// Pages of glyph pictures. A coverage page is one byte of alpha a texel (PF_A8, drawn white
/// at that alpha: vertex colours give the colour); a colour page is B, G, R, A and holds the
/// pictures of colour fonts. Page 0 is the render buffer, a colour page; besides it up to a
/// maximum of pages are made as needed, named after the render buffer with "_glyphs_" and their
/// number.
/// A picture is held by the units that show it (a count); pictures no unit holds stay until
/// their room is needed and then go least recently used first.
class GlyphAtlas {
public:
    /// Where a glyph picture lies and how it sits at its pen origin.
    struct Entry {
        GlyphKey key;
        uint32_t page = 0;
        PageRect rect; ///< texels, with a one-texel gutter right and below
        /// The picture's top-left corner from the pen origin (a whole texel), and the texels it
        /// covers on the unit's picture (more than rect holds when drawn scaled to fit a page;
        /// 0 x 0, with an empty rect, for a glyph without ink).
        int16_t left = 0, top = 0;
        uint16_t width = 0, height = 0;
        uint32_t refs = 0;     ///< units holding it
        uint64_t lastUsed = 0; ///< the last pass a unit holding it was drawn in
        bool live = false;
        /// In the list of pictures no unit holds, least recently used first; indices.
        uint32_t older = kNone, newer = kNone;
    };
    static constexpr uint32_t kNone = ~0u;

    /// Page 0 is `buffer`, drawn by `bufferMaterial` (both stay the caller's); pages of
    /// `pageSize` texels a side (the render buffer's when 0).
    GlyphAtlas(const TexturePtr& buffer, const MaterialPtr& bufferMaterial, uint32_t maxPages,
               uint32_t pageSize = 0);
    /// Removes the pages it made from the engine's managers; lets go of its fonts.
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// The entry of the picture of `key`, held once more and used in `pass`; drawn now when the
    /// atlas has none. kNone when no room is found even after pictures no unit holds went.
    /// Texel rectangles written go to dirty(). Throws the engine's exception when a page cannot
    /// be made, with nothing changed. A glyph the font lacks is drawn by `font` (the key's font
    /// as Pango holds it; not kept), as Pango draws it.
    uint32_t hold(const GlyphKey& key, uint64_t pass, PangoFont* font = nullptr);
    /// One unit less holds the entry, drawn last in `pass`.
    void drop(uint32_t entry, uint64_t pass);
    const Entry& entry(uint32_t index) const { return mEntries[index]; }

    /// Forgets every picture (no unit may hold one); the pages stay.
    void clear();
    /// At most this many pages besides the render buffer; at least 1. Lowering it drops the
    /// pages beyond, with their pictures: no unit may hold one.
    void setMaxPages(uint32_t pages);
    uint32_t getPageCount() const { return static_cast<uint32_t>(mPages.size()); }
    Material* pageMaterial(uint32_t page) const { return mPages[page]->material.get(); }
    const TexturePtr& pageTexture(uint32_t page) const { return mPages[page]->texture; }
    uint32_t getPageSize() const { return mSize; }
    /// Fraction of the page's texels held by pictures (0 to 1); 0 beyond the pages made.
    float pageUse(uint32_t page) const;
    /// Pictures drawn since the atlas was made; pictures held now.
    uint64_t getDrawnCount() const { return mDrawnCount; }
    std::size_t getPictureCount() const { return mIndex.size(); }
    /// Texel rectangles written, in order; the caller empties it.
    struct Dirty {
        uint32_t page;
        PageRect rect;
    };
    std::vector<Dirty>& dirty() { return mDirty; }

private:
    struct Page {
        TexturePtr texture;
        MaterialPtr material;
        ShelfAllocator allocator;
        bool colour;
    };
    /// The picture of `key`: its box, then the pixels into a page. kNone for no room.
    uint32_t draw(const GlyphKey& key, PangoFont* font);
    /// Thins the rim picture in mComposed (w x h, B, G, R, A) under the glyph's coverage (the
    /// alpha of `glyph`'s premultiplied ARGB32 texels, rows `glyphRow` bytes apart) for a fill
    /// of alpha `fillAlpha` over it.
    void knockOut(uint32_t fillAlpha, const uint8_t* glyph, std::size_t glyphRow, uint32_t w,
                  uint32_t h);
    /// A piece of a background box (font null): the solid piece or a rounded corner.
    uint32_t drawPiece(const GlyphKey& key);
    /// Writes w x h premultiplied ARGB32 texels of `drawn` (rows `drawnRow` bytes apart) into
    /// `rect` of `page`, as alpha or as straight B, G, R, A, with the gutter cleared.
    void upload(uint32_t page, const PageRect& rect, uint32_t w, uint32_t h, bool colour,
                const uint8_t* drawn, std::size_t drawnRow);
    /// A new entry for the picture of `key` at `rect`; left to height as Entry has them.
    uint32_t remember(const GlyphKey& key, uint32_t page, const PageRect& rect, int left, int top,
                      uint32_t width, uint32_t height);
    /// Room of w x h in a page of that kind, making a page or letting unheld pictures go.
    bool findRoom(bool colour, uint32_t w, uint32_t h, uint32_t& page, PageRect& rect);
    void forget(uint32_t index);
    void unlink(uint32_t index);
    void addPage(bool colour);
    /// The scratch surface holds at least w x h texels, cleared.
    void reserve(uint32_t w, uint32_t h);

    std::vector<std::unique_ptr<Page>> mPages;
    uint32_t mMaxPages;
    uint32_t mSize; ///< texels a page side
    std::vector<Entry> mEntries;
    std::vector<uint32_t> mFreeEntries;
    std::unordered_map<GlyphKey, uint32_t, GlyphKeyHash> mIndex;
    uint32_t mOldest = kNone, mNewest = kNone; ///< unheld pictures, least recently used first
    uint64_t mDrawnCount = 0;
    std::vector<Dirty> mDirty;
    cairo_surface_t* mScratch = nullptr; ///< premultiplied ARGB32; grows, never shrinks
    cairo_t* mCairo = nullptr;
    TextStyleComposer mComposer;    ///< grows rims as the packed pictures' outlines grow
    std::vector<uint8_t> mComposed; ///< a rim picture, B, G, R, A
};

} // namespace Orv
