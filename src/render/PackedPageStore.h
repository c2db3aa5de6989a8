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
/// draw order, so that rectangles, pages and pixels come out as they do one unit at a time.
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
    /// prepare with the text pool.
    void prepareInPool(const std::vector<LabelObject*>& drawOrder,
                       std::vector<const LabelUnit*>& waiting);
    /// Pictures a repack moved take their new places; in layers, drawn there again. True when
    /// a picture was drawn, so that the rasteriser's layout is another's.
    bool placeMoved();
    /// Draws the unit's laid-out picture, or copies `drawn`'s, with its gutter into its place.
    void upload(const TextPageSet::Held& place, uint32 w, uint32 h, LabelUnit& unit,
                const TextDrawJob* drawn);
    /// Sends the layers written so far to the render system, which lets their CPU copy go.
    void sendPending();
    /// The kind of page the unit's laid-out picture (or `drawn`) goes into.
    TextPageKind kindOf(const TextDrawJob* drawn) const;

    /// The pages' arrays when they are layers; null for 2D pages.
    std::unique_ptr<TextPageArrays> mArrays;
    bool mCoverage; ///< pictures that need no colour are coverage
    std::unique_ptr<TextPageSet> mPages;
    std::size_t mPendingBytes = 0; ///< of layers written since they were last sent
    /// What a unit that found no room was measured as.
    struct WaitingSize {
        TextCellSize size;
        TextPageKind kind;
    };
    /// Measured sizes of units that found no room; dropped when one gets room or is released.
    std::unordered_map<const LabelUnit*, WaitingSize> mWaitingSizes;
    std::vector<TextDrawJob> mTextJobs;          // a run's new pictures; valid until the next run
    std::vector<const LabelUnit*> mTextJobUnits; // whose picture each of mTextJobs is
    std::vector<std::size_t> mFirstTextJob;      // of each object of the run, into mTextJobs
};

} // namespace Orv
