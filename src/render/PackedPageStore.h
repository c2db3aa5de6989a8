// The packed cell mode's text store: each unit's picture whole in a rectangle of its own size in
// one of the render buffer's pages.
#pragma once
#include "render/TextDrawPool.h"
#include "render/TextPageSet.h"
#include "render/TextStore.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Orv {

/// Rectangles of the pages of a TextPageSet, page 0 the render buffer. A unit keeps its
/// rectangle after its object stops being drawn, until the room is needed. With a text pool the
/// new pictures of a run of objects are drawn together on its threads, then placed one by one in
/// draw order while the pool draws the next run, so that rectangles, pages and pixels come out
/// as they do one unit at a time.
/// With `context.pageArray`, `context.coverage` or `context.oneBinding` the pages are layers of
/// TextPageArrays (the
/// render buffer is not used), and with `context.coverage` a picture that needs no colour is
/// coverage in a coverage layer; pictures a repack moves are drawn again, the layers keeping no
/// copy to move them from.
class PackedPageStore : public TextStore {
public:
    /// Page 0 is `context.buffer`, or the first layer; at most `context.maxPages` pages.
    explicit PackedPageStore(TextStoreContext& context);

    bool acquire(LabelUnit& unit, const TextDrawJob* drawn = nullptr) override;
    void release(LabelUnit& unit) override;
    void releaseAll() override;
    /// The kept objects' units mark their rectangles as drawn in this pass; the others stay
    /// until their room is needed.
    void keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) override;
    unsigned int count() const override {
        return static_cast<unsigned int>(mPages->getHeldCount());
    }
    /// With a text pool, the new pictures drawn on its threads a run at a time.
    void prepare(const std::vector<LabelObject*>& drawOrder,
                 std::vector<const LabelUnit*>& waiting) override;
    Material* pageMaterial(uint32 page) const override {
        return mPages->getPage(page).material.get();
    }
    TextPageDraw pageDraw(uint32 page) const override;
    /// A picture and its gutter fill at most a page.
    TextFrame frame(const LabelUnit& unit) const override;
    void maxPagesChanged() override { mPages->setMaxPages(mContext.maxPages); }
    TextPageArrays* pageArrays() override { return mArrays.get(); }

    const TextPageSet& getPages() const { return *mPages; }

private:
    /// New pictures of a run of objects of the draw order, drawn together on the text pool.
    struct TextRun {
        std::vector<TextDrawJob> jobs;       ///< valid until the run is gathered again
        std::vector<const LabelUnit*> units; ///< whose picture each job is
        std::vector<std::size_t> firstJob;   ///< of each object of the run, into jobs
        std::size_t first = 0, end = 0;      ///< the run's objects, into the draw order
    };
    /// prepare with the text pool.
    void prepareInPool(const std::vector<LabelObject*>& drawOrder,
                       std::vector<const LabelUnit*>& waiting);
    /// The run of the objects from `first` on that have up to kTextRun new pictures.
    void gatherRun(const std::vector<LabelObject*>& drawOrder, std::size_t first, TextRun& run);
    /// Places the run's units in draw order, with the pictures the pool drew for them.
    void placeRun(const std::vector<LabelObject*>& drawOrder, TextRun& run,
                  std::vector<const LabelUnit*>& waiting);
    /// Pictures a repack moved take their new places; in layers, drawn there again. True when
    /// a picture was drawn, so that the rasteriser's layout is another's.
    bool placeMoved();
    /// Draws the unit's laid-out picture, or copies `drawn`'s, with its gutter into its place.
    void upload(const TextPageSet::Held& place, uint32 w, uint32 h, LabelUnit& unit,
                const TextDrawJob* drawn);
    /// Draws the picture (the unit's laid-out one, or `drawn`'s) and its gutter, the w + 1 x
    /// h + 1 of `box`, into `pixels`, rows `pitch` bytes apart.
    void drawPicture(uint8* pixels, std::size_t pitch, const Box& box, LabelUnit& unit,
                     const TextDrawJob* drawn, bool coverage);
    /// Draws the picture into `box` of a 2D page's CPU copy.
    void drawInto(Texture& texture, const Box& box, LabelUnit& unit, const TextDrawJob* drawn,
                  bool coverage);
    /// Draws the picture into mPicture and writes it straight into the render system's layer:
    /// the layers' CPU copy is left alone, where writing it would fault fresh pages in for
    /// every picture and send them again. Where the render system keeps no copy (null), the
    /// CPU copy takes it.
    void uploadToLayer(Texture& texture, const Box& box, LabelUnit& unit, const TextDrawJob* drawn,
                       bool coverage);
    /// The kind of page the unit's laid-out picture (or `drawn`) goes into.
    TextPageKind kindOf(const TextDrawJob* drawn) const;

    /// The pages' arrays when they are layers; null for 2D pages.
    std::unique_ptr<TextPageArrays> mArrays;
    bool mCoverage; ///< pictures that need no colour are coverage
    std::unique_ptr<TextPageSet> mPages;
    std::vector<uint8> mPicture; ///< the picture uploadToLayer writes; kept for the next
    /// What a unit that found no room was measured as.
    struct WaitingSize {
        TextCellSize size;
        TextPageKind kind;
    };
    /// Measured sizes of units that found no room; dropped when one gets room or is released.
    std::unordered_map<const LabelUnit*, WaitingSize> mWaitingSizes;
    TextRun mRuns[2]; ///< one drawn on the pool while the other is placed
};

} // namespace Orv
