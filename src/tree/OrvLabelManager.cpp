// LabelManager: the singleton root of the tree, its sets by name and its picture library; what the
// tree does reaches the renderer it owns through it, as the tree's listener. Its members that
// make the renderer and pass the host's settings to it are the renderer's
// (render/LabelManagerRendering.cpp).
#include "OrvLabel/OrvLabelManager.h"

#include "OrvLabel/OrvLabelSet.h"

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

// Keeps the label sets by name and passes what happens in the tree on to the renderer through
// mTreeListener. The singleton is made on first request, and its constructor puts itself in
// msSingleton before it starts the renderer. Units, objects and sets report here when they change
// or go, and a report is dropped while there is no listener. Making a set or rendering a view
// first checks that the engine Root is still the one the manager was made with.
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
    // The result of new is not kept here: the constructor stores itself in msSingleton.
    if (!msSingleton)
        new LabelManager();
    return msSingleton;
}

LabelManager::LabelManager()
    : mRenderer(nullptr), mDumpPath("e:\\aaa.bmp"), mNoticeHandler(defaultNotice) {
    LabelManager* previous = msSingleton;
    // Set before startRenderer, so that code it runs gets this manager from getSingletonPtr
    // instead of making a second one.
    msSingleton = this;
    try {
        startRenderer();
        mPictures = std::make_unique<PictureLibrary>(mTreeListener);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the renderer is stopped
        // and the earlier singleton put back here.
        stopRenderer();
        msSingleton = previous;
        throw;
    }
    if (const Root* root = Root::getSingletonPtr())
        mRootSerial = root->getSerial();
}

void LabelManager::checkRoot(const char* source) const {
    const Root* root = Root::getSingletonPtr();
    // The serial is compared, not the address: a later Root may lie where the old one did.
    if (!root || root->getSerial() != mRootSerial)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "the engine Root this label manager was made with is gone; the manager draws "
                   "nothing any more (destroy it before its Root)",
                   source);
}

LabelManager::~LabelManager() {
    // The sets go while the renderer and the picture library still exist, since the destructors of
    // their objects and units call back into both.
    removeAllLabelSet();
    stopRenderer();
    if (msSingleton == this)
        msSingleton = nullptr;
}

LabelSet* LabelManager::createLabelSet(const String& name) {
    checkRoot("LabelManager::createLabelSet");
    // A taken name throws here, whereas createLabelObject and the unit creators return the
    // existing child.
    if (mLabelSets.count(name))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                   "An LabelSet with the name " + name + " already exists",
                   "LabelManager::createLabelSet");
    LabelSet* set = LabelBlocks::makeSet(name);
    // Needed before the set is used: its objects and units reach the listener and the picture
    // library through this pointer.
    set->mManager = this;
    mLabelSets.emplace(name, set);
    mTreeListener->setMade(*set);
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

void LabelManager::renderView(Camera* camera, Viewport* viewport) {
    checkRoot("LabelManager::renderView");
    if (!camera || !viewport)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   String("renderView needs a camera and a viewport; the ") +
                       (camera ? "viewport" : "camera") + " is null",
                   "LabelManager::renderView");
    // The viewport keeps this camera after the call.
    viewport->setCamera(camera);
    Root::getSingleton().renderViewport(viewport);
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

// Called from the unit's destructor and also from LabelUnit::requestRedraw, so the unit may well
// live on: only its drawn picture is void.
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

// Comes before the objects of a set are destroyed, while the map is still full; each object's
// destructor then calls notifyObjectDel as well.
void LabelManager::notifyObjectsDel(const std::map<String, LabelObject*>& objects) {
    if (mTreeListener)
        mTreeListener->objectsDestroyed(objects);
}

} // namespace Orv
