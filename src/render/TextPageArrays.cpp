// TextPageArrays: the array textures of the packed mode's pages and their materials, made on
// first use and removed with the store.
#include "render/TextPageArrays.h"
#include "render/TextPageSet.h"

#include "common/LabelMaterial.h"
#include "render/LabelRenderer.h"

#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"

#include <algorithm>

namespace Orv {

namespace {

const char* suffixOf(TextPageKind kind) {
    return kind == TextPageKind::Coverage ? "_coverageLayers" : "_colourLayers";
}

/// Removes an array's resources (see removePageResources) and forgets them.
void removeArray(TextPageArrays::Array& array) {
    removePageResources(array.texture, array.material);
    array = TextPageArrays::Array();
}

} // namespace

TextPageArrays::TextPageArrays(const String& bufferTexture, const String& bufferMaterial,
                               uint32 width, uint32 height)
    : mTextureName(bufferTexture), mMaterialName(bufferMaterial), mWidth(width), mHeight(height) {}

TextPageArrays::~TextPageArrays() {
    clear();
}

uint32 TextPageArrays::depthFor(TextPageKind kind, uint32 pages) const {
    const uint64_t layerBytes =
        uint64_t(mWidth) * mHeight * (kind == TextPageKind::Coverage ? 2 : 4);
    const uint64_t fit = std::max<uint64_t>(1, kMaxArrayBytes / std::max<uint64_t>(1, layerBytes));
    return static_cast<uint32>(
        std::clamp<uint64_t>(pages, 1, std::min<uint64_t>(fit, TextureManager::MAX_ARRAY_LAYERS)));
}

const TextPageArrays::Array& TextPageArrays::get(TextPageKind kind, uint32 pages) {
    Array& array = mArrays[int(kind)];
    if (array.texture)
        return array;
    const String& group = ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    // A store being made beside the one it replaces finds the names taken: a number follows.
    String textureName = mTextureName + suffixOf(kind);
    String materialName = mMaterialName + suffixOf(kind);
    for (int n = 2; TextureManager::getSingleton().resourceExists(textureName) ||
                    MaterialManager::getSingleton().getByName(materialName);
         ++n) {
        textureName = mTextureName + suffixOf(kind) + "_" + std::to_string(n);
        materialName = mMaterialName + suffixOf(kind) + "_" + std::to_string(n);
    }
    const PixelFormat format = kind == TextPageKind::Coverage ? PF_RG8 : PF_BYTE_BGRA;
    const uint32 depth = depthFor(kind, pages);
    Array made;
    try {
        made.texture = TextureManager::getSingleton().createManual(
            textureName, group, TEX_TYPE_2D_ARRAY, mWidth, mHeight, depth, 0, format,
            TU_STATIC_WRITE_ONLY | TU_NO_CPU_COPY);
        made.material = MaterialManager::getSingleton().create(materialName, group);
        setUpLabelPass(made.material->getTechnique(0)->getPass(0), textureName);
        made.material->load();
    } catch (...) {
        removeArray(made);
        throw;
    }
    array = std::move(made);
    return array;
}

void TextPageArrays::prepareDraws() {
    for (Array& array : mArrays)
        if (array.texture && !array.prepared) {
            array.prepared = true;
            LabelRenderer::prepareDraws(*array.material);
        }
}

uint32 TextPageArrays::getDepth(TextPageKind kind) const {
    const Array& array = mArrays[int(kind)];
    return array.texture ? static_cast<uint32>(array.texture->getDepth()) : 0;
}

void TextPageArrays::clear() {
    for (Array& array : mArrays)
        removeArray(array);
}

} // namespace Orv
