#pragma once
// What the label tree tells the one that keeps state about its sets, objects and units (the
// renderer), and what it asks of it, so that the tree's setters, getters and destructors reach no
// reader of theirs directly.
#include "Orv/Prerequisites.h"

#include <map>

namespace Orv {

class LabelObject;
class LabelSet;
class LabelUnit;
class Material;
class Vector3;
struct PictureCell;

/// Hears of changes to the tree that its readers keep state about, and gives back what they
/// measure of it. Set on the manager, which owns the tree; every call comes on the engine's
/// thread while what it names still exists.
class LabelTreeListener {
public:
    /// A set was made; the listener may hook itself on it.
    virtual void setMade(LabelSet& set) = 0;
    /// The set's text anchors or distance rules changed.
    virtual void setRulesChanged(const LabelSet& set) = 0;
    /// The object's own text anchors or distance rules changed.
    virtual void objectRulesChanged(const LabelObject& object) = 0;
    /// LabelSet::camVisible took the object's world position (world units).
    virtual void objectPositioned(const LabelObject& object, const Vector3& world) = 0;
    /// The unit's picture is void: it is being destroyed, or its text or how it is drawn changed;
    /// what was measured of its text no longer holds.
    virtual void unitPictureVoid(LabelUnit* unit) = 0;
    /// The unit's words changed (its picture goes void too).
    virtual void unitWordsChanged(const LabelUnit& unit) = 0;
    /// The unit shows this cell of a picture now: its size and texture rectangle.
    virtual void pictureChosen(const LabelUnit& unit, const PictureCell& cell) = 0;
    /// The object is being destroyed; its units are gone already.
    virtual void objectDestroyed(LabelObject* object) = 0;
    /// These objects (a set's) are about to be destroyed together; each then also goes through
    /// objectDestroyed.
    virtual void objectsDestroyed(const std::map<String, LabelObject*>& objects) = 0;
    /// Every set is about to be destroyed with all it holds.
    virtual void allObjectsDestroyed() = 0;
    /// The picture library made this material, and the texture of its name, for units to show.
    virtual void pictureMade(const Material& material) = 0;

    /// The unit's quad size in label pixels: its text's as last drawn or measured, its picture
    /// cell's, or 32 x 32 before either.
    virtual uint32 unitWidth(const LabelUnit& unit) const = 0;
    /// See unitWidth.
    virtual uint32 unitHeight(const LabelUnit& unit) const = 0;
    /// The place in its list of text anchors that the last pass placed the object's text at; -1
    /// when the last pass did not place it.
    virtual int anchorUsed(const LabelObject& object) const = 0;

protected:
    ~LabelTreeListener() = default;
};

} // namespace Orv
