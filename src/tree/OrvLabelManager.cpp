#include "OrvLabel/OrvLabelManager.h"

#include "OrvLabel/OrvLabelSet.h"
#include "render/LabelRenderer.h"

#include "Orv/Exception.h"
#include "Orv/Root.h"

#include <iostream>
#include <unistd.h>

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
    } catch (...) {
        msSingleton = previous;
        throw;
    }
    if (Root* root = Root::getSingletonPtr())
        root->addFrameListener(mRenderer);
}

LabelManager::~LabelManager() {
    removeAllLabelSet();
    delete mRenderer;
    mRenderer = nullptr;
    if (msSingleton == this)
        msSingleton = nullptr;
}

LabelSet* LabelManager::createLabelSet(const String& name) {
    if (mLabelSets.count(name))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                   "An LabelSet with the name " + name + " already exists",
                   "LabelManager::createLabelSet");
    LabelSet* set = new LabelSet(name);
    mLabelSets.emplace(name, set);
    set->setManualRender(mRenderer);
    return set;
}

LabelSet* LabelManager::getLabelSet(const String& name) {
    auto it = mLabelSets.find(name);
    return it == mLabelSets.end() ? nullptr : it->second;
}

void LabelManager::removeLabelSet(LabelSet* set) {
    for (auto it = mLabelSets.begin(); it != mLabelSets.end(); ++it) {
        if (it->second == set) {
            mLabelSets.erase(it);
            delete set;
            return;
        }
    }
}

void LabelManager::removeLabelSet(const String& name) {
    auto it = mLabelSets.find(name);
    if (it == mLabelSets.end())
        return;
    LabelSet* set = it->second;
    mLabelSets.erase(it);
    delete set;
}

void LabelManager::removeAllLabelSet() {
    // One step for the renderer instead of a search of its lists per object.
    if (mRenderer)
        mRenderer->forgetAllObjects();
    LabelSetMap doomed;
    doomed.swap(mLabelSets);
    for (auto& entry : doomed)
        delete entry.second;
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

unsigned int LabelManager::getCurrRendNum() {
    return mRenderer->getCurrRendNum();
}

LabelUnit* LabelManager::intersects(const Ray& ray) {
    return mRenderer->pickByRay(ray);
}

LabelUnit* LabelManager::intersects(int x, int y) {
    return mRenderer->pickAtScreen(x, y);
}

void LabelManager::refleshAll() {
    mRenderer->resetCells();
}

void LabelManager::saveRenderBuf() {
    mRenderer->saveRenderBuf(mDumpPath, mNoticeHandler);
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
    if (mRenderer)
        mRenderer->freeUnitCell(unit);
}

void LabelManager::notifyObjectDel(LabelObject* object) {
    if (mRenderer)
        mRenderer->forgetObject(object);
}

} // namespace Orv
