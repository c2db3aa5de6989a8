// The label renderer: runs a label pass for a view and keeps that view's record; owns the pass's
// stages: the selection (LabelSelection), the placement (LabelPlacement), the text store
// (TextStore) and the draw list builder; quads are built by QuadGeometry.
#pragma once
#include "render/LabelDrawListBuilder.h"
#include "render/LabelPass.h"
#include "render/LabelPicking.h"
#include "render/LabelPlacement.h"
#include "render/LabelRenderable.h"
#include "render/LabelSelection.h"
#include "render/LabelViewRecord.h"
#include "render/ObjectRenderState.h"
#include "render/PictureLayers.h"
#include "render/QuadGeometry.h"
#include "render/TextDrawPool.h"
#include "render/TextRasteriser.h"
#include "render/TextStore.h"
#include "render/TextStyle.h"
#include "render/UnitQuad.h"
#include "tree/LabelTreeListener.h"

#include "Orv/Camera.h"
#include "Orv/FrameListener.h"
#include "Orv/Matrix4.h"
#include "Orv/MovableObjectManualRender.h"
#include "Orv/Viewport.h"
#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelUnit.h"

namespace Orv {

class FixedCellStore;
class GlyphAtlas;
class LabelObject;
class TextPageSet;
class TextRasteriser;
struct TextFrame;

/// Turns the label tree into pictures. Owned by the manager; hooked on every set and registered
/// with the Root as a frame listener. A label pass (renderView) takes a view and gives a draw
/// list: selection, cell recycling, then the build stage. The engine's render callback is an
/// adapter: the first of a frame runs the pass for its camera and hands the list to the render
/// system, one draw a quad. Text units are drawn once into the text store of the cell mode
/// (TextStore): a cell of the render buffer (1024 x 1024 texels, 272 cells of 128 x 30) kept
/// while their object stays drawn (FixedCellStore), or in the packed mode a rectangle of its own
/// size in one of the render buffer's pages (PackedPageStore). A frame in which no pass ran
/// leaves nothing drawn, so picking answers for what that frame shows.
class LabelRenderer : public MovableObjectManualRender,
                      public FrameListener,
                      public Camera::Listener,
                      public Viewport::Listener,
                      public LabelTreeListener {
public:
    /// `manager` is the owner; its sets are the ones drawn.
    explicit LabelRenderer(LabelManager* manager);
    /// Takes itself off the Root's frame listeners and drops its texture and material.
    ~LabelRenderer() override;
    LabelRenderer(const LabelRenderer&) = delete;
    LabelRenderer& operator=(const LabelRenderer&) = delete;

    /// The label pass for `view`: selects, places and builds every drawn quad into the draw list,
    /// which it returns (valid until the next pass). Picking then answers for this pass.
    const LabelDrawList& renderView(const LabelView& view);
    /// Hands the last pass's draw list to the engine through `sceneManager`, one draw a quad.
    void submitDrawList(SceneManager* sceneManager);
    /// The last pass's draw list.
    const LabelDrawList& getDrawList() const { return mRecord.drawList; }
    /// The view of the last pass.
    const LabelView& getView() const { return mRecord.view; }

    // Engine hooks.
    /// The first call of a frame runs the pass with `camera` through its viewport and submits it.
    void manualRender(MovableObject* object, Camera* camera, SceneManager* sceneManager) override;
    bool frameStarted(const FrameEvent& evt) override;
    bool frameEnded(const FrameEvent& evt) override;
    void cameraDestroyed(Camera* camera) override;
    /// Makes `camera` the last pass's camera, heard from until it goes or another takes over.
    void watchCamera(Camera* camera);
    /// Drops the viewport's record (with a pass per viewport).
    void viewportDestroyed(Viewport* viewport) override;

    /// Off at first: the first render callback of a frame runs the one pass. On: the first
    /// callback of each viewport in a frame runs that viewport's pass, with a record of its own;
    /// the frame's passes keep every picture any of them drew. Switching forgets every record.
    void setPassPerViewport(bool on);
    bool getPassPerViewport() const { return mPassPerViewport; }
    /// The record of the last pass through `viewport` (with a pass per viewport; without, the
    /// one record when its pass drew through `viewport`); null when there is none.
    const LabelViewRecord* findRecord(const Viewport* viewport) const;
    /// pickAtScreen for the last pass through `viewport`; null without one.
    LabelUnit* pickAtScreen(int x, int y, const Viewport* viewport) const;
    /// pickByRay for the last pass through `viewport`; null without one.
    LabelUnit* pickByRay(const Ray& ray, const Viewport* viewport) const;

    // The tree's listener, as the manager makes it (LabelRendererTreeListener.cpp).
    void setMade(LabelSet& set) override;
    void setRulesChanged(const LabelSet& set) override;
    void objectRulesChanged(const LabelObject& object) override;
    void objectPositioned(const LabelObject& object, const Vector3& world) override;
    void unitPictureVoid(LabelUnit* unit) override;
    void unitWordsChanged(const LabelUnit& unit) override;
    void pictureChosen(const LabelUnit& unit, const PictureCell& cell) override;
    uint32 unitWidth(const LabelUnit& unit) const override;
    uint32 unitHeight(const LabelUnit& unit) const override;
    int anchorUsed(const LabelObject& object) const override;
    void objectDestroyed(LabelObject* object) override { forgetObject(object); }
    void objectsDestroyed(const std::map<String, LabelObject*>& objects) override {
        forgetObjects(objects);
    }
    void allObjectsDestroyed() override { forgetAllObjects(); }
    void pictureMade(const Material& material) override { prepareDraws(material); }

    // Behind the manager's members.
    unsigned short getMaxRenderNum() const {
        return static_cast<unsigned short>(mPass.maxRenderNum);
    }
    void setMaxRenderNum(unsigned short num);
    /// A mode or ratio that changes the em scale of text frees every cell.
    void setSizeMode(LabelSizeMode mode);
    LabelSizeMode getSizeMode() const { return mPass.sizeMode; }
    void setPixelRatio(float ratio);
    float getPixelRatio() const { return mPass.pixelRatio; }
    /// Objects the last pass chose to draw: the first this many of the render list. An object
    /// whose text waits for a cell or room counts, as selection fixes the number before any text
    /// is drawn; getDrawnObjectNum counts what drew.
    unsigned int getCurrRendNum() const { return mRecord.renderList.drawnCount(); }
    /// Objects of which the last pass drew at least one quad.
    unsigned int getDrawnObjectNum() const { return mRecord.drawnObjects; }
    void setDeclutter(bool declutter) { mPass.declutter = declutter; }
    bool getDeclutter() const { return mPass.declutter; }
    /// See LabelPlacement::kMaxDeclutterPadding.
    static constexpr float kMaxDeclutterPadding = LabelPlacement::kMaxDeclutterPadding;
    /// See LabelPlacement::setDeclutterPadding.
    void setDeclutterPadding(float px) { mPlacement.setDeclutterPadding(px); }
    float getDeclutterPadding() const { return mPlacement.getDeclutterPadding(); }
    /// See LabelManager::setPicturesApart.
    void setPicturesApart(bool apart) { mPlacement.setPicturesApart(apart); }
    bool getPicturesApart() const { return mPlacement.getPicturesApart(); }
    /// See LabelManager::setHoldPlaces.
    void setHoldPlaces(bool hold) { mPlacement.setHoldPlaces(hold); }
    bool getHoldPlaces() const { return mPlacement.getHoldPlaces(); }
    /// See LabelManager::setKeptPriorityMargin.
    void setKeptPriorityMargin(int margin) { mPlacement.setKeptPriorityMargin(margin); }
    int getKeptPriorityMargin() const { return mPlacement.getKeptPriorityMargin(); }
    /// See LabelManager::setEntryMargin.
    void setEntryMargin(float px) { mPlacement.setEntryMargin(px); }
    float getEntryMargin() const { return mPlacement.getEntryMargin(); }
    /// See LabelManager::setSteadyPlaces.
    void setSteadyPlaces(bool steady) { mPlacement.setSteadyPlaces(steady); }
    bool getSteadyPlaces() const { return mPlacement.getSteadyPlaces(); }
    /// Seconds labels fade in and out over with decluttering on; 0 for none. See FadeTracker.
    void setFadeTime(float seconds) { mPlacement.fades().setFadeTime(seconds); }
    float getFadeTime() const { return mPlacement.fades().getFadeTime(); }
    /// See LabelSelection::setKeepPartlyInView.
    void setKeepPartlyInView(bool keep) { mSelection.setKeepPartlyInView(keep); }
    bool getKeepPartlyInView() const { return mSelection.getKeepPartlyInView(); }
    /// See LabelPlacement::setKeepPlaced.
    void setKeepPlaced(bool keep) { mPlacement.setKeepPlaced(keep); }
    /// Whether, with decluttering on, the draws of a pass go out grouped by material wherever
    /// that cannot change the picture (on at first; off only to compare).
    void setGroupDraws(bool group) { mGroupDraws = group; }
    /// Forgets a destroyed object: it leaves the render list in constant time (LabelRenderList)
    /// and the draw list's record of what was drawn.
    void forgetObject(LabelObject* object);
    /// Forgets objects about to be destroyed together (a set's): constant time per object plus
    /// one sweep of the drawn objects behind the nearest of them or the first earlier gap.
    void forgetObjects(const std::map<String, LabelObject*>& objects);
    /// Forgets every object at once, before the whole tree goes.
    void forgetAllObjects();
    /// See pickByRay(const LabelViewRecord&, const Ray&).
    LabelUnit* pickByRay(const Ray& ray) const { return Orv::pickByRay(mRecord, ray); }
    /// See pickAtScreen(const LabelViewRecord&, int, int); after a pass the engine ran, null too
    /// once its camera has left every viewport.
    LabelUnit* pickAtScreen(int x, int y) const;
    /// The last pass's record.
    const LabelViewRecord& getRecord() const { return mRecord; }
    /// Writes the render buffer to `path` and hands the buffer's address to `notice`, which runs
    /// while the buffer is locked; the buffer is unlocked on every path. The handler may destroy
    /// the manager (nothing of the renderer is touched after it returns); a frame it draws throws
    /// when a text unit needs a cell, and leaves every unit as it was. Throws Exception
    /// (ERR_INVALID_STATE) while the packed mode's pages are layers of arrays.
    void saveRenderBuf(const String& path, const LabelManager::NoticeHandler& notice);

    /// The rasteriser reads the installed families again.
    void reloadFonts();

    /// Switching gives back every cell and rectangle and drops the pages beyond the first.
    void setCellMode(LabelCellMode mode);
    LabelCellMode getCellMode() const { return mCellMode; }
    void setMaxRenderPages(unsigned int pages);
    unsigned int getMaxRenderPages() const;
    /// In the packed mode, switching either gives back every rectangle and makes the store anew.
    void setPageArray(bool on);
    bool getPageArray() const { return mText.pageArray; }
    void setCoverageText(bool on);
    bool getCoverageText() const { return mText.coverage; }
    /// See LabelManager::setOneBinding; in the packed mode, switching makes the store anew.
    void setOneBinding(bool on);
    bool getOneBinding() const { return mText.oneBinding; }
    /// The pictures the one binding holds in its picture array (inactive without it).
    const PictureLayers& getPictureLayers() const { return mPictures; }
    void setTextThreads(unsigned int threads);
    unsigned int getTextThreads() const;
    /// Text units holding a cell (fixed mode) or a rectangle (packed mode).
    unsigned int getCellsInUse() const { return mTextStore->count(); }
    /// The packed mode's pages and rectangles; page 0 is the render buffer. In the packed mode
    /// only.
    const TextPageSet& getPages() const;
    /// The glyph mode's atlas; only in that mode.
    const GlyphAtlas& getGlyphAtlas() const;
    /// Pages the packed mode has made; at least 1.
    unsigned int getPageCount() const;
    /// The share of page `page`'s area its rectangles hold, 0 to 1; 0 for a page that is not there.
    float getPageUse(unsigned int page) const;
    /// Makes the faces of the font file at `path` usable by family name, then draws every text
    /// unit again; false with the reason in `reason` when the file gives no face.
    bool addFontFile(const String& path, std::string& reason);
    /// The room the unit's text is laid out in, in the current mode.
    TextFrame textFrame(const LabelUnit& unit) const { return mTextStore->frame(unit); }
    /// The size the unit's picture takes when drawn now, without drawing it.
    TextCellSize measureText(const LabelUnit& unit) { return mTextStore->measure(unit); }

    /// The text store of the current cell mode.
    const TextStore& getTextStore() const { return *mTextStore; }
    /// The fixed mode's cell pool: takes the first free cell for `unit` without drawing; false
    /// when none is free, or in the packed mode.
    bool allocCell(LabelUnit* unit);
    /// The unit's picture is void: its cell or rectangle goes back and its quads leave the
    /// draw list.
    void freeUnitCell(LabelUnit* unit);
    /// Gives back every cell and rectangle.
    void resetCells() { mTextStore->releaseAll(); }
    /// Texel of a fixed cell's top-left corner: cells run row by row from the buffer's top-left
    /// corner, 8 to a row.
    void getCellOrigin(uint32 cell, uint32& x, uint32& y) const;
    /// The text store keeps what the objects drawn or fading out this pass hold
    /// (TextStore::keepDrawn).
    void recycleCells();

    // The render pass.
    /// The selection stage alone: see LabelSelection::selectVisible.
    bool selectVisible(const LabelView& view);
    /// Every unit of the drawn objects, farthest object first, into the draw list.
    bool drawLabels();
    /// The pass a unit of `set` is drawn with: the material's first, or for a set with the depth
    /// check the one tested at the anchor (made from the first on first use, in the material).
    Pass* materialPass(Material& material, const LabelSet& set);
    /// Readies the render system for draws with the material's first pass and with the pass
    /// materialPass would make from it for a set with the depth check, before any frame draws them
    /// (nothing on the null system). Failures are left for the draws to meet.
    static void prepareDraws(const Material& material);
    /// How the unit's text is dressed: its outline and background, in texels of its picture.
    TextStyle textStyleOf(const LabelUnit& unit) const { return mTextStore->styleOf(unit); }
    /// See TextStore::acquire.
    bool genTextCell(LabelUnit* unit) { return mTextStore->acquire(*unit); }
    /// See TextStore::measureInto.
    void measureTextUnit(LabelUnit* unit) { mTextStore->measureInto(*unit); }
    /// QuadGeometry::buildQuad against the last pass's view and this renderer's modes.
    bool buildQuad(const LabelObject& object, LabelUnit& unit, UnitQuad& quad) {
        return QuadGeometry::buildQuad(mPass.quadView(mRecord.view), object, unit, quad);
    }
    /// QuadGeometry::projectQuad against the last pass's view and this renderer's modes.
    bool projectQuad(const LabelObject& object, const UnitQuad& quad, ScreenRect& rect) {
        return QuadGeometry::projectQuad(mPass.quadView(mRecord.view), object, quad, rect);
    }
    /// QuadGeometry::unitRect against the last pass's view and this renderer's modes.
    bool unitRect(const LabelObject& object, LabelUnit& unit, ScreenRect& rect) {
        return QuadGeometry::unitRect(mPass.quadView(mRecord.view), object, unit, rect);
    }

    // Read-only views for tools and tests.
    /// The fixed mode's free cells, used front first; every cell in the packed mode.
    const std::vector<uint32>& getFreeCells() const;
    /// The fixed mode's held cells; none in the packed mode.
    const std::map<LabelUnit*, uint32>& getUnitCells() const;
    /// Objects selected in the last pass; the first getCurrRendNum() are the drawn ones, nearest
    /// first (see LabelRenderList::objects).
    const std::vector<LabelObject*>& getRenderList() const { return mRecord.renderList.objects(); }
    /// The camera of the last pass the engine ran; null for a pass a host ran, or once destroyed.
    Camera* getLastCamera() const { return mCamera; }
    const TexturePtr& getBufferTexture() const { return mBufferTexture; }
    const MaterialPtr& getBufferMaterial() const { return mBufferMaterial; }
    const LabelRenderable& getRenderable() const { return mRenderable; }
    /// Text units drawn into cells since the renderer was made.
    uint64_t getRasterisedCount() const { return mText.rasterised; }
    /// Render passes run since the renderer was made.
    uint64_t getPassCount() const { return mPass.count; }

    /// See LabelRenderList::kShortMove.
    static constexpr uint32 kShortMove = LabelRenderList::kShortMove;
    static constexpr const char* kTextureName = "OrvLabelManualRenderTexture010";
    static constexpr const char* kMaterialName = "OrvLabelManualRenderMaterial010";
    static constexpr uint32 kBufferWidth = 1024;  ///< texels
    static constexpr uint32 kBufferHeight = 1024; ///< texels

private:
    /// The text scale from the mode and ratio; a change frees every cell.
    void updateTextScale();
    /// Applies `change` to mText; in the packed mode the store is made anew with it.
    template <class Change> void changeStore(Change change);
    /// The fixed mode's store; null in the packed mode.
    const FixedCellStore* fixedCells() const;

    LabelRenderable mRenderable{true};
    MaterialPtr mBufferMaterial;
    TexturePtr mBufferTexture;
    std::unique_ptr<TextRasteriser> mRasteriser;
    std::unique_ptr<TextDrawPool> mTextPool; // null: pictures drawn by mRasteriser alone
    /// What the store shares with the renderer: its rasteriser, pool and buffer, the text scale
    /// (em size to texels: the ratio in LSM_SCREEN_PIXELS, else 1), the pass and the count drawn.
    TextStoreContext mText;
    /// The cell mode's, made from mText, which outlives it.
    std::unique_ptr<TextStore> mTextStore;
    /// Pictures in the store's picture array, with one binding; reset with every new store.
    PictureLayers mPictures;
    /// mTextStore is new: the pictures start again in its arrays, where it has one binding.
    void takeNewStore(std::unique_ptr<TextStore> store);
    bool mRenderedThisFrame = false;
    /// The last pass's record: what picking reads. With a pass per viewport, that of
    /// mRecordViewport; the others wait in mViewRecords.
    LabelViewRecord mRecord;
    LabelPass mPass;
    LabelSelection mSelection; ///< reads mPass, fills mRecord, hands mPlacement its batches
    LabelPlacement mPlacement; ///< reads mPass and mSelection's list, fills mRecord
    /// With a pass per viewport: each viewport's record but mRecordViewport's, whose entry holds
    /// a spare swapped with mRecord. An entry lives as long as its viewport (not owned).
    std::unordered_map<const Viewport*, LabelViewRecord> mViewRecords;
    Viewport* mRecordViewport = nullptr; ///< not owned: whose record mRecord is; null for none
    bool mPassPerViewport = false;
    uint64_t mFrameCount = 0; ///< frames started since the renderer was made
    /// The pass count when this frame started: with a pass per viewport, the pass the text store
    /// stamps what the frame's passes draw with, so that none of them takes back another's.
    uint64_t mFrameFirstPass = 0;
    /// Swaps the record of `viewport` into mRecord, the one there back into its entry.
    void takeRecordOf(Viewport* viewport);
    /// Marks the objects this view's last pass placed as placed in the last pass, after a pass of
    /// another view: a pass number of its own, then those objects stamped with it.
    void markPlacedOfView();
    /// With a pass per viewport, the objects whose pictures a pass keeps: its own kept ones,
    /// then every other view's. Not owned; valid inside recycleCells.
    std::vector<LabelObject*> mKeptObjects;
    /// Forgets destroyed objects in the records of the other viewports: their render lists are
    /// emptied, their quads of `forgotten` objects dropped.
    template <class Forgotten> void forgetInOtherViews(Forgotten forgotten);
    bool mEnginePass = false; ///< whether the engine's render callback ran the last pass
    /// The quads of the draw list showing `unit` or objects of `objects` are forgotten.
    void forgetDrawnUnit(const LabelUnit* unit);
    void forgetDrawnObject(const LabelObject* object);
    /// Not owned, farthest first; room for the pass's maxRenderNum. Read only inside drawLabels,
    /// which fills it first, so a destroyed object never has to leave it.
    std::vector<LabelObject*> mDrawOrder;
    /// Per drawn object, in draw order: whether it fades out this pass (drawn, not picked).
    std::vector<bool> mDrawFadingOut;
    /// Per drawn object, in draw order: the first unit that waits for a cell, or null.
    std::vector<const LabelUnit*> mWaitingUnit;
    /// Not owned: the last pass's camera, heard from so that it is null once destroyed.
    Camera* mCamera = nullptr;
    LabelManager* mManager; ///< not owned: the owner
    LabelCellMode mCellMode = LCM_FIXED;

    bool mGroupDraws = true;
    /// Objects fading out this pass, drawn but not picked: in the render list right after the
    /// drawn ones; 0 in a pass without decluttering.
    uint32 fadingCount() const { return mPass.declutter ? mPlacement.fadingCount() : 0; }

    LabelDrawListBuilder mBuilder;
    /// mDrawOrder and mDrawFadingOut from the render list: the drawn and the fading out,
    /// farthest first.
    void takeDrawOrder(const std::vector<LabelObject*>& listed);
    /// Hands the quad to the builder; an `unpicked` quad (of an object fading out) is drawn but
    /// not picked. `colour` (R, G, B, A, not owned; null for opaque white) is scaled by the
    /// unit's opacity; `whole` (not owned) is the unit's quad picking meets instead of this one.
    /// `pictureLayer`: a picture quad of the one binding's picture array, in that layer.
    void addQuad(const LabelObject& object, const LabelUnit& unit, const UnitQuad& quad,
                 Material* material, uint32 page, bool unpicked, const uint8* colour = nullptr,
                 const UnitQuad* whole = nullptr, uint32 pictureLayer = kNoPictureLayer);
    static constexpr uint32 kNoPictureLayer = ~0u;
    /// A picture unit's quad drawn from the one binding's picture array; false when the unit
    /// draws with its own material.
    bool addLayeredPicture(const LabelObject& object, const LabelUnit& unit, UnitQuad quad,
                           bool fadingOut);
    /// A text unit whose store draws it in pieces: each of its store's quads as a piece of
    /// `quad`, in its colour; true when one was.
    bool addTextPieces(const LabelObject& object, const LabelUnit& unit, const UnitQuad& quad,
                       bool fadingOut);
    /// Room in the draw list for every piece of the drawn objects' text at once, so that a
    /// pass of millions of pieces does not grow the list by doubling (holding up to twice what
    /// it needs, three times while it grows).
    void reserveTextPieces();
    /// Working storage of addTextPieces, kept from unit to unit.
    std::vector<TextQuad> mTextPieces;
    /// The drawn object at `drawIndex` of mDrawOrder: each visible unit up to the first that
    /// waits for a cell is built and handed to the builder; true when one was.
    bool drawObjectUnits(std::size_t drawIndex);
    /// What the unit draws with: its store page's material for text, its own for a picture,
    /// none for an unknown kind. Not owned. `page` is the text's store page, else kNoPage.
    Material* unitMaterial(const LabelUnit& unit, uint32& page) const;

    /// Every text unit's size is to be measured anew: the rule that gives it has changed.
    void forgetTextSizes();
};

} // namespace Orv
