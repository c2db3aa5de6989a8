// LabelObject: a point of the scene with its units by name, made in a block of its own with its
// render state; tells its set's manager when it goes so that the renderer forgets it.
#include "OrvLabel/OrvLabelObject.h"

#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"

#include "Orv/Material.h"
#include "Orv/TextureManager.h"
#include "render/ObjectRenderState.h"
#include "tree/ChildRegistry.h"
#include "tree/LabelBlocks.h"

namespace Orv {

uint32 LabelObject::msLabelObjectCount = 0;

LabelObject::LabelObject(const String& name, LabelSet* parent) : mName(name), mParentSet(parent) {
    ++msLabelObjectCount;
}

LabelObject::~LabelObject() {
    removeAllLabelUnit();
    --msLabelObjectCount;
    mParentSet->mManager->notifyObjectDel(this);
}

LabelUnit* LabelObject::adopt(LabelUnit* unit, bool made) {
    if (!made) {
        LabelBlocks::destroyUnit(unit);
        return nullptr;
    }
    mLabelUnits.emplace(unit->mName, unit);
    unitsChanged(*this);
    return unit;
}

String LabelObject::nextNoname() {
    return "Noname_" + std::to_string(mNonameIndex++);
}

LabelUnit* LabelObject::createLabelUnitByString(const String& name, const String& words,
                                                const String& fontName, float size,
                                                unsigned long color) {
    if (LabelUnit* existing = getLabelUnit(name))
        return existing;
    LabelUnit* unit = LabelBlocks::makeUnit(name, this);
    bool made;
    try {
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
    const unsigned long bytes =
        LabelUnit::colourBytes(colour, alpha, name, "LabelObject::createLabelUnitByString");
    LabelUnit* unit = createLabelUnitByString(name, words, fontName, size, bytes);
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
        const TextureUnitState* state =
            unit->mMaterial->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        const TexturePtr texture =
            TextureManager::getSingleton().getByName(state->getTextureName());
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
    return ChildRegistry::find(mLabelUnits, name);
}

void LabelObject::removeLabelUnit(LabelUnit* unit) {
    ChildRegistry::remove(mLabelUnits, unit, LabelBlocks::destroyUnit);
    unitsChanged(*this);
}

void LabelObject::removeLabelUnit(const String& name) {
    ChildRegistry::remove(mLabelUnits, name, LabelBlocks::destroyUnit);
    unitsChanged(*this);
}

void LabelObject::removeAllLabelUnit() {
    ChildRegistry::removeAll(mLabelUnits, LabelBlocks::destroyUnit);
    unitsChanged(*this);
}

LabelObject::LabelUnitIterator LabelObject::getLabelUnitIterator() {
    return LabelUnitIterator(mLabelUnits.begin(), mLabelUnits.end());
}

unsigned int LabelObject::numLabelUnits() const {
    return static_cast<unsigned int>(mLabelUnits.size());
}

void LabelObject::setPosition(const Vector3& pos) {
    mPosition = pos;
    mParentSet->updateBounds();
}

void LabelObject::setPosition(float x, float y, float z) {
    setPosition(Vector3(x, y, z));
}

void LabelObject::release() {
    mParentSet->removeLabelObject(this);
}

} // namespace Orv
