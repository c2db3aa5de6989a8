// LabelManager: the singleton root of the tree, its sets by name, its picture library, and the
// host settings it passes to the renderer it owns; what the tree does reaches the renderer
// through it, as the tree's listener.
#include "OrvLabel/OrvLabelManager.h"

#include "OrvLabel/OrvLabelSet.h"
#include "render/LabelRenderer.h"

#include "Orv/Exception.h"
#include "Orv/Log.h"
#include "Orv/Root.h"
#include "Orv/Viewport.h"

#include <iostream>
#include <unistd.h>

#include "tree/ChildRegistry.h"
#include "tree/LabelBlocks.h"
#include "tree/LabelTreeListener.h"
#include "tree/PictureLibrary.h"

namespace Orv {

LabelManager* LabelManager::msSingleton = nullptr;

namespace {

/// Shows the text on stderr; waits for Enter only when someone can press it.
void defaultNotice(const String& text) {
    std::cerr << text << std::endl;
    if (isatty(STDIN_FILENO)) {
        String line;
        std::getline(std::cin, line);
    }
}

} // namespace

LabelManager& LabelManager::getSingleton() {
    return *getSingletonPtr();
}

LabelManager* LabelManager::getSingletonPtr() {
    if (!msSingleton)
        new LabelManager();
    return msSingleton;
}

LabelManager::LabelManager()
    : mRenderer(nullptr), mDumpPath("e:\\aaa.bmp"), mNoticeHandler(defaultNotice) {
    LabelManager* previous = msSingleton;
    msSingleton = this;
    try {
        mRenderer = new LabelRenderer(this);
        mTreeListener = mRenderer;
        mPictures = std::make_unique<PictureLibrary>(mTreeListener);
    } catch (...) {
        delete mRenderer;
        msSingleton = previous;
        throw;
    }
    if (Root* root = Root::getSingletonPtr()) {
        root->addFrameListener(mRenderer);
        mRootSerial = root->getSerial();
    }
}

void LabelManager::checkRoot(const char* source) const {
    const Root* root = Root::getSingletonPtr();
    if (!root || root->getSerial() != mRootSerial)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "the engine Root this label manager was made with is gone; the manager draws "
                   "nothing any more (destroy it before its Root)",
                   source);
}

LabelManager::~LabelManager() {
    removeAllLabelSet();
    mTreeListener = nullptr;
    delete mRenderer;
    mRenderer = nullptr;
    if (msSingleton == this)
        msSingleton = nullptr;
}

LabelSet* LabelManager::createLabelSet(const String& name) {
    checkRoot("LabelManager::createLabelSet");
    if (mLabelSets.count(name))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                   "An LabelSet with the name " + name + " already exists",
                   "LabelManager::createLabelSet");
    LabelSet* set = LabelBlocks::makeSet(name);
    set->mManager = this;
    mLabelSets.emplace(name, set);
    set->setManualRender(mRenderer);
    return set;
}

LabelSet* LabelManager::getLabelSet(const String& name) {
    return ChildRegistry::find(mLabelSets, name);
}

void LabelManager::removeLabelSet(LabelSet* set) {
    ChildRegistry::remove(mLabelSets, set, LabelBlocks::destroySet);
}

void LabelManager::removeLabelSet(const String& name) {
    ChildRegistry::remove(mLabelSets, name, LabelBlocks::destroySet);
}

void LabelManager::removeAllLabelSet() {
    // One step for the renderer instead of a search of its lists per object.
    if (mTreeListener)
        mTreeListener->allObjectsDestroyed();
    ChildRegistry::removeAll(mLabelSets, LabelBlocks::destroySet);
}

LabelManager::LabelSetIterator LabelManager::getLabelSetIterator() {
    return LabelSetIterator(mLabelSets.begin(), mLabelSets.end());
}

unsigned short LabelManager::getMaxRenderNum() const {
    return mRenderer->getMaxRenderNum();
}

void LabelManager::setMaxRenderNum(unsigned short num) {
    mRenderer->setMaxRenderNum(num);
}

void LabelManager::setSizeMode(LabelSizeMode mode) {
    mRenderer->setSizeMode(mode);
}

LabelSizeMode LabelManager::getSizeMode() const {
    return mRenderer->getSizeMode();
}

void LabelManager::setPixelRatio(float ratio) {
    mRenderer->setPixelRatio(ratio);
}

float LabelManager::getPixelRatio() const {
    return mRenderer->getPixelRatio();
}

void LabelManager::setDeclutter(bool declutter) {
    mRenderer->setDeclutter(declutter);
}

bool LabelManager::getDeclutter() const {
    return mRenderer->getDeclutter();
}

void LabelManager::setPassPerViewport(bool on) {
    mRenderer->setPassPerViewport(on);
}

bool LabelManager::getPassPerViewport() const {
    return mRenderer->getPassPerViewport();
}

void LabelManager::setPicturesApart(bool apart) {
    mRenderer->setPicturesApart(apart);
}

bool LabelManager::getPicturesApart() const {
    return mRenderer->getPicturesApart();
}

void LabelManager::setFadeTime(float seconds) {
    mRenderer->setFadeTime(seconds);
}

float LabelManager::getFadeTime() const {
    return mRenderer->getFadeTime();
}

void LabelManager::setKeepPartlyInView(bool keep) {
    mRenderer->setKeepPartlyInView(keep);
}

bool LabelManager::getKeepPartlyInView() const {
    return mRenderer->getKeepPartlyInView();
}

void LabelManager::setDeclutterPadding(float px) {
    mRenderer->setDeclutterPadding(px);
}

float LabelManager::getDeclutterPadding() const {
    return mRenderer->getDeclutterPadding();
}

unsigned int LabelManager::getCurrRendNum() {
    return mRenderer->getCurrRendNum();
}

unsigned int LabelManager::getDrawnObjectNum() const {
    return mRenderer->getDrawnObjectNum();
}

LabelObject* LabelManager::getDrawnObject(unsigned int index) const {
    // Read first: it closes the gaps that objects destroyed since the pass left.
    const std::vector<LabelObject*>& list = mRenderer->getRenderList();
    return index < mRenderer->getCurrRendNum() ? list[index] : nullptr;
}

unsigned int LabelManager::getCellsInUse() const {
    return mRenderer->getCellsInUse();
}

void LabelManager::setCellMode(LabelCellMode mode) {
    mRenderer->setCellMode(mode);
}

LabelCellMode LabelManager::getCellMode() const {
    return mRenderer->getCellMode();
}

void LabelManager::setPageArray(bool on) {
    mRenderer->setPageArray(on);
}

bool LabelManager::getPageArray() const {
    return mRenderer->getPageArray();
}

void LabelManager::setCoverageText(bool on) {
    mRenderer->setCoverageText(on);
}

bool LabelManager::getCoverageText() const {
    return mRenderer->getCoverageText();
}

void LabelManager::setMaxRenderPages(unsigned int pages) {
    mRenderer->setMaxRenderPages(pages);
}

unsigned int LabelManager::getMaxRenderPages() const {
    return mRenderer->getMaxRenderPages();
}

void LabelManager::setTextThreads(unsigned int threads) {
    mRenderer->setTextThreads(threads);
}

unsigned int LabelManager::getTextThreads() const {
    return mRenderer->getTextThreads();
}

unsigned int LabelManager::getRenderPageCount() const {
    return mRenderer->getPageCount();
}

float LabelManager::getRenderPageUse(unsigned int page) const {
    return mRenderer->getPageUse(page);
}

unsigned long long LabelManager::getRasterisedCount() const {
    return mRenderer->getRasterisedCount();
}

LabelUnit* LabelManager::intersects(const Ray& ray) {
    return mRenderer->pickByRay(ray);
}

LabelUnit* LabelManager::intersects(int x, int y) {
    return mRenderer->pickAtScreen(x, y);
}

LabelUnit* LabelManager::intersects(int x, int y, const Viewport* viewport) {
    return mRenderer->pickAtScreen(x, y, viewport);
}

LabelUnit* LabelManager::intersects(const Ray& ray, const Viewport* viewport) {
    return mRenderer->pickByRay(ray, viewport);
}

void LabelManager::renderView(Camera* camera, Viewport* viewport) {
    checkRoot("LabelManager::renderView");
    if (!camera || !viewport)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   String("renderView needs a camera and a viewport; the ") +
                       (camera ? "viewport" : "camera") + " is null",
                   "LabelManager::renderView");
    viewport->setCamera(camera);
    Root::getSingleton().renderViewport(viewport);
}

void LabelManager::refleshAll() {
    checkRoot("LabelManager::refleshAll");
    mRenderer->resetCells();
}

bool LabelManager::addFontFile(const String& path) {
    std::string reason;
    if (!mRenderer->addFontFile(path, reason)) {
        Log::message(LL_WARNING, "font file '" + path + "' " + reason + "; no fonts added");
        return false;
    }
    return true;
}

void LabelManager::saveRenderBuf() {
    checkRoot("LabelManager::saveRenderBuf");
    // The handler may destroy this manager, and with it mNoticeHandler: it runs from a copy.
    const NoticeHandler notice = mNoticeHandler;
    mRenderer->saveRenderBuf(mDumpPath, notice);
}

void LabelManager::setRenderBufDumpPath(const String& path) {
    mDumpPath = path;
}

const String& LabelManager::getRenderBufDumpPath() const {
    return mDumpPath;
}

void LabelManager::setNoticeHandler(NoticeHandler handler) {
    mNoticeHandler = handler ? std::move(handler) : NoticeHandler(defaultNotice);
}

void LabelManager::notifyUnitDel(LabelUnit* unit) {
    if (mTreeListener)
        mTreeListener->unitPictureVoid(unit);
}

void LabelManager::setMaxPicturePixels(std::size_t pixels) {
    mPictures->setMaxPixels(pixels);
}

std::size_t LabelManager::getMaxPicturePixels() const {
    return mPictures->getMaxPixels();
}

void LabelManager::setReleasePictures(bool release) {
    mPictures->setRelease(release);
}

bool LabelManager::getReleasePictures() const {
    return mPictures->getRelease();
}

void LabelManager::notifyObjectDel(LabelObject* object) {
    if (mTreeListener)
        mTreeListener->objectDestroyed(object);
}

void LabelManager::notifyObjectsDel(const std::map<String, LabelObject*>& objects) {
    if (mTreeListener)
        mTreeListener->objectsDestroyed(objects);
}

} // namespace Orv
