// LabelManager's members that make and drop its renderer and pass the host's rendering settings,
// picking and the render buffer's dump to it.
#include "OrvLabel/OrvLabelManager.h"

#include "render/LabelRenderer.h"

#include "Orv/Log.h"
#include "Orv/Root.h"

namespace Orv {

// Creates and destroys the manager's single renderer and forwards the host's calls to it; settings
// are neither kept nor checked at this level. The forwarding members use mRenderer without a null
// test, so they may be called only after startRenderer and before stopRenderer. mTreeListener is a
// second, non-owning pointer to the same object and has to be set and cleared along with it. A few
// members add work of their own: a root check, a log line, a bounds test or a copied handler.
void LabelManager::startRenderer() {
    mRenderer = new LabelRenderer(this);
    mTreeListener = mRenderer;
    // Without a Root singleton the renderer still exists and takes settings, but it is not
    // registered for frame events here.
    if (Root* root = Root::getSingletonPtr())
        root->addFrameListener(mRenderer);
}

void LabelManager::stopRenderer() {
    // Cleared before the delete, so that nothing going through mTreeListener while the renderer is
    // destroyed reaches a half-destroyed object.
    mTreeListener = nullptr;
    delete mRenderer;
    mRenderer = nullptr;
}

unsigned short LabelManager::getMaxRenderNum() const {
    return mRenderer->getMaxRenderNum();
}

// With decluttering on, room under the limit goes by priority: at 2, three objects of priorities
// 5, 3 and 1 that all find room leave the last one hidden.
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

// Makes a difference in placement only for an object with more than one text anchor and both text
// and pictures to show; otherwise its pictures count as part of its one rectangle.
void LabelManager::setPicturesApart(bool apart) {
    mRenderer->setPicturesApart(apart);
}

bool LabelManager::getPicturesApart() const {
    return mRenderer->getPicturesApart();
}

// Concerns objects with more than one text anchor that the last pass placed: testedRect then tests
// heldRect instead of the settled rectangle.
void LabelManager::setHoldPlaces(bool hold) {
    mRenderer->setHoldPlaces(hold);
}

bool LabelManager::getHoldPlaces() const {
    return mRenderer->getHoldPlaces();
}

// Added to the priority of an object placed in the last pass: with a margin of 10, one of priority
// 5 competes as 15 and goes before a newcomer of 12. The sum saturates at the largest int, and
// LabelPlacement throws on a negative margin.
void LabelManager::setKeptPriorityMargin(int margin) {
    mRenderer->setKeptPriorityMargin(margin);
}

int LabelManager::getKeptPriorityMargin() const {
    return mRenderer->getKeptPriorityMargin();
}

void LabelManager::setEntryMargin(float px) {
    mRenderer->setEntryMargin(px);
}

float LabelManager::getEntryMargin() const {
    return mRenderer->getEntryMargin();
}

void LabelManager::setSteadyPlaces(bool steady) {
    mRenderer->setSteadyPlaces(steady);
}

bool LabelManager::getSteadyPlaces() const {
    return mRenderer->getSteadyPlaces();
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

// Given in label pixels: in LSM_SCREEN_PIXELS, 4 at a pixel ratio of 1.5 widens a rectangle by 6
// screen pixels on each side. Placement caps the result and takes one that is not positive as 0.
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
    // The list also holds hidden objects behind the drawn ones, so the bound is the drawn count
    // and not the list's size: with 3 drawn out of 10, index 3 gives null.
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

void LabelManager::setOneBinding(bool on) {
    mRenderer->setOneBinding(on);
}

bool LabelManager::getOneBinding() const {
    return mRenderer->getOneBinding();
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

void LabelManager::refleshAll() {
    checkRoot("LabelManager::refleshAll");
    mRenderer->resetCells();
}

bool LabelManager::addFontFile(const String& path) {
    std::string reason;
    // On failure the renderer's explanation comes back in `reason` and goes into the middle of the
    // warning; the caller gets only false.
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
    // Stays the last statement: the handler may have destroyed this manager by the time the call
    // returns, so no member may be used after it.
    mRenderer->saveRenderBuf(mDumpPath, notice);
}

} // namespace Orv
