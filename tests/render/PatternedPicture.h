// Pictures whose every texel differs from its neighbours, for the tests of pictures drawn from
// copies of them.
#pragma once
#include "Orv/Orv.h"

#include <vector>

namespace Orv {

/// A picture of w x h pixels of `format` (PF_BYTE_RGBA, PF_L8 or PF_A8), every texel unlike its
/// neighbours and, in RGBA, of an alpha between 128 and 255; registered in the texture manager
/// under `name` on first use. Returns the name.
inline String patterned(const String& name, uint32 w, uint32 h, uint8 seed = 0,
                        PixelFormat format = PF_BYTE_RGBA) {
    if (!TextureManager::getSingleton().getByName(name)) {
        std::vector<uint8> pixels;
        for (uint32 y = 0; y < h; ++y)
            for (uint32 x = 0; x < w; ++x) {
                const uint8 texel[4] = {uint8(x * 7 + seed), uint8(y * 5), uint8(x ^ y),
                                        uint8(128 + (x + y) % 128)};
                if (format == PF_BYTE_RGBA)
                    pixels.insert(pixels.end(), texel, texel + 4);
                else
                    pixels.push_back(uint8(texel[0] ^ texel[1]));
            }
        Image picture;
        picture.loadDynamicImage(pixels.data(), w, h, format);
        TextureManager::getSingleton().loadImage(
            name, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, picture);
    }
    return name;
}

} // namespace Orv
