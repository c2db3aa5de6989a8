#pragma once
#include "Orv/MapIterator.h"
#include "Orv/Vector3.h"

namespace Orv {

class ColourValue;
class LabelSet;
class LabelUnit;

/// One labelled point of a set, in the space of the node the set is attached to. Holds the units
/// drawn there. Made and owned by its set.
class ORV_EXPORT LabelObject {
public:
    /// The units by name, ordered byte-wise; the units are owned by the object.
    using LabelUnitMap = std::map<String, LabelUnit*>;
    /// Walks the units in name order; invalidated when a unit is created or removed.
    using LabelUnitIterator = MapIterator<LabelUnitMap>;

    /// A new text unit, or the existing unit of that name unchanged (whatever the other
    /// arguments). Colour: red in the lowest byte, then green, then blue; the top byte is not
    /// used. Size: em size in label pixels, finite, above 0 and at most
    /// LabelUnit::kMaxFontSize; another size throws Exception (ERR_INVALIDPARAMS) naming it, and
    /// no unit is made. See LabelUnit::setFontSize for how the size is drawn.
    LabelUnit* createLabelUnitByString(const String& name, const String& words,
                                       const String& fontName, float size, unsigned long color);
    /// The same with a fill colour of components and alpha (see LabelUnit::setColor()); a colour
    /// out of range throws Exception (ERR_INVALIDPARAMS) and makes no unit.
    LabelUnit* createLabelUnitByString(const String& name, const String& words,
                                       const String& fontName, float size,
                                       const ColourValue& colour);
    /// The same under the name "Noname_" + the object's next number (which advances on every call).
    LabelUnit* createLabelUnitByString(const String& words, const String& fontName, float size,
                                       unsigned long color);
    /// A new picture unit showing cell `index` of the image's grid of width × height cells (32 ×
    /// 32 unless useSize), or the existing unit of that name unchanged; null when the image
    /// cannot be read (the engine logs what was looked for and where). The path is absolute or
    /// relative to the working directory or to a location of the default resource group.
    LabelUnit* createLabelUnitByImgFile(const String& name, const String& imagePath,
                                        unsigned int index = 0, bool useSize = false,
                                        unsigned int width = 0, unsigned int height = 0);
    /// The same under an automatic name (the counter the text factory uses).
    LabelUnit* createLabelUnitByImgFile(const String& imagePath, unsigned int index = 0,
                                        bool useSize = false, unsigned int width = 0,
                                        unsigned int height = 0);
    /// A new picture unit showing the whole image at its own size (one label pixel a pixel of
    /// the image), or the existing unit of that name unchanged; null when the image cannot be
    /// read. The picture factory above shows a 32 x 32 cell of it unless given the size.
    LabelUnit* createLabelUnitByPicture(const String& name, const String& imagePath);
    /// Pictures from memory are not supported: creates nothing and returns null.
    LabelUnit* createLabelUnitByStream(const String& name, const unsigned char* data, bool useSize,
                                       unsigned int width, unsigned int height);

    /// The unit of that name, or null.
    LabelUnit* getLabelUnit(const String& name);
    /// Destroys the unit (a text unit's cell is freed); a unit of another object, or null, is
    /// ignored. Pointers to it become invalid.
    void removeLabelUnit(LabelUnit* unit);
    /// The same by name; an unknown name does nothing.
    void removeLabelUnit(const String& name);
    /// Destroys every unit, in name order.
    void removeAllLabelUnit();
    /// The units in byte-wise name order, the order they are drawn and picked in.
    LabelUnitIterator getLabelUnitIterator();
    /// Units on the object.
    unsigned int numLabelUnits() const;

    /// The object's name, unique in its set.
    const String& getName() const { return mName; }
    /// The set that owns the object; never null.
    LabelSet* getParentSet() const { return mParentSet; }
    /// Position in the set's node space (world units); recomputes the set's bounds.
    void setPosition(const Vector3& pos);
    /// The same from components.
    void setPosition(float x, float y, float z);
    /// Position in the set's node space; the origin at first.
    const Vector3& getPosition() const { return mPosition; }
    /// The set removes and destroys this object; it is gone when release returns.
    void release();

    /// A hidden object is neither selected, drawn nor picked; its text cells are freed in the
    /// next pass.
    void setVisible(bool visible) { mVisible = visible; }
    /// True at first.
    bool isVisible() const { return mVisible; }
    /// The object is drawn only at camera distances (world units) from near to far, inclusive;
    /// a limit that is not a number draws it never.
    void setNearClipDist(float dist) { mNearClipDist = dist; }
    /// 10 at first.
    float getNearClipDist() const { return mNearClipDist; }
    /// See setNearClipDist().
    void setFarClipDist(float dist) { mFarClipDist = dist; }
    /// 1,000,000 at first.
    float getFarClipDist() const { return mFarClipDist; }
    /// Every unit of a standing-out object is drawn 1.2 times as large (its offset is not).
    void setStandOut(bool standOut) { mStandOut = standOut; }
    /// False at first.
    bool isStandOut() const { return mStandOut; }

    /// With decluttering on, objects of higher priority are placed first (0 at first).
    void setPriority(int priority) { mPriority = priority; }
    /// See setPriority().
    int getPriority() const { return mPriority; }

    /// A value of the host's (its own record of the place, say), kept with the object and never
    /// read by the library; null at first. A pick leads back to it:
    /// `labels.intersects(x, y)->getParentObject()->getUserData()`.
    void setUserData(void* data) { mUserData = data; }
    /// See setUserData(); not owned.
    void* getUserData() const { return mUserData; }

    /// Live label objects.
    static unsigned int getCount() { return msLabelObjectCount; }

protected:
    /// \cond internal
    friend class LabelSet;
    friend class LabelRenderer;
    friend struct LabelTreeAccess;
    friend struct LabelBlocks;
    friend struct LabelTestAccess;

    LabelObject(const String& name, LabelSet* parent);
    /// A copy would have no render state behind it and would share the original's units.
    LabelObject(const LabelObject&) = delete;
    LabelObject& operator=(const LabelObject&) = delete;
    virtual ~LabelObject();

    /// Enters a new unit when `made`, else destroys it; returns the unit or null.
    LabelUnit* adopt(LabelUnit* unit, bool made);
    String nextNoname();

    String mName;
    LabelUnitMap mLabelUnits; ///< owned units
    bool mVisible = true;
    Vector3 mPosition;    ///< node space, world units
    LabelSet* mParentSet; ///< not owned, never null
    float mFarClipDist = 1000000.0f;
    float mNearClipDist = 10.0f;
    uint32 mNonameIndex = 0;
    bool mStandOut = false;
    int mPriority = 0;
    void* mUserData = nullptr; ///< the host's, not owned

    static uint32 msLabelObjectCount;
    /// \endcond
};

} // namespace Orv
