#pragma once
#include "Orv/FrameListener.h"

namespace Orv {

/// The engine: owns the render system, the resource managers, the scene managers and the render
/// targets, and drives frames. One exists at a time.
class ORV_EXPORT Root {
public:
    /// renderSystemName is "gl" or "null"; anything else, or a second Root, throws Exception.
    /// The gl system opens its GL context when it first needs one.
    explicit Root(const String& renderSystemName = "gl");
    /// Destroys scene managers, targets, materials and textures, then the render system.
    ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    /// The Root that exists; throws Exception when none does.
    static Root& getSingleton();
    /// The Root that exists, or null.
    static Root* getSingletonPtr();
    /// 1 for the first Root of the process, one more for each after it: tells a new Root from
    /// an earlier one at the same address.
    unsigned long getSerial() const { return mSerial; }

    /// Owned by the Root; the same for the managers below.
    RenderSystem* getRenderSystem() const { return mRenderSystem.get(); }
    /// The textures by name.
    TextureManager* getTextureManager() const { return mTextureManager.get(); }
    /// The materials by name.
    MaterialManager* getMaterialManager() const { return mMaterialManager.get(); }
    /// Makes vertex and pixel buffers.
    HardwareBufferManager* getHardwareBufferManager() const { return mBufferManager.get(); }
    /// The resource groups (only the default one is used).
    ResourceGroupManager* getResourceGroupManager() const { return mResourceGroupManager.get(); }

    /// An empty name gets an automatic one; a taken name throws Exception.
    SceneManager* createSceneManager(const String& name = "");
    /// Destroys the scene manager with its nodes, cameras and objects; pointers to them become
    /// invalid.
    void destroySceneManager(SceneManager* sceneManager);

    /// Sizes from 1 to 16384; others, or a taken name, throw Exception.
    OffscreenTarget* createOffscreenTarget(const String& name, unsigned int width,
                                           unsigned int height);
    /// A target for the framebuffers of the host's own GL context, the one current on the
    /// calling thread (see HostTarget), width × height pixels until HostTarget::setFramebuffer
    /// says otherwise. On the gl system it must come before anything draws or opens a context
    /// (make it before the LabelManager), and later ones in the same context; no current
    /// context, one older than OpenGL 3.3, another than the first host target's, a window, a
    /// context in use, a bad size or a taken name throw Exception.
    HostTarget* createHostTarget(const String& name, unsigned int width, unsigned int height);
    /// Throws Exception when there is no display (or on the null system's request for one).
    RenderWindow* createRenderWindow(const String& name, unsigned int width, unsigned int height,
                                     const String& title);
    /// Destroys the target and its viewports; pointers to them become invalid.
    void destroyRenderTarget(RenderTarget* target);
    /// Detaches a camera being destroyed from every viewport of every target.
    void _notifyCameraDestroyed(Camera* camera);

    /// Listeners are not owned. Adding or removing during a notification is safe: a removed
    /// listener hears nothing more, an added one starts with the next frame.
    void addFrameListener(FrameListener* listener);
    /// An unknown listener is ignored.
    void removeFrameListener(FrameListener* listener);

    /// frameStarted to every listener, every target updated (windows swapped), frameEnded.
    /// False when a listener returned false.
    bool renderOneFrame();
    /// One frame of one viewport, for hosts that draw their own scene: frameStarted to every
    /// listener, the viewport rendered (its camera's scene over what the target holds), then
    /// frameEnded; no other target is drawn and no window is swapped. Calling it for several
    /// viewports makes that many frames. False when a listener returned false; a viewport
    /// without a camera, or not on one of this Root's targets, throws Exception.
    bool renderViewport(Viewport* viewport);
    /// Frames rendered so far.
    unsigned long getFrameNumber() const { return mFrameNumber; }

private:
    bool notify(bool started, const FrameEvent& evt);
    /// A frame around `draw`: listeners told, the frame count and times kept; `caller` names
    /// the public call in the error of a frame started within a frame.
    template <typename Draw> bool runFrame(const char* caller, Draw&& draw);

    std::unique_ptr<RenderSystem> mRenderSystem;
    std::unique_ptr<ResourceGroupManager> mResourceGroupManager;
    std::unique_ptr<HardwareBufferManager> mBufferManager;
    std::unique_ptr<TextureManager> mTextureManager;
    std::unique_ptr<MaterialManager> mMaterialManager;
    std::map<String, std::unique_ptr<SceneManager>> mSceneManagers;
    std::vector<std::unique_ptr<RenderTarget>> mTargets;
    /// Not owned, in the order added; a slot of one removed during a frame is null until it ends.
    std::vector<FrameListener*> mListeners;
    std::vector<FrameListener*> mAddedDuringFrame; ///< not owned; they join when the frame ends
    bool mInFrame = false;
    unsigned long mFrameNumber = 0;
    double mLastFrameTime = -1;
    uint32 mAutoNameIndex = 0;
    unsigned long mSerial;
};

} // namespace Orv
