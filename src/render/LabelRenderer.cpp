// LabelRenderer's core: construction of the render buffer and its material, the per-frame pass
// order, host settings, destruction notices from the tree, the text store and saving the buffer.
#include "render/LabelRenderer.h"

#include "render/FixedCellStore.h"
#include "render/FontFiles.h"
#include "render/GlyphAtlasStore.h"
#include "render/PackedPageStore.h"
#include "render/TextPageArrays.h"
#include "render/TextRasteriser.h"

#include "engine/core/Assert.h"

#include "Orv/Exception.h"
#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Image.h"
#include "Orv/Material.h"
#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/Root.h"
#include "Orv/SceneManager.h"
#include "Orv/TextureManager.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/ObjectRenderState.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orv {

namespace {

/// Drops what the record's pass drew and listed; its storage stays for the next pass.
void emptyRecord(LabelViewRecord& record) {
    record.drawList.clear();
    record.drawnObjects = 0;
    record.renderList.clear();
    record.keptObjects = 0;
}

} // namespace

static_assert(FixedCellStore::kCellsPerRow * TextRasteriser::kCellWidth ==
                      LabelRenderer::kBufferWidth &&
                  FixedCellStore::kCellRows * TextRasteriser::kCellHeight <=
                      LabelRenderer::kBufferHeight,
              "the fixed cells tile the render buffer");

LabelRenderer::LabelRenderer(LabelManager* manager)
    : mSelection(*manager, mPass, mRecord, mPlacement),
      mPlacement(mPass, mRecord, mSelection.selected()), mManager(manager) {
    mPass.bufferWidth = kBufferWidth;
    mPass.bufferHeight = kBufferHeight;
    mRasteriser = std::make_unique<TextRasteriser>();

    // What this constructor registers with the engine it takes back when it fails, so that the
    // next attempt finds the names free.
    createPageResources(kTextureName, kMaterialName, kBufferWidth, kBufferHeight, mBufferTexture,
                        mBufferMaterial);
    try {
        mRenderable.mRenderMaterial = mBufferMaterial;
        mText.rasteriser = mRasteriser.get();
        mText.buffer = mBufferTexture;
        mText.bufferMaterial = mBufferMaterial;
        mText.dirtyRects = &mRecord.drawList.dirtyRects;
        takeNewStore(makeTextStore(mCellMode, mText));

        mDrawOrder.reserve(mPass.maxRenderNum);
        // The render buffer's GL texture and the label draws' pipeline states are made now, not
        // in the first pass.
        prepareDraws(*mBufferMaterial);
    } catch (...) {
        if (mBufferMaterial)
            MaterialManager::getSingleton().remove(kMaterialName);
        if (mBufferTexture)
            TextureManager::getSingleton().remove(kTextureName);
        throw;
    }
}

LabelRenderer::~LabelRenderer() {
    if (Root* root = Root::getSingletonPtr())
        root->removeFrameListener(this);
    if (mCamera)
        mCamera->removeListener(this);
    for (const auto& entry : mViewRecords)
        const_cast<Viewport*>(entry.first)->removeListener(this);
    mTextStore.reset();
    mText.buffer.reset();
    mText.bufferMaterial.reset();
    // Only the resources this renderer made: a host may have re-registered the names since.
    MaterialManager* materials = MaterialManager::getSingletonPtr();
    if (materials && materials->getByName(mBufferMaterial->getName()) == mBufferMaterial)
        materials->remove(mBufferMaterial->getName());
    TextureManager* textures = TextureManager::getSingletonPtr();
    if (textures && textures->getByName(mBufferTexture->getName()) == mBufferTexture)
        textures->remove(mBufferTexture->getName());
    mRasteriser.reset();
}

void LabelRenderer::manualRender(MovableObject*, Camera* camera, SceneManager* sceneManager) {
    Viewport* viewport = camera->getViewport();
    if (mPassPerViewport && viewport) {
        const LabelViewRecord* record = findRecord(viewport);
        if (record && record->pass != 0 && record->frame == mFrameCount)
            return;
        takeRecordOf(viewport);
    } else if (mRenderedThisFrame) {
        return;
    }
    renderView(LabelView::fromCamera(*camera, camera->getViewport()));
    mEnginePass = true;
    watchCamera(camera);
    mRecord.screenPicks = true;
    submitDrawList(sceneManager);
    mRenderedThisFrame = true;
}

const LabelDrawList& LabelRenderer::renderView(const LabelView& view) {
    mEnginePass = false;
    mRecord.screenPicks = true;
    mRecord.picksDrawn =
        mPass.declutter || mCellMode != LCM_FIXED || mPass.sizeMode == LSM_SCREEN_PIXELS;
    if (mPassPerViewport) {
        markPlacedOfView();
        mText.pass = mFrameFirstPass;
    }
    selectVisible(view);
    recycleCells();
    drawLabels();
    mText.pass = ++mPass.count;
    mRecord.frame = mFrameCount;
    mRecord.pass = mPass.count;
    mRecord.placed = mPass.declutter;
    return mRecord.drawList;
}

bool LabelRenderer::selectVisible(const LabelView& view) {
    mPass.text = mTextStore.get();
    return mSelection.selectVisible(view);
}

LabelUnit* LabelRenderer::pickAtScreen(int x, int y) const {
    // The viewport the engine's pass drew through must still be there to be pointed at.
    if (mEnginePass && !(mCamera && mCamera->getViewport()))
        return nullptr;
    return Orv::pickAtScreen(mRecord, x, y);
}

void LabelRenderer::submitDrawList(SceneManager* sceneManager) {
    // Each quad is drawn at once, as the engine's render callback always drew them; the gl
    // system merges consecutive draws of one state, so a command still costs about one GL call.
    for (const LabelDrawCommand& command : mRecord.drawList.commands)
        for (uint32 quad = command.first; quad < command.first + command.count; ++quad) {
            mRenderable.setQuad(mRecord.drawList, quad, command.layered, command.vertexUnits);
            sceneManager->_injectRenderWithPass(command.pass, &mRenderable);
        }
}

bool LabelRenderer::frameStarted(const FrameEvent& evt) {
    mRenderedThisFrame = false;
    ++mFrameCount;
    mFrameFirstPass = mPass.count;
    mPlacement.fades().frameStarted(evt.timeSinceLastFrame);
    return true;
}

bool LabelRenderer::frameEnded(const FrameEvent&) {
    if (!mRenderedThisFrame)
        forgetAllObjects();
    return true;
}

void LabelRenderer::watchCamera(Camera* camera) {
    if (camera == mCamera)
        return;
    if (mCamera)
        mCamera->removeListener(this);
    if (camera)
        camera->addListener(this);
    mCamera = camera;
}

void LabelRenderer::cameraDestroyed(Camera* camera) {
    if (camera != mCamera)
        return;
    mCamera = nullptr;
    mRecord.screenPicks = false;
}

void LabelRenderer::setMaxRenderNum(unsigned short num) {
    mPass.maxRenderNum = num;
    mDrawOrder.reserve(mPass.maxRenderNum);
}

void LabelRenderer::setSizeMode(LabelSizeMode mode) {
    if (mode != LSM_DISTANCE && mode != LSM_SCREEN_PIXELS)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Label size mode " + std::to_string(int(mode)) + " is not a LabelSizeMode",
                   "LabelManager::setSizeMode");
    mPass.sizeMode = mode;
    updateTextScale();
}

void LabelRenderer::setPixelRatio(float ratio) {
    if (!(std::isfinite(ratio) && ratio >= 0.25f && ratio <= 8.0f))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Pixel ratio " + std::to_string(ratio) + " must be finite and lie in [0.25, 8]",
                   "LabelManager::setPixelRatio");
    mPass.pixelRatio = ratio;
    updateTextScale();
}

void LabelRenderer::updateTextScale() {
    const float scale = mPass.sizeMode == LSM_SCREEN_PIXELS ? mPass.pixelRatio : 1.0f;
    if (scale == mText.textScale)
        return;
    // Every cell was drawn, and every size measured, at the old scale.
    mText.textScale = scale;
    resetCells();
    forgetTextSizes();
}

template <class Forgotten> void LabelRenderer::forgetInOtherViews(Forgotten forgotten) {
    for (auto& entry : mViewRecords) {
        if (entry.first == mRecordViewport)
            continue;
        LabelViewRecord& record = entry.second;
        // An object's key to a render list is that of the last pass that listed it, so another
        // view's list cannot find it: the list goes, the view's next pass lists anew.
        record.renderList.clear();
        record.keptObjects = 0;
        for (LabelDrawnQuad& quad : record.drawList.quads)
            if (quad.object && forgotten(quad.object))
                quad = LabelDrawnQuad();
    }
}

void LabelRenderer::forgetObject(LabelObject* object) {
    if (mRecord.renderList.forget(object))
        forgetDrawnObject(object);
    forgetInOtherViews([object](const LabelObject* drawn) { return drawn == object; });
}

void LabelRenderer::forgetObjects(const std::map<String, LabelObject*>& objects) {
    mRecord.renderList.forgetAll(objects,
                                 [this](const LabelObject* drawn) { forgetDrawnObject(drawn); });
    forgetInOtherViews([&objects](const LabelObject* drawn) {
        const auto found = objects.find(drawn->getName());
        return found != objects.end() && found->second == drawn;
    });
}

void LabelRenderer::forgetDrawnObject(const LabelObject* object) {
    for (LabelDrawnQuad& quad : mRecord.drawList.quads)
        if (quad.object == object)
            quad = LabelDrawnQuad();
}

void LabelRenderer::forgetDrawnUnit(const LabelUnit* unit) {
    // Another viewport's pass may have drawn it before the last one.
    for (auto& entry : mViewRecords)
        if (entry.first != mRecordViewport)
            for (LabelDrawnQuad& quad : entry.second.drawList.quads)
                if (quad.unit == unit)
                    quad = LabelDrawnQuad();
    // Only a unit the last pass drew has quads in the list.
    if (renderState(*unit).drawnPass != mPass.count || mPass.count == 0)
        return;
    for (LabelDrawnQuad& quad : mRecord.drawList.quads)
        if (quad.unit == unit)
            quad = LabelDrawnQuad();
}

void LabelRenderer::forgetAllObjects() {
    emptyRecord(mRecord);
    for (auto& entry : mViewRecords)
        emptyRecord(entry.second);
    mDrawOrder.clear();
}

void LabelRenderer::saveRenderBuf(const String& path, const LabelManager::NoticeHandler& notice) {
    if (mCellMode == LCM_PACKED && (mText.pageArray || mText.coverage || mText.oneBinding))
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "cannot write the render buffer to '" + path + "': texture '" +
                       mBufferTexture->getName() +
                       "' is not drawn while the packed mode's pages are layers of arrays, which "
                       "live on the render system's side only (setPageArray, setCoverageText, "
                       "setOneBinding)",
                   "LabelManager::saveRenderBuf");
    // Held here, not through `this`: the handler may destroy the manager and this renderer, and
    // the buffer is unlocked after it returns.
    const TexturePtr texture = mBufferTexture;
    HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
    void* pixels = buffer->lock(HardwareBuffer::HBL_DISCARD);
    try {
        Image image;
        image.loadDynamicImage(static_cast<uint8*>(pixels), texture->getWidth(),
                               texture->getHeight(), texture->getFormat());
        image.save(path);
        notice(std::to_string(reinterpret_cast<std::uintptr_t>(pixels)));
    } catch (...) {
        buffer->unlock();
        throw;
    }
    buffer->unlock();
}

void LabelRenderer::reloadFonts() {
    mRasteriser->reloadFamilies();
    if (mTextPool)
        mTextPool->reloadFamilies();
}

void LabelRenderer::setTextThreads(unsigned int threads) {
    threads = std::min(threads, 64u);
    if (threads == getTextThreads())
        return;
    // Made before the old pool goes, so that a failure leaves the setting as it was.
    std::unique_ptr<TextDrawPool> pool;
    if (threads > 0)
        pool = std::make_unique<TextDrawPool>(threads);
    mTextPool = std::move(pool);
    mText.pool = mTextPool.get();
}

unsigned int LabelRenderer::getTextThreads() const {
    return mTextPool ? mTextPool->getThreadCount() : 0;
}

void LabelRenderer::setCellMode(LabelCellMode mode) {
    if (mode == mCellMode)
        return;
    // Made before the old store goes, which gives back its cells and drops its pages.
    takeNewStore(makeTextStore(mode, mText));
    mCellMode = mode;
    forgetTextSizes();
}

void LabelRenderer::setPageArray(bool on) {
    if (on == mText.pageArray)
        return;
    changeStore([this, on] { mText.pageArray = on; });
}

void LabelRenderer::setCoverageText(bool on) {
    if (on == mText.coverage)
        return;
    changeStore([this, on] { mText.coverage = on; });
}

void LabelRenderer::setOneBinding(bool on) {
    if (on == mText.oneBinding)
        return;
    changeStore([this, on] { mText.oneBinding = on; });
}

template <class Change> void LabelRenderer::changeStore(Change change) {
    const bool pageArray = mText.pageArray, coverage = mText.coverage;
    const bool oneBinding = mText.oneBinding;
    change();
    if (mCellMode != LCM_PACKED)
        return;
    // Made before the old store goes, which gives back its rectangles and drops its pages; a
    // failure leaves the setting and the store as they were.
    std::unique_ptr<TextStore> store;
    try {
        store = makeTextStore(mCellMode, mText);
    } catch (...) {
        mText.pageArray = pageArray;
        mText.coverage = coverage;
        mText.oneBinding = oneBinding;
        throw;
    }
    takeNewStore(std::move(store));
    forgetTextSizes();
}

void LabelRenderer::takeNewStore(std::unique_ptr<TextStore> store) {
    // The holds name pictures in the old store's array, which goes with it.
    mTextStore = std::move(store);
    TextPageArrays* arrays = mTextStore->pageArrays();
    mPictures.reset(arrays && arrays->isOneBinding() ? arrays : nullptr);
}

void LabelRenderer::forgetTextSizes() {
    for (auto& setEntry : mManager->mLabelSets)
        for (LabelObject* object : setEntry.second->objectsInNameOrder()) {
            markExtentStale(*object);
            for (auto& unitEntry : object->mLabelUnits)
                if (unitEntry.second->mUnitType == LabelUnit::UT_TEXT)
                    renderState(*unitEntry.second).sizeKnown = false;
        }
}

void LabelRenderer::setMaxRenderPages(unsigned int pages) {
    mText.maxPages = std::max(pages, 1u);
    mTextStore->maxPagesChanged();
}

unsigned int LabelRenderer::getMaxRenderPages() const {
    return mText.maxPages;
}

const TextPageSet& LabelRenderer::getPages() const {
    ORV_ASSERT(mCellMode == LCM_PACKED, "only the packed mode has pages");
    return static_cast<const PackedPageStore&>(*mTextStore).getPages();
}

unsigned int LabelRenderer::getPageCount() const {
    if (mCellMode == LCM_GLYPHS)
        return getGlyphAtlas().getPageCount();
    return mCellMode == LCM_PACKED ? getPages().getPageCount() : 1;
}

const GlyphAtlas& LabelRenderer::getGlyphAtlas() const {
    ORV_ASSERT(mCellMode == LCM_GLYPHS, "only the glyph mode has an atlas");
    return static_cast<const GlyphAtlasStore&>(*mTextStore).getAtlas();
}

float LabelRenderer::getPageUse(unsigned int page) const {
    if (mCellMode == LCM_GLYPHS)
        return getGlyphAtlas().pageUse(page);
    if (mCellMode != LCM_PACKED || page >= getPages().getPageCount())
        return 0.0f;
    const ShelfAllocator& allocator = getPages().getPage(page).allocator;
    return static_cast<float>(double(allocator.usedArea()) /
                              (double(allocator.getWidth()) * allocator.getHeight()));
}

bool LabelRenderer::addFontFile(const String& path, std::string& reason) {
    if (!addApplicationFontFile(path, reason))
        return false;
    reloadFonts();
    resetCells();
    return true;
}

const FixedCellStore* LabelRenderer::fixedCells() const {
    return mCellMode == LCM_FIXED ? static_cast<const FixedCellStore*>(mTextStore.get()) : nullptr;
}

bool LabelRenderer::allocCell(LabelUnit* unit) {
    return mCellMode == LCM_FIXED && static_cast<FixedCellStore&>(*mTextStore).allocCell(*unit);
}

void LabelRenderer::freeUnitCell(LabelUnit* unit) {
    forgetDrawnUnit(unit);
    mTextStore->release(*unit);
    mPictures.release(*unit);
}

const std::vector<uint32>& LabelRenderer::getFreeCells() const {
    static const std::vector<uint32> everyCell = [] {
        std::vector<uint32> cells(FixedCellStore::kCellCount);
        for (uint32 cell = 0; cell < FixedCellStore::kCellCount; ++cell)
            cells[cell] = cell;
        return cells;
    }();
    return fixedCells() ? fixedCells()->getFreeCells() : everyCell;
}

const std::map<LabelUnit*, uint32>& LabelRenderer::getUnitCells() const {
    static const std::map<LabelUnit*, uint32> none;
    return fixedCells() ? fixedCells()->getUnitCells() : none;
}

void LabelRenderer::getCellOrigin(uint32 cell, uint32& x, uint32& y) const {
    FixedCellStore::cellOrigin(cell, x, y);
}

void LabelRenderer::recycleCells() {
    mRecord.keptObjects = mRecord.renderList.drawnCount() + fadingCount();
    if (!mPassPerViewport) {
        mTextStore->keepDrawn(mRecord.renderList.objects(), mRecord.keptObjects);
        return;
    }
    // The other views keep what their last pass drew, so that their next pass finds it.
    const std::vector<LabelObject*>& listed = mRecord.renderList.objects();
    mKeptObjects.assign(listed.begin(), listed.begin() + mRecord.keptObjects);
    for (const auto& entry : mViewRecords)
        if (entry.first != mRecordViewport) {
            const std::vector<LabelObject*>& theirs = entry.second.renderList.objects();
            mKeptObjects.insert(mKeptObjects.end(), theirs.begin(),
                                theirs.begin() + entry.second.keptObjects);
        }
    mTextStore->keepDrawn(mKeptObjects, static_cast<uint32>(mKeptObjects.size()));
}

} // namespace Orv
