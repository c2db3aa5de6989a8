// The glyph mode's atlas: each distinct glyph picture drawn once into a page of coverage (or of
// colour, for colour fonts), shared by every unit that shows it; owned by its store.
#pragma once
#include "render/GlyphKey.h"
#include "render/GlyphPainter.h"
#include "render/ShelfAllocator.h"

#include "Orv/Material.h"
#include "Orv/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Orv {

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
    /// as Pango holds it; not kept), as Pango draws it. With `painted` (not kept) the picture
    /// is that one rather than drawn here.
    uint32_t hold(const GlyphKey& key, uint64_t pass, PangoFont* font = nullptr,
                  const GlyphPicture* painted = nullptr);
    /// Whether the atlas has a picture of `key`; safe beside other readers.
    bool has(const GlyphKey& key) const { return mIndex.count(key) != 0; }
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
    /// The picture of `key` (`painted`, or drawn now) into a page. kNone for no room.
    uint32_t draw(const GlyphKey& key, PangoFont* font, const GlyphPicture* painted);
    /// A piece of a background box (font null): the solid piece or a rounded corner.
    uint32_t drawPiece(const GlyphKey& key);
    /// Uploads the picture into `rect` of `page`; when that fails the rectangle goes back to the
    /// page and the exception passes on.
    void placeOrGiveBack(uint32_t page, const PageRect& rect, const GlyphPicture& picture);
    /// Writes the picture's texels into `rect` of `page`, with the gutter cleared.
    void upload(uint32_t page, const PageRect& rect, const GlyphPicture& picture);
    /// A new entry for the picture of `key` at `rect`; left to height as Entry has them.
    uint32_t remember(const GlyphKey& key, uint32_t page, const PageRect& rect, int left, int top,
                      uint32_t width, uint32_t height);
    /// Room of w x h in a page of that kind, making a page or letting unheld pictures go.
    bool findRoom(bool colour, uint32_t w, uint32_t h, uint32_t& page, PageRect& rect);
    void forget(uint32_t index);
    void unlink(uint32_t index);
    void addPage(bool colour);

    std::vector<std::unique_ptr<Page>> mPages;
    uint32_t mMaxPages;
    uint32_t mSize; ///< texels a page side
    std::vector<Entry> mEntries;
    std::vector<uint32_t> mFreeEntries;
    std::unordered_map<GlyphKey, uint32_t, GlyphKeyHash> mIndex;
    uint32_t mOldest = kNone, mNewest = kNone; ///< unheld pictures, least recently used first
    uint64_t mDrawnCount = 0;
    std::vector<Dirty> mDirty;
    GlyphPainter mPainter; ///< draws the pictures drawn on this thread
    GlyphPicture mPicture; ///< the picture being placed; working storage
};

} // namespace Orv
