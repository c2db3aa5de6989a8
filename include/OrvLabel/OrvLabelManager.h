#pragma once
#include "Orv/MapIterator.h"
#include "Orv/Ray.h"

#include <functional>
#include <set>

namespace Orv {

class LabelObject;
class LabelRenderer;
class LabelSet;
class LabelUnit;

/// How many screen pixels a label pixel covers.
enum LabelSizeMode {
    /// 0.001 x the camera distance world units: the on-screen size follows the viewport's height
    /// and the camera's field of view (the default).
    LSM_DISTANCE = 0,
    /// One pixel of the viewport being drawn, times the pixel ratio, for any viewport, field of
    /// view, projection and place in the view; quad corners land on whole pixels (except in sets
    /// with a common direction, whose quads turn on screen). Scale stretches along the screen.
    LSM_SCREEN_PIXELS = 1,
};

/// The one label manager: owns the label sets and the renderer that draws them. Made on the
/// first getSingleton()/getSingletonPtr() (the engine Root must exist by then); destroyed by the
/// host, before the Root. Once that Root is gone, createLabelSet, refleshAll and saveRenderBuf
/// throw Exception (ERR_INVALID_STATE): the manager draws nothing in a later Root's frames.
class ORV_EXPORT LabelManager {
public:
    using LabelSetMap = std::map<String, LabelSet*>;
    using LabelSetIterator = MapIterator<LabelSetMap>;
    /// Shows the text of a notice to the user and returns when the user has seen it.
    using NoticeHandler = std::function<void(const String& text)>;

    static LabelManager& getSingleton();
    static LabelManager* getSingletonPtr();

    LabelManager();
    /// Destroys every set, object and unit, then the renderer.
    ~LabelManager();
    LabelManager(const LabelManager&) = delete;
    LabelManager& operator=(const LabelManager&) = delete;

    /// A new set, not attached to any node; a taken name throws Exception number 6.
    LabelSet* createLabelSet(const String& name);
    LabelSet* getLabelSet(const String& name);
    void removeLabelSet(LabelSet* set);
    void removeLabelSet(const String& name);
    void removeAllLabelSet();
    LabelSetIterator getLabelSetIterator();

    /// At most this many label objects, the nearest, are drawn per frame (300 at first).
    unsigned short getMaxRenderNum() const;
    void setMaxRenderNum(unsigned short num);
    /// LSM_DISTANCE at first; a value outside the enumeration throws. Text drawn at another
    /// pixel ratio than the new mode's is drawn again when next shown.
    void setSizeMode(LabelSizeMode mode);
    LabelSizeMode getSizeMode() const;
    /// Screen pixels per label pixel in LSM_SCREEN_PIXELS (1 at first), for high-density
    /// displays: text is drawn into its cell at em size x ratio, pictures and offsets are scaled
    /// by it. Finite values in [0.25, 8]; others throw Exception ERR_INVALIDPARAMS naming the
    /// value. Ignored in LSM_DISTANCE.
    void setPixelRatio(float ratio);
    float getPixelRatio() const;
    /// Label objects drawn in the last frame.
    unsigned int getCurrRendNum();
    /// Text cells held by units now (of 272).
    unsigned int getCellsInUse() const;
    /// Text units drawn into cells since the manager was made.
    unsigned long long getRasterisedCount() const;
    /// The unit of the nearest drawn object whose last quad the ray meets, or null.
    LabelUnit* intersects(const Ray& ray);
    /// The same for the ray through pixel (x, y) of the last frame's viewport.
    LabelUnit* intersects(int x, int y);
    /// Frees every text cell: each text unit is drawn anew when it is next shown.
    void refleshAll();

    /// Pixels one picture may have (Image::MAX_PIXELS, 64 Mi, at first and at most); a larger
    /// image makes the picture factory return null. Pictures already loaded stay.
    void setMaxPicturePixels(std::size_t pixels);
    std::size_t getMaxPicturePixels() const { return mMaxPicturePixels; }
    /// On: the texture and material the library made for a picture are removed from the engine
    /// when the last unit showing them goes, unless something else (the host) still holds them.
    /// Off at first: they stay until the Root goes.
    void setReleasePictures(bool release) { mReleasePictures = release; }
    bool getReleasePictures() const { return mReleasePictures; }

    /// Writes the render buffer to the dump file and shows its address as a notice. The handler
    /// runs while the buffer is locked; it may destroy the manager.
    void saveRenderBuf();
    /// "e:\aaa.bmp" at first.
    void setRenderBufDumpPath(const String& path);
    const String& getRenderBufDumpPath() const;
    /// Empty restores the default: the text goes to stderr, and when standard input is a
    /// terminal the handler waits for Enter.
    void setNoticeHandler(NoticeHandler handler);

    /// The renderer, for the library's own tools and tests.
    LabelRenderer* _getRenderer() const { return mRenderer; }

protected:
    friend class LabelUnit;
    friend class LabelObject;
    friend class LabelRenderer;
    friend struct LabelTestAccess;

    /// The unit's picture is void (destroyed, or its text changed): its cell is freed.
    void notifyUnitDel(LabelUnit* unit);
    /// The object is being destroyed: the renderer forgets it.
    void notifyObjectDel(LabelObject* object);
    /// The library made the picture material and texture of this name.
    void notifyPictureMade(const String& name) { mMadePictures.insert(name); }
    /// A unit no longer shows `material`, which the caller holds: with release on, a picture
    /// the library made goes from the engine when nothing else holds it.
    void notifyPictureDropped(MaterialPtr material);
    /// Throws when the Root this manager was made with is gone.
    void checkRoot(const char* source) const;
    /// The manager, without constructing one; null when none exists.
    static LabelManager* existingSingleton() { return msSingleton; }

    static LabelManager* msSingleton;
    LabelSetMap mLabelSets;   ///< owned sets
    LabelRenderer* mRenderer; ///< owned
    String mDumpPath;
    NoticeHandler mNoticeHandler;
    unsigned long mRootSerial = 0; ///< Root::getSerial() of the Root it was made with
    std::size_t mMaxPicturePixels;
    bool mReleasePictures = false;
    std::set<String> mMadePictures; ///< names of picture materials and textures made here
};

} // namespace Orv
