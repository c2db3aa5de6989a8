#pragma once
// What the label tree tells the one that keeps state about its objects and units (the renderer),
// so that the tree's destructors and setters reach no reader of theirs directly.
#include "Orv/Prerequisites.h"

#include <map>

namespace Orv {

class LabelObject;
class LabelUnit;
class Material;

/// Hears of changes to the tree that its readers keep state about. Set on the manager, which
/// owns the tree; every call comes on the engine's thread while what it names still exists.
class LabelTreeListener {
public:
    /// The unit's picture is void: it is being destroyed, or its text or how it is drawn changed.
    virtual void unitPictureVoid(LabelUnit* unit) = 0;
    /// The object is being destroyed; its units are gone already.
    virtual void objectDestroyed(LabelObject* object) = 0;
    /// These objects (a set's) are about to be destroyed together; each then also goes through
    /// objectDestroyed.
    virtual void objectsDestroyed(const std::map<String, LabelObject*>& objects) = 0;
    /// Every set is about to be destroyed with all it holds.
    virtual void allObjectsDestroyed() = 0;
    /// The picture library made this material, and the texture of its name, for units to show.
    virtual void pictureMade(const Material& material) = 0;

protected:
    ~LabelTreeListener() = default;
};

} // namespace Orv
