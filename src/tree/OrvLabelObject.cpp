// LabelObject: a point of the scene with its units by name, made in a block of its own with its
// render state; tells its set's manager when it goes so that the renderer forgets it.
#include "OrvLabel/OrvLabelObject.h"

#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"

#include "Orv/Material.h"
#include "Orv/Math.h"
#include "Orv/TextureManager.h"

#include <algorithm>

#include "tree/ChildRegistry.h"
#include "tree/DistanceRuleCheck.h"
#include "tree/LabelBlocks.h"
#include "tree/LabelTreeListener.h"
#include "tree/ObjectDisplayRules.h"

namespace Orv {

// Holds a point's units by name, along with the display rules that take the place of its set's.
// Each way of creating a unit returns the one that already has the name, or makes a unit, lets it
// load its text or picture and passes it to adopt, which registers or destroys it. Rules are
// allocated by the first setter that needs them, while getters fall back on a shared empty set of
// rules. Changes go to the renderer through the parent set's manager, so the set and its manager
// must outlive the object.
uint32 LabelObject::msLabelObjectCount = 0;

LabelObject::LabelObject(const String& name, LabelSet* parent) : mName(name), mParentSet(parent) {
    ++msLabelObjectCount;
}

LabelObject::~LabelObject() {
    delete mDisplayRules;
    // Each unit's destructor finds the manager through this object and its set, so the units go
    // while both are still whole.
    removeAllLabelUnit();
    --msLabelObjectCount;
    mParentSet->mManager->notifyObjectDel(this);
}

// Last step of every creation. The unit enters the map only here, so one that failed to load was
// never to be found by name; it is destroyed and the caller gets null.
LabelUnit* LabelObject::adopt(LabelUnit* unit, bool made) {
    if (!made) {
        LabelBlocks::destroyUnit(unit);
        return nullptr;
    }
    mLabelUnits.emplace(unit->mName, unit);
    unitsChanged();
    return unit;
}

String LabelObject::nextNoname() {
    // The counter moves on with each call, so the name of a removed unit is not handed out again.
    return "Noname_" + std::to_string(mNonameIndex++);
}

LabelUnit* LabelObject::createLabelUnitByString(const String& name, const String& words,
                                                const String& fontName, float size,
                                                unsigned long color) {
    // An existing unit is returned as it is: the words, font, size and colour passed in are
    // ignored.
    if (LabelUnit* existing = getLabelUnit(name))
        return existing;
    LabelUnit* unit = LabelBlocks::makeUnit(name, this);
    bool made;
    try {
        // Throws for a font size out of range. The unit is in no map yet, so nothing else would
        // destroy it.
        made = unit->create(words, fontName, size, color);
    } catch (...) {
        LabelBlocks::destroyUnit(unit);
        throw;
    }
    return adopt(unit, made);
}

LabelUnit* LabelObject::createLabelUnitByString(const String& name, const String& words,
                                                const String& fontName, float size,
                                                const ColourValue& colour) {
    if (LabelUnit* existing = getLabelUnit(name))
        return existing;
    uint8 alpha;
    // Converted before a unit is made, so a colour out of range throws and leaves the object as it
    // was.
    const unsigned long bytes =
        LabelUnit::colourBytes(colour, alpha, name, "LabelObject::createLabelUnitByString");
    LabelUnit* unit = createLabelUnitByString(name, words, fontName, size, bytes);
    // The packed colour has no room for alpha, so it is set afterwards. The unit is not null here:
    // creating text either succeeds or throws.
    unit->mColorAlpha = alpha;
    return unit;
}

LabelUnit* LabelObject::createLabelUnitByString(const String& words, const String& fontName,
                                                float size, unsigned long color) {
    return createLabelUnitByString(nextNoname(), words, fontName, size, color);
}

LabelUnit* LabelObject::createLabelUnitByImgFile(const String& name, const String& imagePath,
                                                 unsigned int index, bool useSize,
                                                 unsigned int width, unsigned int height) {
    if (LabelUnit* existing = getLabelUnit(name))
        return existing;
    LabelUnit* unit = LabelBlocks::makeUnit(name, this);
    bool made;
    try {
        // False when the picture library finds no cell for the image; adopt then destroys the unit
        // and null is returned.
        made = unit->create(imagePath, index, useSize, width, height);
    } catch (...) {
        LabelBlocks::destroyUnit(unit);
        throw;
    }
    return adopt(unit, made);
}

LabelUnit* LabelObject::createLabelUnitByPicture(const String& name, const String& imagePath) {
    if (LabelUnit* existing = getLabelUnit(name))
        return existing;
    LabelUnit* unit = LabelBlocks::makeUnit(name, this);
    // Loaded at the first cell's size, then shown whole at the size of the texture it made.
    bool made = unit->create(imagePath, 0, false, 0, 0);
    if (made) {
        // The first load gave the unit a material, and its first texture tells the real size of
        // the image. For a texture of 200 by 100, the second load asks for cell 0 at 200 by 100.
        const TextureUnitState* state =
            unit->mMaterial->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        const TexturePtr texture =
            TextureManager::getSingleton().getByName(state->getTextureName());
        // Replaces the first load's material if the library returns another. If it fails, adopt
        // destroys the unit, whose destructor hands the first material back.
        made = unit->genFileMaterial(imagePath, 0, true, uint32(texture->getWidth()),
                                     uint32(texture->getHeight()));
    }
    return adopt(unit, made);
}

LabelUnit* LabelObject::createLabelUnitByImgFile(const String& imagePath, unsigned int index,
                                                 bool useSize, unsigned int width,
                                                 unsigned int height) {
    return createLabelUnitByImgFile(nextNoname(), imagePath, index, useSize, width, height);
}

LabelUnit* LabelObject::createLabelUnitByStream(const String&, const unsigned char*, bool,
                                                unsigned int, unsigned int) {
    return nullptr;
}

LabelUnit* LabelObject::getLabelUnit(const String& name) {
    // The creators above rely on null for a name that is not there.
    return ChildRegistry::find(mLabelUnits, name);
}

void LabelObject::removeLabelUnit(LabelUnit* unit) {
    ChildRegistry::remove(mLabelUnits, unit, LabelBlocks::destroyUnit);
    unitsChanged();
}

void LabelObject::removeLabelUnit(const String& name) {
    ChildRegistry::remove(mLabelUnits, name, LabelBlocks::destroyUnit);
    unitsChanged();
}

void LabelObject::removeAllLabelUnit() {
    ChildRegistry::removeAll(mLabelUnits, LabelBlocks::destroyUnit);
    unitsChanged();
}

LabelObject::LabelUnitIterator LabelObject::getLabelUnitIterator() {
    return LabelUnitIterator(mLabelUnits.begin(), mLabelUnits.end());
}

unsigned int LabelObject::numLabelUnits() const {
    return static_cast<unsigned int>(mLabelUnits.size());
}

void LabelObject::setPosition(const Vector3& pos) {
    // A position that is not finite is stored too: the set leaves it out of its bounds, and
    // camVisible reports the object as not visible.
    mPosition = pos;
    mParentSet->updateBounds();
}

void LabelObject::setPosition(float x, float y, float z) {
    setPosition(Vector3(x, y, z));
}

// For setters only: it allocates. Getters go through rules(), so that reading does not give an
// object rules it never had.
ObjectDisplayRules& LabelObject::ownRules() {
    if (!mDisplayRules)
        mDisplayRules = new ObjectDisplayRules();
    return *mDisplayRules;
}

const ObjectDisplayRules& LabelObject::rules() const {
    return mDisplayRules ? *mDisplayRules : ObjectDisplayRules::none();
}

void LabelObject::setTextAnchors(const std::vector<LabelAnchor>& anchors) {
    // No anchors of its own and none wanted: returning here avoids allocating rules just to hold
    // an empty list. With rules present, an empty list is stored and the set's anchors apply
    // again.
    if (anchors.empty() && !mDisplayRules)
        return;
    ownRules().textAnchors = anchors;
    unitsChanged();
    displayRulesChanged();
}

const std::vector<LabelAnchor>& LabelObject::getTextAnchors() const {
    return rules().textAnchors;
}

const LabelDistanceRule& LabelObject::getScaleByDistance() const {
    return rules().scaleByDistance;
}

const LabelDistanceRule& LabelObject::getOpacityByDistance() const {
    return rules().opacityByDistance;
}

float LabelObject::getClipFadeBand() const {
    const ObjectDisplayRules& own = rules();
    // -1 says that the object has no band of its own; the flag tells that apart from a stored band
    // of 0.
    return own.ownClipFadeBand ? own.clipFadeBand : -1.0f;
}

void LabelObject::displayRulesChanged() {
    if (const LabelManager* manager = mParentSet->mManager; manager && manager->mTreeListener)
        manager->mTreeListener->objectRulesChanged(*this);
}

void LabelObject::clearScaleByDistance() {
    // Only the flag is switched off, the numbers stay. An object without rules has nothing to
    // clear, and none are made for it.
    if (ObjectDisplayRules* rules = mDisplayRules)
        rules->scaleByDistance.enabled = false;
    displayRulesChanged();
}

void LabelObject::clearOpacityByDistance() {
    if (ObjectDisplayRules* rules = mDisplayRules)
        rules->opacityByDistance.enabled = false;
    displayRulesChanged();
}

void LabelObject::clearClipFadeBand() {
    if (ObjectDisplayRules* rules = mDisplayRules)
        rules->ownClipFadeBand = false;
    displayRulesChanged();
}

int LabelObject::getAnchorUsed() const {
    const LabelManager* manager = mParentSet->mManager;
    // With no anchors on the object or its set there is no choice to report, so the listener is
    // not asked and the answer is -1, as it is without a renderer.
    const bool listed = !getTextAnchors().empty() || !mParentSet->getTextAnchors().empty();
    if (!manager || !listed || !manager->mTreeListener)
        return -1;
    return manager->mTreeListener->anchorUsed(*this);
}

void LabelObject::setScaleByDistance(float nearDistance, float nearScale, float farDistance,
                                     float farScale) {
    // Checked before ownRules() is called: if the check throws, no rules are allocated and the
    // former rule stays in force.
    const LabelDistanceRule rule =
        checkedDistanceRule(nearDistance, nearScale, farDistance, farScale, Math::POS_INFINITY,
                            "LabelObject::setScaleByDistance");
    ownRules().scaleByDistance = rule;
    displayRulesChanged();
}

void LabelObject::setOpacityByDistance(float nearDistance, float nearOpacity, float farDistance,
                                       float farOpacity) {
    // Passes 1 where the scale rule passes infinity, since opacity ends at fully opaque.
    const LabelDistanceRule rule =
        checkedDistanceRule(nearDistance, nearOpacity, farDistance, farOpacity, 1.0f,
                            "LabelObject::setOpacityByDistance");
    ownRules().opacityByDistance = rule;
    displayRulesChanged();
}

void LabelObject::setClipFadeBand(float worldUnits) {
    const float band = checkedLength(worldUnits, "Clip fade band", "LabelObject::setClipFadeBand");
    ObjectDisplayRules& rules = ownRules();
    // The band and its flag go together: without the flag, getClipFadeBand would still answer -1.
    rules.clipFadeBand = band;
    rules.ownClipFadeBand = true;
    displayRulesChanged();
}

void LabelObject::release() {
    // Destroys this object, so the caller's pointer is dead on return.
    mParentSet->removeLabelObject(this);
}

} // namespace Orv
