// The packed mode's pages of text pictures and the rectangles units hold in them; owned by the
// renderer.
#pragma once
#include "render/ShelfAllocator.h"
#include "render/TextPageArrays.h"

#include "Orv/PixelFormat.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Orv {

class LabelUnit;

/// Makes a page's texture, `width` x `height` texels of `format` (B, G, R, A at first), and the
/// material that draws it over the scene (alpha-blended, no depth, no lighting), in the default
/// group. Throws the engine's exception with nothing left registered when either cannot be made.
void createPageResources(const String& textureName, const String& materialName, uint32 width,
                         uint32 height, TexturePtr& texture, MaterialPtr& material,
                         PixelFormat format = PF_BYTE_BGRA);
/// Removes a page's texture and material from the engine's managers, unless a host has
/// registered others under their names since; null ones are passed over.
void removePageResources(const TexturePtr& texture, const MaterialPtr& material);

/// The pages of the packed render buffer and the rectangles text units hold in them. Page 0 is
/// the render buffer itself; pages 1, 2, … are made when no page has room, up to a maximum, each
/// a texture and a material named after the first with "_" and the page number. A unit's
/// rectangle is its picture plus a one-texel gutter to the right and below, cleared to
/// transparent. Rectangles outlive their unit's drawing: the ones not drawn in the current pass
/// are given back, least recently drawn first, only when nothing else makes room. Units are
/// keys only, never followed.
///
/// Made with TextPageArrays, the pages are layers of its arrays instead, each page of one kind
/// (colour or coverage) and a rectangle only in a page of its unit's kind; page 0 is the first
/// layer of the first kind's array. The arrays keep no CPU copy, so a repack moves no pixels:
/// the units it moves (getMoved) are to be drawn again.
class TextPageSet {
public:
    struct Page {
        TexturePtr texture;
        MaterialPtr material;
        ShelfAllocator allocator;
        uint32 layer = 0; ///< of texture, with arrays; else 0
        TextPageKind kind = TextPageKind::Colour;
        /// The allocator's changes when a repack last failed, and the area it was for: the
        /// same page fails again for as large a picture.
        uint64_t failedChanges = ~uint64_t(0);
        uint64_t failedArea = 0;
    };
    /// Where a unit's picture lies.
    struct Held {
        uint32 page;
        PageRect rect;     ///< texels, gutter included
        uint64_t lastPass; ///< the last pass that drew, or is drawing, the unit
    };

    /// The render buffer as page 0, its material drawing it; both `texture` and `material`
    /// stay the renderer's. Page sizes are the render buffer's.
    TextPageSet(const TexturePtr& texture, const MaterialPtr& material);
    /// Pages as layers of `arrays` (not owned, outlives the set), each `width` x `height`
    /// texels, page 0 of `firstKind`, at most `maxPages`. Throws the engine's exception when
    /// the first array cannot be made.
    TextPageSet(TextPageArrays& arrays, TextPageKind firstKind, uint32 width, uint32 height,
                uint32 maxPages);
    /// Removes the pages it made from the engine's managers.
    ~TextPageSet();
    TextPageSet(const TextPageSet&) = delete;
    TextPageSet& operator=(const TextPageSet&) = delete;

    /// The unit's rectangle, or null; valid until the next allocate, release or clear.
    Held* find(LabelUnit* unit);
    /// A rectangle of w x h texels (gutter included) for a unit that holds none, drawn in pass
    /// `pass`: in a page with room, else in a new page, else in a page repacked or freed of
    /// rectangles not drawn in `pass`. Units whose rectangles moved are listed in getMoved()
    /// until the next call; units whose rectangles were given back hold none. Null when nothing
    /// makes room; the unit then holds none. An engine failure while a page is made or repacked
    /// leaves the pages and the rectangles still held as they were.
    Held* allocate(LabelUnit* unit, uint32 w, uint32 h, uint64_t pass,
                   TextPageKind kind = TextPageKind::Colour);
    /// Gives back the unit's rectangle; nothing when it holds none.
    void release(LabelUnit* unit);
    /// Gives back every rectangle; the pages stay.
    void clear();
    /// Gives back every rectangle and drops every page the set made.
    void dropPages();

    /// At most this many pages; at least 1. Lowering it drops the pages beyond at once, with
    /// their rectangles. With arrays, raising it beyond their layers gives back every rectangle
    /// and makes the arrays anew.
    void setMaxPages(uint32 pages);
    uint32 getMaxPages() const { return mMaxPages; }
    uint32 getPageCount() const { return static_cast<uint32>(mPages.size()); }
    const Page& getPage(uint32 page) const { return *mPages[page]; }
    /// Units holding a rectangle.
    std::size_t getHeldCount() const { return mHeld.size(); }
    /// Keyed by unit: one hash look-up a unit a pass.
    using HeldMap = std::unordered_map<LabelUnit*, Held>;
    const HeldMap& getHeld() const { return mHeld; }
    /// Units whose rectangles the last allocate moved; their texture rectangles are stale.
    const std::vector<LabelUnit*>& getMoved() const { return mMoved; }
    /// Pages packed anew since the set was made.
    uint64_t getRepackCount() const { return mRepackCount; }
    /// Whether the pages are layers of arrays.
    bool isLayered() const { return mArrays != nullptr; }

private:
    /// A new last page of `kind`; throws the engine's exception with nothing changed when it
    /// cannot.
    void addPage(TextPageKind kind);
    void dropPagesFrom(uint32 first);
    /// Packs page `page` anew with the new w x h rectangle; false with nothing changed when the
    /// rectangles drawn in `pass` and the new one do not all fit. Rectangles of earlier passes
    /// that no longer fit are given back.
    bool repack(uint32 page, uint32 w, uint32 h, uint64_t pass, PageRect& out);
    /// Copies the pictures of page `page` to the places mRepackEntries found.
    void movePictures(uint32 page);
    /// Gives back every rectangle and makes the arrays anew with `pages` layers, page 0 in them.
    void remakeArrays(uint32 pages);
    /// Whether the array of `kind` has a layer for one more page (always without arrays).
    bool hasLayerFor(TextPageKind kind) const;
    /// Whether a rectangle of `kind` may go into page `page`.
    bool takes(uint32 page, TextPageKind kind) const { return mPages[page]->kind == kind; }
    Held* hold(LabelUnit* unit, uint32 page, const PageRect& rect, uint64_t pass);

    std::vector<std::unique_ptr<Page>> mPages;
    TextPageArrays* mArrays = nullptr; ///< not owned; null: 2D pages
    TextPageKind mFirstKind = TextPageKind::Colour;
    uint32 mMaxPages = 8;
    uint32 mWidth, mHeight; ///< texels of every page
    HeldMap mHeld;
    std::vector<LabelUnit*> mMoved;
    uint64_t mRepackCount = 0;
    uint32 mLastPage = 0;  ///< where the last rectangle went, tried first: draws stay batched
    uint64_t mChanges = 0; ///< counts every change to the pages or the rectangles held
    /// The last refused rectangle, its pass and mChanges then: larger ones are refused at once.
    uint64_t mRefusedPass = ~uint64_t(0), mRefusedChanges = 0;
    uint32 mRefusedWidth = 0, mRefusedHeight = 0;
    TextPageKind mRefusedKind = TextPageKind::Colour;
    // Working storage of allocate and repack, kept between calls.
    struct RepackEntry {
        LabelUnit* unit; ///< null for the new rectangle
        uint32 width, height;
        bool current; ///< drawn in this pass: must fit
        PageRect placed;
        bool fits;
    };
    /// Rectangles not drawn in mCandidatesPass, least recently drawn first, with that pass;
    /// those before mNextCandidate of a kind are used up for it.
    std::vector<std::pair<uint64_t, LabelUnit*>> mCandidates;
    uint64_t mCandidatesPass = ~uint64_t(0);
    std::size_t mNextCandidate[2] = {0, 0}; ///< per TextPageKind
    std::vector<RepackEntry> mRepackEntries;
    ShelfAllocator mTrial;       ///< the page being packed anew
    std::vector<uint8> mScratch; ///< one page's pixels
};

} // namespace Orv
