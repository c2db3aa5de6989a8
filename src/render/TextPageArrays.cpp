// TextPageArrays: the array textures of the packed mode's pages and their materials (with one
// binding, the picture array and the one material of all three), made on first use and removed
// with the store.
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

/// By kind, then the picture array; and the one binding's material.
const char* const kSuffixes[] = {"_colourLayers", "_coverageLayers", "_pictureLayers"};
const char* const kBindingSuffix = "_layers";
// Index into kSuffixes behind the kinds; nameOf takes it where a kind would stand.
constexpr int kPictureArray = 2;

/// Removes an array's resources (see removePageResources) and forgets them.
void removeArray(TextPageArrays::Array& array) {
    removePageResources(array.texture, array.material);
    // With the texture pointer null again, the next get makes the array anew.
    array = TextPageArrays::Array();
}

TexturePtr makeArray(const String& name, uint32 width, uint32 height, uint32 depth,
                     PixelFormat format) {
    return TextureManager::getSingleton().createManual(
        name, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, TEX_TYPE_2D_ARRAY, width, height,
        depth, 0, format, TU_STATIC_WRITE_ONLY | TU_NO_CPU_COPY);
}

} // namespace

TextPageArrays::TextPageArrays(const String& bufferTexture, const String& bufferMaterial,
                               uint32 width, uint32 height, bool oneBinding)
    : mTextureName(bufferTexture), mMaterialName(bufferMaterial), mWidth(width), mHeight(height),
      mOneBinding(oneBinding) {
    // A store being made beside the one it replaces finds the names taken: a number follows.
    auto taken = [this] {
        // One number ends all the names of a store, so every texture and material name must be
        // free under it, even those that may never be made.
        for (int kind = 0; kind <= kPictureArray; ++kind)
            if (TextureManager::getSingleton().resourceExists(nameOf(kind, false)) ||
                MaterialManager::getSingleton().getByName(nameOf(kind, true)))
                return true;
        return bool(MaterialManager::getSingleton().getByName(nameOf(-1, true)));
    };
    // taken reads mNumber through nameOf, so each round tests the ending set just before: none at
    // first, then _2, _3 and so on.
    for (int n = 2; taken(); ++n)
        mNumber = "_" + std::to_string(n);
}

TextPageArrays::~TextPageArrays() {
    // The kinds' arrays go first; clear leaves the picture array and the shared material, which
    // are removed after it.
    clear();
    removePageResources(mPictures, mBinding);
}

// A negative kind names the one binding's material.
String TextPageArrays::nameOf(int kind, bool material) const {
    const String& base = material ? mMaterialName : mTextureName;
    return base + (kind < 0 ? kBindingSuffix : kSuffixes[kind]) + mNumber;
}

uint32 TextPageArrays::depthFor(TextPageKind kind, uint32 pages) const {
    const uint64_t layerBytes =
        uint64_t(mWidth) * mHeight * (kind == TextPageKind::Coverage ? 2 : 4);
    // At 1024 x 1024 a colour layer takes 4 MiB and a coverage layer 2 MiB, so twice as many
    // coverage layers fit the limit. The inner max keeps a page without area from dividing by
    // zero; the outer one grants a single layer even when it exceeds the limit, which also keeps
    // the clamp's upper bound from falling below 1.
    const uint64_t fit = std::max<uint64_t>(1, kMaxArrayBytes / std::max<uint64_t>(1, layerBytes));
    return static_cast<uint32>(
        std::clamp<uint64_t>(pages, 1, std::min<uint64_t>(fit, TextureManager::MAX_ARRAY_LAYERS)));
}

const TextPageArrays::Array& TextPageArrays::get(TextPageKind kind, uint32 pages) {
    Array& array = mArrays[int(kind)];
    // `pages` counts only when the array is made: later calls get the existing depth, whatever
    // they ask for, until clear.
    if (array.texture)
        return array;
    const String textureName = nameOf(int(kind), false);
    const PixelFormat format = kind == TextPageKind::Coverage ? PF_RG8 : PF_BYTE_BGRA;
    // Built in a local and moved into the member at the end, so a failure leaves the member
    // without a texture and the next call tries again.
    Array made;
    try {
        if (mOneBinding)
            made.material = getBindingMaterial();
        made.texture = makeArray(textureName, mWidth, mHeight, depthFor(kind, pages), format);
        if (!mOneBinding) {
            made.material = MaterialManager::getSingleton().create(
                nameOf(int(kind), true), ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
            setUpLabelPass(made.material->getTechnique(0)->getPass(0), textureName);
            made.material->load();
        }
    } catch (...) {
        // The shared material may already serve the other kind's array, so a failure here removes
        // only the texture.
        removePageResources(made.texture, mOneBinding ? nullptr : made.material);
        throw;
    }
    array = std::move(made);
    return array;
}

void TextPageArrays::prepareDraws() {
    for (Array& array : mArrays)
        if (array.texture && !array.prepared) {
            // Kept per array, not per material: with one binding, the shared material is prepared
            // again when the second kind's array appears.
            array.prepared = true;
            LabelRenderer::prepareDraws(*array.material);
        }
}

const MaterialPtr& TextPageArrays::getBindingMaterial() {
    if (mBinding)
        return mBinding;
    MaterialPtr made = MaterialManager::getSingleton().create(
        nameOf(-1, true), ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // mBinding is set only after a successful load; on failure the half-made material is removed,
    // so that a later call can create it under the same name.
    try {
        // Units in the order of kColourUnit, kCoverageUnit and kPictureUnit.
        Pass* pass = made->getTechnique(0)->getPass(0);
        setUpLabelPass(pass, nameOf(int(TextPageKind::Colour), false));
        pass->createTextureUnitState(nameOf(int(TextPageKind::Coverage), false));
        pass->createTextureUnitState(nameOf(kPictureArray, false));
        made->load();
    } catch (...) {
        removePageResources(nullptr, made);
        throw;
    }
    mBinding = std::move(made);
    return mBinding;
}

const TexturePtr& TextPageArrays::makePictures(uint32 layers) {
    // The new array takes the same name, so the old one has to go first. The reset leaves
    // mPictures null, not pointing at a removed texture, should makeArray throw.
    removePageResources(mPictures, nullptr);
    mPictures.reset();
    mPictures = makeArray(nameOf(kPictureArray, false), mWidth, mHeight,
                          std::clamp<uint32>(layers, 1, maxPictureLayers()), PF_BYTE_BGRA);
    // Runs on every call, without a flag as in prepareDraws, because the material's picture unit
    // now names a new texture. The material itself is made here if no get has needed it yet.
    LabelRenderer::prepareDraws(*getBindingMaterial());
    return mPictures;
}

// The depth really made, which can be less than the pages asked of get; 0 before the first get and
// after clear.
uint32 TextPageArrays::getDepth(TextPageKind kind) const {
    const Array& array = mArrays[int(kind)];
    return array.texture ? static_cast<uint32>(array.texture->getDepth()) : 0;
}

void TextPageArrays::clear() {
    for (Array& array : mArrays) {
        // Dropping the reference first makes removeArray pass a null material, so the one that the
        // picture array still uses survives.
        if (mOneBinding)
            array.material.reset(); // the binding's, which stays
        removeArray(array);
    }
}

} // namespace Orv
