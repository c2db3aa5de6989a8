// The pictures of picture units in the layers of the one binding's picture array, so that they go
// out in the same draws as the text.
#pragma once
#include "render/ShelfAllocator.h"

#include "Orv/Prerequisites.h"

#include <unordered_map>
#include <vector>

namespace Orv {

class LabelUnit;
class Material;
class TextPageArrays;

/// Copies each picture (the texture of a picture unit's material) once into a layer of the
/// picture array of a TextPageArrays, whole and ringed by a copy of its edge texels, so that it
/// samples there as from its own texture; every unit showing it draws from that copy, and the
/// copy is given back when the last unit holding it lets go. Layers are 1024 x 1024 texels of
/// B, G, R, A; the array is made with one layer and made again twice as deep, the pictures copied
/// back into their places, when they fill it (up to TextPageArrays::maxPictureLayers).
///
/// A picture stays with its own material, drawn apart as before, when its pass is not the label
/// pass of setUpLabelPass (a host's material, blended or tested otherwise, or tinted), its
/// texture is not a 2D one of a format the array holds as it draws (RGB, RGBA, their BGR orders,
/// L8, A8) with a CPU copy, it and its ring do not fit a layer, or the unit's texture rectangle
/// leaves the picture (a cell past the grid's last row). The texels are read when the picture is
/// copied: a host that writes its texture later draws the old texels until the picture is given
/// back and copied again.
class PictureLayers {
public:
    /// Where a unit's cell lies in the array: a layer and a texture rectangle in it (0 to 1).
    struct Place {
        uint32 layer = 0;
        float left = 0, top = 0, right = 1, bottom = 1;
    };

    /// Forgets every picture and draws into `arrays` from now on (not owned; null: none, and
    /// place() refuses every unit).
    void reset(TextPageArrays* arrays);
    /// Whether there are arrays to place pictures in.
    bool active() const { return mArrays != nullptr; }
    /// The place of `unit`'s cell (the texture rectangle `left` to `bottom` of its material's
    /// picture, `material` not owned and held by the unit), copying the picture in when no unit
    /// holds it yet; false when the unit draws with its own material (see above). When a deeper
    /// array cannot be made, every picture draws with its own material until the next reset.
    bool place(const LabelUnit& unit, const Material& material, float left, float top, float right,
               float bottom, Place& out);
    /// The unit holds no picture here any more; nothing when it held none.
    void release(const LabelUnit& unit);
    /// Whether the unit's hold is on `material` (not owned); false when it holds none.
    bool holds(const LabelUnit& unit, const Material* material) const;
    /// Pictures copied into the array and held by at least one unit.
    std::size_t getPictureCount() const { return mSlotOfMaterial.size(); }
    /// The picture array; null before the first picture or while inactive.
    TexturePtr getArray() const;
    /// Layers of the array; 0 before the first picture.
    uint32 getLayerCount() const { return static_cast<uint32>(mLayers.size()); }

private:
    /// One copied picture: its material (not owned; alive while a unit holds it), the texture it
    /// was copied from, and its ring's rectangle.
    struct Slot {
        const Material* material = nullptr;
        String texture;
        uint32 layer = 0;
        PageRect rect;      ///< texels, the ring included
        uint32 holders = 0; ///< units; 0: the slot is free
    };
    /// A unit's hold: the material it was taken for and its slot, or kRefused.
    struct Hold {
        const Material* material = nullptr;
        uint32 slot = 0;
    };
    static constexpr uint32 kRefused = ~0u;

    /// The slot of `material`'s picture, copied in when there is none; kRefused for a picture
    /// that cannot go in.
    uint32 slotFor(const Material& material);
    /// Room for a w x h rectangle in some layer, the array made deeper when none has it; false
    /// when it is as deep as it may be.
    bool makeRoom(uint32 w, uint32 h, uint32& layer, PageRect& rect);
    /// Copies the slot's picture and ring into the array; false when its texture is gone or
    /// changed size.
    bool copyIn(const Slot& slot);
    /// A held slot comes back: its room is free and its material forgotten.
    void freeSlot(uint32 slot);

    TextPageArrays* mArrays = nullptr; ///< not owned
    std::vector<ShelfAllocator> mLayers;
    std::vector<Slot> mSlots;
    std::vector<uint32> mFreeSlots;
    std::unordered_map<const Material*, uint32> mSlotOfMaterial;
    /// Units are keys only, never followed: the renderer releases a unit before it goes.
    std::unordered_map<const LabelUnit*, Hold> mHolds;
};

} // namespace Orv
