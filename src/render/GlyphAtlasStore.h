// The glyph cell mode's text store: a unit's text shaped as the packed mode lays it out and drawn
// as a run of glyph quads from a shared atlas.
#pragma once
#include "render/GlyphAtlas.h"
#include "render/TextDrawPool.h"
#include "render/TextRasteriser.h"
#include "render/TextStore.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orv {

/// Each text unit holds the glyph pictures its text shows (GlyphAtlas) and where they lie in its
/// picture: its background box as nine slices (a solid piece and a rounded corner), the rims of
/// all its glyphs, then their fills, each quad coloured by its vertices. A unit keeps what it
/// holds after its object stops being drawn, until the atlas needs the room: then the units not
/// drawn in this pass give theirs back, least recently drawn first, and pictures no unit holds
/// go least recently used first. With a text pool, a run of new units is laid out on its
/// threads, then the pictures the atlas lacks are drawn there, each once, and the units are
/// placed one by one in draw order on the calling thread, so that the atlas comes out as it does
/// one unit at a time.
class GlyphAtlasStore : public TextStore {
public:
    /// Page 0 is `context.buffer`; at most `context.maxPages` pages of `pageSize` texels a side
    /// (the render buffer's when 0).
    explicit GlyphAtlasStore(TextStoreContext& context, uint32 pageSize = 0);
    ~GlyphAtlasStore() override;

    /// `drawn` is not used: glyph pictures are drawn here.
    bool acquire(LabelUnit& unit, const TextDrawJob* drawn = nullptr) override;
    /// With a text pool, the new units laid out and their new pictures drawn on its threads a run
    /// at a time.
    void prepare(const std::vector<LabelObject*>& drawOrder,
                 std::vector<const LabelUnit*>& waiting) override;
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
    /// A quad a unit's layout asks for: the picture of `key` placed as `placed` says (its entry
    /// not yet known), `font` drawing a glyph the key's font lacks (not owned; the layout's).
    struct Planned {
        GlyphKey key;
        Placed placed;
        PangoFont* font;
    };
    /// What planning a unit works in, one per thread.
    struct PlanScratch {
        std::vector<LaidOutGlyph> glyphs;
        std::vector<RecordedLine> lines;
    };
    /// A new unit laid out by a pool thread.
    struct UnitJob {
        LabelUnit* unit;
        TextDrawJob text; ///< what the unit is laid out from; its pixels and size are not used
        TextCellSize size;
        std::vector<Planned> planned;
        /// A reference to every font `planned` names, so that it outlives the thread's layout;
        /// let go on the calling thread once the unit is placed.
        std::vector<cairo_scaled_font_t*> fonts;
        /// Pictures of glyphs the fonts lack, drawn by the thread that holds the Pango font.
        std::vector<std::pair<GlyphKey, GlyphPicture>> missing;
        std::exception_ptr error; ///< what laying out threw; `planned` is then not used
    };
    /// The quads of the unit at `size`, from `rasteriser`'s last layout of it, in the order they
    /// are drawn: background slices, rims, fills.
    static void plan(const LabelUnit& unit, const TextCellSize& size, TextRasteriser& rasteriser,
                     PlanScratch& scratch, std::vector<Planned>& out);
    /// acquire, with the unit's layout from `job` when not null.
    bool acquirePlanned(LabelUnit& unit, const UnitJob* job);
    /// The unit's `planned` quads, of the unit at `size`, held into mBuilt; pictures in mPainted
    /// are placed rather than drawn. False when the atlas found no room for a picture (what was
    /// taken then is given back).
    bool build(const LabelUnit& unit, const TextCellSize& size,
               const std::vector<Planned>& planned);
    /// Holds the picture of `key` for the unit being built, placed as `placed` says; false
    /// without room, even once units not drawn in this pass gave theirs back. `font` draws a
    /// glyph the key's font lacks and `painted` (may be null) is the picture drawn already
    /// (GlyphAtlas::hold).
    bool place(const LabelUnit& unit, const GlyphKey& key, Placed placed, PangoFont* font = nullptr,
               const GlyphPicture* painted = nullptr);
    /// prepare with the text pool.
    void prepareInPool(const std::vector<LabelObject*>& drawOrder,
                       std::vector<const LabelUnit*>& waiting);
    /// Lays out mJobs[index] on a pool thread.
    void layOut(unsigned worker, TextRasteriser& rasteriser, std::size_t index);
    /// Gives back the pictures of the least recently drawn unit not drawn in this pass, other
    /// than `keep`; false when there is none.
    bool releaseStale(const LabelUnit& keep);
    void dropAll(const std::vector<Placed>& quads, uint64_t pass);
    /// The atlas's new texels go into the pass's dirty rectangles.
    void takeDirty();

    GlyphAtlas mAtlas;
    std::unordered_map<const LabelUnit*, Held> mHeld;
    PlanScratch mScratch;          ///< of the calling thread
    std::vector<Planned> mPlanned; ///< the unit being built on the calling thread
    std::vector<Placed> mBuilt;    ///< the unit being built; working storage
    /// The pool's run: its new units, then the pictures the atlas lacked when they were laid out,
    /// drawn once each; emptied after the run.
    std::vector<UnitJob> mJobs;
    std::unordered_map<GlyphKey, GlyphPicture, GlyphKeyHash> mPainted;
    std::vector<std::pair<const GlyphKey, GlyphPicture>*> mToPaint; ///< of mPainted, to draw
    std::vector<uint8_t> mPaintFailed;  ///< of mToPaint: drawing it threw
    std::vector<std::size_t> mFirstJob; ///< of each object of the run, into mJobs
    /// One scratch and painter per pool thread.
    std::vector<PlanScratch> mThreadScratch;
    std::vector<std::unique_ptr<GlyphPainter>> mPainters;
    /// Units not drawn in mCandidatesPass, least recently drawn first, with that pass; those
    /// before mNextCandidate are used up.
    std::vector<std::pair<uint64_t, const LabelUnit*>> mCandidates;
    uint64_t mCandidatesPass = ~uint64_t(0);
    std::size_t mNextCandidate = 0;
};

} // namespace Orv
