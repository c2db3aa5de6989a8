// PictureLayers: pictures of picture units copied with a ring of their edge texels into the one
// binding's picture array, held by the units that show them.
#include "render/PictureLayers.h"

#include "render/TextPageArrays.h"

#include "Orv/ColourValue.h"
#include "Orv/Exception.h"
#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Material.h"
#include "Orv/TextureManager.h"

#include <algorithm>

namespace Orv {

namespace {

/// Texels of edge copied around a picture, so that sampling its border mixes in the border as
/// clamping at the edge of its own texture does, not a neighbour.
constexpr uint32 kRing = 1;

/// The texture of a material drawn with the label pass and nothing else, when the array can hold
/// it as it draws; null otherwise.
TexturePtr labelPicture(const Material& material) {
    const Technique* technique = material.getTechnique(0);
    const Pass* pass = technique ? technique->getPass(0) : nullptr;
    if (!pass || pass->getNumTextureUnitStates() != 1 ||
        pass->getSceneBlending() != SBT_TRANSPARENT_ALPHA || pass->getDepthWriteEnabled() ||
        pass->getDepthCheckEnabled() || pass->getDepthCheckAtOrigin() ||
        !(pass->getDiffuse() == ColourValue::White))
        return nullptr;
    TexturePtr texture =
        TextureManager::getSingleton().getByName(pass->getTextureUnitState(0)->getTextureName());
    if (!texture || texture->getTextureType() != TEX_TYPE_2D || !texture->keepsCpuCopy())
        return nullptr;
    switch (texture->getFormat()) {
    case PF_L8:
    case PF_A8:
    case PF_BYTE_RGB:
    case PF_BYTE_BGR:
    case PF_BYTE_RGBA:
    case PF_BYTE_BGRA:
        return texture;
    default:
        return nullptr;
    }
}

/// One texel of `format` at `in` as bytes B, G, R, A at `out`, as GL samples it.
void toBgra(PixelFormat format, const uint8* in, uint8* out) {
    switch (format) {
    case PF_L8:
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
        break;
    case PF_A8:
        out[0] = out[1] = out[2] = 255;
        out[3] = in[0];
        break;
    case PF_BYTE_RGB:
    case PF_BYTE_RGBA:
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = format == PF_BYTE_RGBA ? in[3] : 255;
        break;
    default: // PF_BYTE_BGR, PF_BYTE_BGRA
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = format == PF_BYTE_BGRA ? in[3] : 255;
        break;
    }
}

} // namespace

void PictureLayers::reset(TextPageArrays* arrays) {
    mArrays = arrays;
    mLayers.clear();
    mSlots.clear();
    mFreeSlots.clear();
    mSlotOfMaterial.clear();
    mHolds.clear();
}

bool PictureLayers::place(const LabelUnit& unit, const Material& material, float left, float top,
                          float right, float bottom, Place& out) {
    if (!mArrays)
        return false;
    auto hold = mHolds.find(&unit);
    if (hold != mHolds.end() && hold->second.material != &material) {
        release(unit);
        hold = mHolds.end();
    }
    if (hold == mHolds.end()) {
        // A cell past the picture's edge would sample its neighbours in the array.
        const bool inside = left >= 0 && top >= 0 && right <= 1 && bottom <= 1;
        const uint32 slot = inside ? slotFor(material) : kRefused;
        hold = mHolds.emplace(&unit, Hold{&material, slot}).first;
        if (slot != kRefused)
            ++mSlots[slot].holders;
    }
    if (hold->second.slot == kRefused)
        return false;
    const Slot& slot = mSlots[hold->second.slot];
    const float width = float(mArrays->getWidth()), height = float(mArrays->getHeight());
    const float pictureWidth = float(slot.rect.width - 2 * kRing);
    const float pictureHeight = float(slot.rect.height - 2 * kRing);
    const float x = float(slot.rect.x + kRing), y = float(slot.rect.y + kRing);
    out.layer = slot.layer;
    out.left = (x + left * pictureWidth) / width;
    out.right = (x + right * pictureWidth) / width;
    out.top = (y + top * pictureHeight) / height;
    out.bottom = (y + bottom * pictureHeight) / height;
    return true;
}

void PictureLayers::release(const LabelUnit& unit) {
    auto hold = mHolds.find(&unit);
    if (hold == mHolds.end())
        return;
    const uint32 slot = hold->second.slot;
    mHolds.erase(hold);
    if (slot != kRefused && --mSlots[slot].holders == 0)
        freeSlot(slot);
}

TexturePtr PictureLayers::getArray() const {
    return mArrays ? mArrays->getPictures() : nullptr;
}

bool PictureLayers::holds(const LabelUnit& unit, const Material* material) const {
    auto hold = mHolds.find(&unit);
    return hold != mHolds.end() && hold->second.material == material;
}

uint32 PictureLayers::slotFor(const Material& material) {
    if (!mArrays)
        return kRefused;
    auto known = mSlotOfMaterial.find(&material);
    if (known != mSlotOfMaterial.end())
        return known->second;
    const TexturePtr texture = labelPicture(material);
    if (!texture)
        return kRefused;
    const std::size_t w = texture->getWidth() + 2 * kRing, h = texture->getHeight() + 2 * kRing;
    if (w > mArrays->getWidth() || h > mArrays->getHeight())
        return kRefused;
    Slot made;
    made.material = &material;
    made.texture = texture->getName();
    if (!makeRoom(uint32(w), uint32(h), made.layer, made.rect))
        return kRefused;
    copyIn(made);
    uint32 slot;
    if (!mFreeSlots.empty()) {
        slot = mFreeSlots.back();
        mFreeSlots.pop_back();
        mSlots[slot] = std::move(made);
    } else {
        slot = uint32(mSlots.size());
        mSlots.push_back(std::move(made));
    }
    mSlotOfMaterial.emplace(&material, slot);
    return slot;
}

bool PictureLayers::makeRoom(uint32 w, uint32 h, uint32& layer, PageRect& rect) {
    for (layer = 0; layer < mLayers.size(); ++layer)
        if (mLayers[layer].allocate(w, h, rect))
            return true;
    const uint32 most = mArrays->maxPictureLayers();
    if (mLayers.size() >= most)
        return false;
    const uint32 depth = std::min<uint32>(most, std::max<uint32>(1, uint32(mLayers.size()) * 2));
    try {
        mArrays->makePictures(depth);
    } catch (const Exception&) {
        // The old array went with the attempt: every picture draws with its own material.
        reset(nullptr);
        return false;
    }
    mLayers.resize(depth, ShelfAllocator(mArrays->getWidth(), mArrays->getHeight()));
    // The new array is empty: every held picture goes back where it was.
    for (uint32 slot = 0; slot < mSlots.size(); ++slot)
        if (mSlots[slot].holders != 0 && !copyIn(mSlots[slot]))
            mSlots[slot].texture.clear(); // gone: its units draw what is left there, nothing
    return mLayers[layer].allocate(w, h, rect);
}

bool PictureLayers::copyIn(const Slot& slot) {
    const TexturePtr texture =
        slot.texture.empty() ? nullptr : TextureManager::getSingleton().getByName(slot.texture);
    const uint32 w = slot.rect.width - 2 * kRing, h = slot.rect.height - 2 * kRing;
    if (!texture || texture->getWidth() != w || texture->getHeight() != h)
        return false;
    const PixelFormat format = texture->getFormat();
    const std::size_t texel = getPixelFormatSize(format);
    const uint8* pixels = texture->_getPixels();
    const PageRect& rect = slot.rect;
    HardwarePixelBufferSharedPtr buffer = mArrays->getPictures()->getBuffer(0, 0);
    const PixelBox& box = buffer->lock(
        Box(rect.x, rect.y, slot.layer, rect.x + rect.width, rect.y + rect.height, slot.layer + 1),
        HardwareBuffer::HBL_NO_OVERWRITE);
    auto* out = static_cast<uint8*>(box.data);
    const std::size_t pitch = box.getRowPitchBytes();
    for (uint32 row = 0; row < rect.height; ++row) {
        const uint32 from = std::clamp<uint32>(row, kRing, h + kRing - 1) - kRing;
        const uint8* line = pixels + std::size_t(from) * w * texel;
        uint8* to = out + row * pitch;
        for (uint32 column = 0; column < rect.width; ++column) {
            const uint32 at = std::clamp<uint32>(column, kRing, w + kRing - 1) - kRing;
            toBgra(format, line + std::size_t(at) * texel, to + std::size_t(column) * 4);
        }
    }
    buffer->unlock();
    return true;
}

void PictureLayers::freeSlot(uint32 slot) {
    Slot& freed = mSlots[slot];
    mLayers[freed.layer].release(freed.rect);
    mSlotOfMaterial.erase(freed.material);
    freed = Slot();
    mFreeSlots.push_back(slot);
}

} // namespace Orv
