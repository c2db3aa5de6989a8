// The glyph cell mode's text store: a unit's text shaped as the packed mode lays it out and drawn
// as a run of glyph quads from a shared atlas.
#pragma once
#include "render/GlyphAtlas.h"
#include "render/TextRasteriser.h"
#include "render/TextStore.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace Orv {

/// Each text unit holds the glyph pictures its text shows (GlyphAtlas) and where they lie in its
/// picture: its background box as nine slices (a solid piece and a rounded corner), the rims of
/// all its glyphs, then their fills, each quad coloured by its vertices. A unit keeps what it
/// holds after its object stops being drawn, until the atlas needs the room: then the units not
/// drawn in this pass give theirs back, least recently drawn first, and pictures no unit holds
/// go least recently used first. Pictures are drawn on the calling thread (the text pool serves
/// the packed mode only).
class GlyphAtlasStore : public TextStore {
public:
    /// Page 0 is `context.buffer`; at most `context.maxPages` pages of `pageSize` texels a side
    /// (the render buffer's when 0).
    explicit GlyphAtlasStore(TextStoreContext& context, uint32 pageSize = 0);
    ~GlyphAtlasStore() override;

    /// `drawn` is not used: glyph pictures are drawn here.
    bool acquire(LabelUnit& unit, const TextDrawJob* drawn = nullptr) override;
    void release(LabelUnit& unit) override;
    void releaseAll() override;
    /// The kept objects' units mark what they hold as drawn in this pass.
    void keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) override;
    unsigned int count() const override { return static_cast<unsigned int>(mHeld.size()); }
    /// Background slices, rims, fills; label pixels from the unit picture's top-left corner.
    uint32 quads(const LabelUnit& unit, TextQuad* out, uint32 room) const override;
    bool piecewise() const override { return true; }
    Material* pageMaterial(uint32 page) const override { return mAtlas.pageMaterial(page); }
    /// The packed mode's, so that text is laid out alike.
    TextFrame frame(const LabelUnit& unit) const override;
    /// Every unit gives its pictures back, then the pages beyond go.
    void maxPagesChanged() override;

    const GlyphAtlas& getAtlas() const { return mAtlas; }

private:
    /// One quad of a unit: an atlas picture at (x, y) label pixels of the unit's picture,
    /// `width` x `height` of them (negative: the picture mirrored), in `colour`.
    struct Placed {
        uint32 entry;
        int16_t x, y, width, height;
        uint8 colour[4];
    };
    struct Held {
        std::vector<Placed> quads;
        uint64_t lastPass;
    };
    /// The unit's quads from the rasteriser's last layout, of the unit at `size`, into mBuilt;
    /// false when the atlas found no room for a picture (what was taken then is given back).
    bool build(const LabelUnit& unit, const TextCellSize& size);
    /// Holds the picture of `key` for the unit being built, placed as `placed` says; false
    /// without room, even once units not drawn in this pass gave theirs back. `font` draws a
    /// glyph the key's font lacks (GlyphAtlas::hold).
    bool place(const LabelUnit& unit, const GlyphKey& key, Placed placed,
               PangoFont* font = nullptr);
    /// Gives back the pictures of the least recently drawn unit not drawn in this pass, other
    /// than `keep`; false when there is none.
    bool releaseStale(const LabelUnit& keep);
    void dropAll(const std::vector<Placed>& quads, uint64_t pass);
    /// The atlas's new texels go into the pass's dirty rectangles.
    void takeDirty();

    GlyphAtlas mAtlas;
    std::unordered_map<const LabelUnit*, Held> mHeld;
    std::vector<LaidOutGlyph> mGlyphs; ///< of the layout being built; working storage
    std::vector<RecordedLine> mLines;  ///< of the layout being built; working storage
    std::vector<Placed> mBuilt;        ///< the unit being built; working storage
    /// Units not drawn in mCandidatesPass, least recently drawn first, with that pass; those
    /// before mNextCandidate are used up.
    std::vector<std::pair<uint64_t, const LabelUnit*>> mCandidates;
    uint64_t mCandidatesPass = ~uint64_t(0);
    std::size_t mNextCandidate = 0;
};

} // namespace Orv
