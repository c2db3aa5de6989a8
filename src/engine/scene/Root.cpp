// Root: the engine singleton, owner of the render system, managers, scene managers and targets,
// and the frame loop that calls the frame listeners around rendering every target.
#include "Orv/Root.h"

#include "Orv/Exception.h"
#include "Orv/HardwareBufferManager.h"
#include "Orv/HostTarget.h"
#include "Orv/Image.h"
#include "Orv/MaterialManager.h"
#include "Orv/NullRenderSystem.h"
#include "Orv/RenderTarget.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/SceneManager.h"
#include "Orv/TextureManager.h"
#include "Orv/Viewport.h"
#include "RenderSystems.h"

#include <algorithm>
#include <chrono>

namespace Orv {

namespace {

Root* gSingleton = nullptr; ///< not owned: the live Root, set for its lifetime
// Grows by one for each Root whose constructor completes and is not lowered on destruction, so a
// Root made after the first one is gone gets serial 2, not 1 again.
unsigned long gRootsMade = 0;

// The clock is monotonic, so setting the system time cannot make a frame time negative. Its epoch
// is arbitrary: only differences between two calls mean anything.
double nowSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::unique_ptr<RenderSystem> makeRenderSystem(const String& name) {
    if (name == "gl")
        return createGLRenderSystem();
    if (name == "null")
        return std::make_unique<NullRenderSystem>();
    ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
               "Unknown render system '" + name + "' (expected \"gl\" or \"null\")", "Root::Root");
}

/// Throws unless a new target of that name and size may join `targets`.
void checkNewTarget(const std::vector<std::unique_ptr<RenderTarget>>& targets, const String& name,
                    unsigned int width, unsigned int height, const char* source) {
    if (width < 1 || height < 1 || width > Image::MAX_DIMENSION || height > Image::MAX_DIMENSION)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Render target '" + name + "' of " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels: sizes run from 1 to " +
                       std::to_string(Image::MAX_DIMENSION),
                   source);
    // Offscreen targets, host targets and windows share this one list, so a name used by one kind
    // is refused for the others too.
    for (const auto& target : targets)
        if (target->getName() == name)
            ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                       "A render target named '" + name + "' exists already", source);
}

} // namespace

Root::Root(const String& renderSystemName) {
    if (gSingleton)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE, "A Root exists already", "Root::Root");
    mRenderSystem = makeRenderSystem(renderSystemName);
    mResourceGroupManager = std::make_unique<ResourceGroupManager>();
    mBufferManager = std::make_unique<HardwareBufferManager>();
    mTextureManager = std::make_unique<TextureManager>();
    mMaterialManager = std::make_unique<MaterialManager>();

    // The material of geometry that names none: unlit, untextured, one default pass.
    MaterialPtr baseWhite =
        mMaterialManager->create("BaseWhite", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    baseWhite->getTechnique(0)->getPass(0)->setLightingEnabled(false);
    baseWhite->load();
    mSerial = ++gRootsMade;
    // Published last: if a step above throws, the destructor does not run, and the pointer is
    // still null, so another Root can be tried. Until here getSingleton() throws.
    gSingleton = this;
}

// Members go in a fixed order, users before what they use. Scene managers hold a raw pointer to
// the render system, so it outlives them and goes last. The singleton stays set throughout, so a
// destructor that looks up the Root still finds it.
Root::~Root() {
    mSceneManagers.clear();
    mTargets.clear();
    mMaterialManager.reset();
    mTextureManager.reset();
    mBufferManager.reset();
    mResourceGroupManager.reset();
    mRenderSystem.reset();
    gSingleton = nullptr;
}

Root& Root::getSingleton() {
    if (!gSingleton)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE, "No Root exists", "Root::getSingleton");
    return *gSingleton;
}

Root* Root::getSingletonPtr() {
    return gSingleton;
}

SceneManager* Root::createSceneManager(const String& name) {
    String managerName = name;
    if (managerName.empty()) {
        // Skips names that callers chose themselves. With the counter at 3 and "SceneManager3"
        // taken, the result is "SceneManager4" and the counter is left at 5.
        do {
            managerName = "SceneManager" + std::to_string(mAutoNameIndex++);
        } while (mSceneManagers.count(managerName));
    } else if (mSceneManagers.count(managerName)) {
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                   "A scene manager named '" + managerName + "' exists already",
                   "Root::createSceneManager");
    }
    auto manager = std::make_unique<SceneManager>(managerName, mRenderSystem.get());
    SceneManager* result = manager.get();
    mSceneManagers.emplace(managerName, std::move(manager));
    return result;
}

void Root::destroySceneManager(SceneManager* sceneManager) {
    // Null is turned into end(), so it ends in the same exception as a stranger. The lookup is by
    // name, and the address is compared afterwards so that a namesake from elsewhere does not get
    // this Root's manager erased.
    auto it = sceneManager ? mSceneManagers.find(sceneManager->getName()) : mSceneManagers.end();
    if (it == mSceneManagers.end() || it->second.get() != sceneManager)
        ORV_EXCEPT(Exception::ERR_ITEM_NOT_FOUND, "Root did not make that scene manager",
                   "Root::destroySceneManager");
    mSceneManagers.erase(it);
}

OffscreenTarget* Root::createOffscreenTarget(const String& name, unsigned int width,
                                             unsigned int height) {
    checkNewTarget(mTargets, name, width, height, "Root::createOffscreenTarget");
    auto target = std::make_unique<OffscreenTarget>(name, width, height);
    // Initialised before it joins the list: if this throws, the unique_ptr frees the target and
    // mTargets is unchanged, which leaves the name free for another try.
    mRenderSystem->_initialiseTarget(target.get());
    OffscreenTarget* result = target.get();
    mTargets.push_back(std::move(target));
    return result;
}

HostTarget* Root::createHostTarget(const String& name, unsigned int width, unsigned int height) {
    checkNewTarget(mTargets, name, width, height, "Root::createHostTarget");
    auto target = std::make_unique<HostTarget>(name, width, height);
    mRenderSystem->_initialiseHostTarget(target.get());
    HostTarget* result = target.get();
    mTargets.push_back(std::move(target));
    return result;
}

RenderWindow* Root::createRenderWindow(const String& name, unsigned int width, unsigned int height,
                                       const String& title) {
    checkNewTarget(mTargets, name, width, height, "Root::createRenderWindow");
    std::unique_ptr<RenderWindow> window =
        mRenderSystem->_createRenderWindow(name, width, height, title);
    RenderWindow* result = window.get();
    mTargets.push_back(std::move(window));
    return result;
}

void Root::destroyRenderTarget(RenderTarget* target) {
    // Compares addresses only and does not read through the argument, so a pointer this Root no
    // longer owns is refused without being dereferenced.
    auto it = std::find_if(mTargets.begin(), mTargets.end(),
                           [target](const auto& owned) { return owned.get() == target; });
    if (it == mTargets.end())
        ORV_EXCEPT(Exception::ERR_ITEM_NOT_FOUND, "Root did not make that render target",
                   "Root::destroyRenderTarget");
    mTargets.erase(it);
}

void Root::_notifyCameraDestroyed(Camera* camera) {
    for (const auto& target : mTargets)
        target->_notifyCameraDestroyed(camera);
}

void Root::addFrameListener(FrameListener* listener) {
    if (!listener)
        return;
    if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
        return;
    // Within a frame a new listener waits in mAddedDuringFrame and is first called in the next
    // one, so it does not get a frameEnded without its frameStarted. Null and repeated listeners
    // are ignored.
    if (!mInFrame) {
        mListeners.push_back(listener);
    } else if (std::find(mAddedDuringFrame.begin(), mAddedDuringFrame.end(), listener) ==
               mAddedDuringFrame.end()) {
        mAddedDuringFrame.push_back(listener);
    }
}

void Root::removeFrameListener(FrameListener* listener) {
    if (!listener)
        return;
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end()) {
        // The slot is emptied, not erased, because notify() may be walking the list by index:
        // erasing would shift the next listener into this slot and it would be skipped. A listener
        // removed in frameStarted gets no frameEnded for that frame.
        if (mInFrame)
            *it = nullptr;
        else
            mListeners.erase(it);
    }
    // A listener both added and removed within one frame is found only here; left in, it would
    // join the list when the frame ends.
    mAddedDuringFrame.erase(
        std::remove(mAddedDuringFrame.begin(), mAddedDuringFrame.end(), listener),
        mAddedDuringFrame.end());
}

bool Root::renderOneFrame() {
    return runFrame("renderOneFrame", [this] {
        // The size is read again on each round, so a target created while another one updates is
        // appended and drawn in this same frame.
        for (std::size_t i = 0; i < mTargets.size(); ++i) {
            RenderTarget* target = mTargets[i].get();
            auto window = dynamic_cast<RenderWindow*>(target);
            if (window) {
                window->processEvents();
                // Tested after the events, so a close among them counts at once. A closed window
                // is neither drawn nor swapped, but it stays in mTargets until
                // destroyRenderTarget() is called.
                if (window->isClosed())
                    continue;
            }
            target->update();
            if (window)
                window->swapBuffers();
        }
    });
}

bool Root::renderViewport(Viewport* viewport) {
    const bool ours =
        viewport && std::any_of(mTargets.begin(), mTargets.end(), [viewport](const auto& target) {
            return target.get() == viewport->getTarget();
        });
    if (!ours)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS, "The viewport is not on a target of this Root",
                   "Root::renderViewport");
    // An error here, whereas renderOneFrame() accepts a viewport without a camera and lets
    // Viewport::update() begin and end it with no scene.
    if (!viewport->getCamera())
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "The viewport on target '" + viewport->getTarget()->getName() +
                       "' has no camera",
                   "Root::renderViewport");
    // Draws this one viewport only: a window's events are not processed and its buffers are not
    // swapped.
    return runFrame("renderViewport", [viewport] { viewport->update(); });
}

template <typename Draw> bool Root::runFrame(const char* caller, Draw&& draw) {
    // Thrown before the guard below exists, so a nested call leaves the running frame's flag and
    // listener lists as they are.
    if (mInFrame)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE, String(caller) + " called from within a frame",
                   "Root::" + String(caller));
    mInFrame = true;
    // Settles the listener list however the frame ends, a thrown exception included.
    struct FrameEnd {
        Root& root;
        ~FrameEnd() {
            auto& list = root.mListeners;
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            list.insert(list.end(), root.mAddedDuringFrame.begin(), root.mAddedDuringFrame.end());
            root.mAddedDuringFrame.clear();
            root.mInFrame = false;
        }
    } frameEnd{*this};

    ++mFrameNumber;
    double start = nowSeconds();
    FrameEvent evt;
    // A negative mLastFrameTime means no frame has run yet, and the event keeps its initial times.
    // Otherwise the time runs from start to start: frames begun at 10.00 and 10.02 give 0.02.
    if (mLastFrameTime >= 0)
        evt.timeSinceLastFrame = evt.timeSinceLastEvent = Real(start - mLastFrameTime);
    mLastFrameTime = start;

    mRenderSystem->_beginFrame();
    bool goOn = notify(true, evt);
    draw();
    // For frameEnded the last event is this frame's start, so the value covers the frameStarted
    // calls and the drawing. timeSinceLastFrame keeps its value.
    evt.timeSinceLastEvent = Real(nowSeconds() - start);
    // notify() stands left of && so that frameEnded goes out even when a frameStarted returned
    // false. Such a false does not stop the drawing either; it only makes the frame return false.
    goOn = notify(false, evt) && goOn;
    return goOn;
}

bool Root::notify(bool started, const FrameEvent& evt) {
    bool goOn = true;
    // Indexed: slots may be nulled while a listener runs, but none are added.
    for (std::size_t i = 0; i < mListeners.size(); ++i) {
        FrameListener* listener = mListeners[i];
        if (!listener)
            continue;
        // Called before the results are combined, so one listener's false does not keep the later
        // ones from hearing the event.
        bool result = started ? listener->frameStarted(evt) : listener->frameEnded(evt);
        goOn = goOn && result;
    }
    return goOn;
}

} // namespace Orv
