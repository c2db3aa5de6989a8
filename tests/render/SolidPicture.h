// Pictures of one colour for the label pixel tests.
#pragma once
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <vector>

namespace Orv {

/// A picture unit `name` of w x h label pixels in one opaque colour (bytes R, G, B). Its texture,
/// named after the object and the unit, is made in the texture manager on first use and kept.
inline LabelUnit* solid(LabelObject* object, const String& name, unsigned w, unsigned h,
                        const uint8 (&colour)[3]) {
    const String image = "solid/" + object->getName() + "/" + name;
    if (!TextureManager::getSingleton().getByName(image)) {
        std::vector<uint8> pixels;
        for (unsigned i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), {colour[0], colour[1], colour[2], 255});
        Image picture;
        picture.loadDynamicImage(pixels.data(), w, h, PF_BYTE_RGBA);
        TextureManager::getSingleton().loadImage(
            image, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, picture);
    }
    return object->createLabelUnitByImgFile(name, image, 0, true, w, h);
}

} // namespace Orv
