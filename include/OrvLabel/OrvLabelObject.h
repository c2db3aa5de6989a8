#pragma once
#include "Orv/MapIterator.h"
#include "Orv/Vector3.h"

namespace Orv {

class LabelSet;
class LabelUnit;

/// One labelled point of a set, in the space of the node the set is attached to. Holds the units
/// drawn there. Made and owned by its set.
class ORV_EXPORT LabelObject {
public:
    using LabelUnitMap = std::map<String, LabelUnit*>;
    using LabelUnitIterator = MapIterator<LabelUnitMap>;

    /// A new text unit, or the existing unit of that name unchanged. Colour: red in the lowest
    /// byte, then green, then blue; the top byte is not used. Size: em size in label pixels.
    LabelUnit* createLabelUnitByString(const String& name, const String& words,
                                       const String& fontName, float size, unsigned long color);
    /// The same under the name "Noname_" + the object's next number (which advances on every call).
    LabelUnit* createLabelUnitByString(const String& words, const String& fontName, float size,
                                       unsigned long color);
    /// A new picture unit showing cell `index` of the image's grid of width × height cells (32 ×
    /// 32 unless useSize), or the existing unit of that name unchanged; null when the image
    /// cannot be read.
    LabelUnit* createLabelUnitByImgFile(const String& name, const String& imagePath,
                                        unsigned int index = 0, bool useSize = false,
                                        unsigned int width = 0, unsigned int height = 0);
    /// The same under an automatic name (the counter the text factory uses).
    LabelUnit* createLabelUnitByImgFile(const String& imagePath, unsigned int index = 0,
                                        bool useSize = false, unsigned int width = 0,
                                        unsigned int height = 0);
    /// Pictures from memory are not supported: creates nothing and returns null.
    LabelUnit* createLabelUnitByStream(const String& name, const unsigned char* data, bool useSize,
                                       unsigned int width, unsigned int height);

    LabelUnit* getLabelUnit(const String& name);
    void removeLabelUnit(LabelUnit* unit);
    void removeLabelUnit(const String& name);
    void removeAllLabelUnit();
    LabelUnitIterator getLabelUnitIterator();
    unsigned int numLabelUnits() const;

    const String& getName() const { return mName; }
    LabelSet* getParentSet() const { return mParentSet; }
    /// Position in the set's node space; recomputes the set's bounds.
    void setPosition(const Vector3& pos);
    void setPosition(float x, float y, float z);
    const Vector3& getPosition() const { return mPosition; }
    /// The set removes and destroys this object; it is gone when release returns.
    void release();

    void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }
    /// The object is drawn only at camera distances (world units) from near to far, inclusive.
    void setNearClipDist(float dist) { mNearClipDist = dist; }
    float getNearClipDist() const { return mNearClipDist; }
    void setFarClipDist(float dist) { mFarClipDist = dist; }
    float getFarClipDist() const { return mFarClipDist; }
    /// Every unit of a standing-out object is drawn 1.2 times as large.
    void setStandOut(bool standOut) { mStandOut = standOut; }
    bool isStandOut() const { return mStandOut; }

    /// With decluttering on, objects of higher priority are placed first (0 at first).
    void setPriority(int priority) { mPriority = priority; }
    int getPriority() const { return mPriority; }

    /// Live label objects.
    static unsigned int getCount() { return msLabelObjectCount; }

    /// Objects come from a pool that keeps them side by side in memory, for the renderer's walk.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);

protected:
    friend class LabelSet;
    friend class LabelRenderer;
    friend struct LabelTestAccess;

    LabelObject(const String& name, LabelSet* parent);
    /// Copies share the original's units: only one of the two may ever be destroyed.
    LabelObject(const LabelObject&) = default;
    LabelObject& operator=(const LabelObject&) = default;
    virtual ~LabelObject();

    /// Enters a new unit when `made`, else destroys it; returns the unit or null.
    LabelUnit* adopt(LabelUnit* unit, bool made);
    String nextNoname();

    String mName;
    LabelUnitMap mLabelUnits; ///< owned units
    bool mVisible = true;
    Vector3 mPosition;        ///< node space, world units
    Vector3 mDerivedPosition; ///< world space, written by the renderer each frame
    LabelSet* mParentSet;     ///< not owned, never null
    float mFarClipDist = 1000000.0f;
    float mNearClipDist = 10.0f;
    uint32 mNonameIndex = 0;
    float mViewDepth = 0; ///< camera distance * 0.001, for objects selected this frame
    bool mStandOut = false;
    uint32 mRenderSlot = 0; ///< where the renderer last listed it; checked before use
    int mPriority = 0;
    uint64_t mPlacedPass = 0; ///< the last pass that placed it with decluttering on; 0 for none

    static uint32 msLabelObjectCount;
};

} // namespace Orv
