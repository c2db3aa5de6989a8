#pragma once
#include "Orv/MapIterator.h"
#include "Orv/Vector3.h"
#include "OrvLabel/OrvLabelAnchor.h"
#include "OrvLabel/OrvLabelDistanceRule.h"

#include <vector>

namespace Orv {

class ColourValue;
class LabelSet;
class LabelUnit;
struct ObjectDisplayRules;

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

    /// The places the object's text units may hang at instead of their own origins and offsets
    /// (picture units stay where they are): the first is used without decluttering; with it, the
    /// place used in the last pass is tried first, then the others in order, and the first whose
    /// rectangle finds room is used (quads and picking follow it); none: the object is hidden.
    /// So a label changes place only where it would otherwise be hidden. Empty (at first) uses
    /// the set's list, and without one the units' own placements. Stored as given.
    void setTextAnchors(const std::vector<LabelAnchor>& anchors);
    /// The object's own list; empty when it uses its set's.
    const std::vector<LabelAnchor>& getTextAnchors() const;
    /// The index, in the list in force (the object's or its set's), of the place the last
    /// decluttered pass placed the object's text at; -1 when that pass did not place the object
    /// or no list is in force.
    int getAnchorUsed() const;

    /// Scales the object's labels (units and offsets, about its position) by the camera
    /// distance, overriding the set's rule: `nearScale` at `nearDistance` and nearer, `farScale`
    /// at `farDistance` and farther, linear between. In LSM_SCREEN_PIXELS it multiplies the
    /// pixel size. Distances and scales finite and not negative, far above near; others throw
    /// Exception (ERR_INVALIDPARAMS) naming the value, with the rule unchanged.
    void setScaleByDistance(float nearDistance, float nearScale, float farDistance, float farScale);
    /// Back to the set's rule.
    void clearScaleByDistance();
    /// The object's own rule; off when it follows the set's.
    const LabelDistanceRule& getScaleByDistance() const;
    /// Multiplies the opacity of the object's units by the camera distance, overriding the set's
    /// rule; as setScaleByDistance, with opacities from 0 to 1.
    void setOpacityByDistance(float nearDistance, float nearOpacity, float farDistance,
                              float farOpacity);
    /// Back to the set's rule.
    void clearOpacityByDistance();
    /// The object's own rule; off when it follows the set's.
    const LabelDistanceRule& getOpacityByDistance() const;
    /// The object fades out over this many world units inside its near and far clip distances
    /// instead of vanishing at them, overriding the set's band; 0 for none. Finite and not
    /// negative; others throw Exception (ERR_INVALIDPARAMS) naming the value.
    void setClipFadeBand(float worldUnits);
    /// Back to the set's band.
    void clearClipFadeBand();
    /// The object's own band (world units); -1 when it follows the set's.
    float getClipFadeBand() const;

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
    friend class LabelUnit;
    friend class LabelRenderer;
    friend class LabelSelection;
    friend class LabelPlacement;
    friend struct LabelTreeAccess;
    friend struct LabelBlocks;
    friend struct DistanceRules;
    friend struct TextAnchors;
    friend struct LabelTestAccess;

    LabelObject(const String& name, LabelSet* parent);
    /// A copy would have no render state behind it and would share the original's units.
    LabelObject(const LabelObject&) = delete;
    LabelObject& operator=(const LabelObject&) = delete;
    virtual ~LabelObject();

    /// Enters a new unit when `made`, else destroys it; returns the unit or null.
    LabelUnit* adopt(LabelUnit* unit, bool made);
    String nextNoname();
    /// Its text anchors or distance rules changed: the tree's listener hears of it.
    void displayRulesChanged();
    /// Its own rules, made if need be.
    ObjectDisplayRules& ownRules();
    /// Its own rules; those of none when it has none.
    const ObjectDisplayRules& rules() const;
    /// A unit of it came, went or changed its size, shape or visibility, or its text anchors
    /// changed: what was taken from its units is out of date.
    void unitsChanged() { ++mUnitsChange; }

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
    /// Counts unitsChanged() calls, wrapping; readers keep the count they took their copy at.
    uint32 mUnitsChange = 0;
    /// Owned; null until a setter of its own anchors or rules needs it.
    ObjectDisplayRules* mDisplayRules = nullptr;

    static uint32 msLabelObjectCount;
    /// \endcond
};

} // namespace Orv
