// Where text units' pictures live between passes: the interface the renderer draws text through,
// the context its stores share, and the one place a cell mode names its store.
#pragma once
#include "render/LabelDrawList.h"
#include "render/TextRasteriser.h"
#include "render/TextStyle.h"

#include "Orv/Material.h"
#include "Orv/Texture.h"
#include "OrvLabel/OrvLabelManager.h"

#include <memory>
#include <vector>

namespace Orv {

class LabelObject;
class LabelUnit;
class TextDrawPool;
class TextPageArrays;
struct TextDrawJob;

/// One rectangle of a unit's text as drawn: where it lies in the unit's quad and where in which
/// page of its store.
struct TextQuad {
    /// Label pixels from the quad's top-left corner, x right and y down.
    float left = 0, top = 0, right = 0, bottom = 0;
    /// Texture rectangle in its page, 0 to 1.
    float texLeft = 0, texTop = 0, texRight = 0, texBottom = 0;
    uint32 page = 0; ///< the store's page, 0 the render buffer
    /// R, G, B, A the picture's texels are drawn in, before the unit's opacity: white for
    /// pictures in their own colours.
    uint8 colour[4] = {255, 255, 255, 255};
};

/// How the quads of a page are drawn.
struct TextPageDraw {
    bool layered = false;  ///< the page is layer `layer` of an array its material draws
    uint32 layer = 0;      ///< of the array
    bool coverage = false; ///< texels are the fill's and the rim's coverage
};

/// What the renderer shares with its text store. Owned by the renderer, which keeps it alive for
/// as long as the store and writes its settings before each use.
struct TextStoreContext {
    TextRasteriser* rasteriser = nullptr; ///< not owned; draws on the calling thread
    TextDrawPool* pool = nullptr;         ///< not owned; null: pictures drawn by `rasteriser`
    TexturePtr buffer;                    ///< the render buffer, page 0 of every store
    MaterialPtr bufferMaterial;           ///< draws the render buffer
    float textScale = 1.0f;               ///< em size to texels
    uint32 maxPages = 8;                  ///< at least 1; stores of one page keep one
    /// The packed mode's pages are layers of arrays, drawn through one binding.
    bool pageArray = false;
    /// The packed mode's text pictures are coverage that the vertices colour, in layers of an
    /// array; those that need colour (colour glyphs, a box) in colour layers.
    bool coverage = false;
    /// The packed mode's pages are layers of arrays that one material draws, with the pictures
    /// of picture units in an array of their own (TextPageArrays).
    bool oneBinding = false;
    uint64_t pass = 0; ///< the renderer's count of passes before this one
    /// Texel rectangles the store wrote this pass; the pass's draw list's, not owned.
    std::vector<LabelDirtyRect>* dirtyRects = nullptr;
    uint64_t rasterised = 0; ///< text pictures drawn since the renderer was made
};

/// Holds the pictures of text units: each text unit holds at most one place in the store, taken
/// by acquire and given back by release or when keepDrawn finds it not drawn. Units are keys and
/// are read only while they live: the renderer releases a unit before it goes.
class TextStore {
public:
    explicit TextStore(TextStoreContext& context) : mContext(context) {}
    virtual ~TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    /// Draws the unit's picture into a place of its own unless it holds one; false when no room
    /// is found. With `drawn` (the unit's picture, drawn by the pool) its size and pixels are used
    /// rather than laid out and drawn here. A failure gives back what was taken and leaves the
    /// unit as it was.
    virtual bool acquire(LabelUnit& unit, const TextDrawJob* drawn = nullptr) = 0;
    /// Gives back the unit's place; nothing when it holds none.
    virtual void release(LabelUnit& unit) = 0;
    /// Gives back every place.
    virtual void releaseAll() = 0;
    /// After the selection of pass `mContext.pass`: the units of the first `kept` objects of
    /// `listed` (the drawn ones and the ones fading out) keep what they hold; the store may take
    /// back the others' places.
    virtual void keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) = 0;
    /// Text units holding a place.
    virtual unsigned int count() const = 0;
    /// Gives every visible text unit of `drawOrder`'s objects its picture, in that order. An
    /// object whose unit finds no room stops there: that unit goes into `waiting` at the
    /// object's index and the units after it wait for a later pass.
    virtual void prepare(const std::vector<LabelObject*>& drawOrder,
                         std::vector<const LabelUnit*>& waiting);
    /// The rectangles the unit's text was last drawn as, up to `room` of them into `out`; returns
    /// how many there are. A store that draws each picture whole gives one.
    virtual uint32 quads(const LabelUnit& unit, TextQuad* out, uint32 room) const;
    /// Whether quads() gives pieces of the unit's picture, each with its own texture rectangle
    /// and colour, rather than the one picture the unit's quad shows.
    virtual bool piecewise() const { return false; }
    /// What draws page `page`; not owned, valid while the store lives.
    virtual Material* pageMaterial(uint32 page) const = 0;
    /// How page `page`'s quads are drawn: a 2D page of colour unless the store says otherwise.
    virtual TextPageDraw pageDraw(uint32) const { return {}; }
    /// The room the unit's text is laid out in.
    virtual TextFrame frame(const LabelUnit& unit) const = 0;
    /// The arrays whose layers are the store's pages; null where its pages are not layers. Not
    /// owned, valid while the store lives.
    virtual TextPageArrays* pageArrays() { return nullptr; }
    /// Stores with pages keep at most `mContext.maxPages`, dropping the ones beyond at once.
    virtual void maxPagesChanged() {}

    /// How the unit's text is dressed: its outline and background, in texels of its picture.
    TextStyle styleOf(const LabelUnit& unit) const;
    /// What a worker thread lays the unit's text out from (words, font, size, colour, frame,
    /// style and layout choices, the unit's own, alive while it is); nothing measured or drawn.
    TextDrawJob drawJobOf(const LabelUnit& unit) const;
    /// The size the unit's picture takes when drawn now, without drawing it.
    TextCellSize measure(const LabelUnit& unit) const;
    /// measure's size, laid out only for the rasteriser's laidOutGlyphs (TextRasteriser::shape).
    TextCellSize shape(const LabelUnit& unit) const;
    /// Gives the unit the size acquire would give it, without drawing or taking a place.
    void measureInto(LabelUnit& unit) const;

protected:
    /// The unit's texture rectangle, page and size from its picture's w x h texels at (x, y).
    void placeText(LabelUnit& unit, uint32 page, uint32 x, uint32 y, uint32 w, uint32 h) const;

    TextStoreContext& mContext; ///< the renderer's
};

/// The store of cell mode `mode`, the one place that names each: a new kind of store is a class
/// of its own plus its line here. Throws Exception (ERR_INVALIDPARAMS) for a value that is not a
/// LabelCellMode, the engine's exception when a store's resources cannot be made.
std::unique_ptr<TextStore> makeTextStore(LabelCellMode mode, TextStoreContext& context);

} // namespace Orv
