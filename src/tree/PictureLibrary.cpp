// PictureLibrary: each image file's material and texture, found by any spelling of its path, and
// the cells of its grid.
#include "tree/PictureLibrary.h"

#include "common/LabelMaterial.h"
#include "tree/LabelTreeListener.h"

#include "Orv/Exception.h"
#include "Orv/Material.h"
#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace Orv {

namespace {

/// The file a picture path denotes, in canonical form (absolute, no "." or "..", no links); the
/// path as given when it names no file.
String canonicalPath(const String& imagePath, const String& group) {
    const ResourceGroupManager* groups = ResourceGroupManager::getSingletonPtr();
    const String found = groups ? groups->findResourcePath(imagePath, group) : imagePath;
    if (found.empty())
        return imagePath;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(found, error);
    return error ? imagePath : canonical.string();
}

/// Cell `index`'s rectangle in a texture of `textureWidth` x `textureHeight` pixels cut into
/// cells of cell.width x cell.height, at least one cell each way.
void takeCellRect(std::size_t textureWidth, std::size_t textureHeight, unsigned int index,
                  PictureCell& cell) {
    if (cell.width == textureWidth && cell.height == textureHeight) {
        cell.left = cell.top = 0;
        cell.right = cell.bottom = 1;
        return;
    }
    const std::size_t rows = std::max<std::size_t>(textureHeight / cell.height, 1);
    const std::size_t columns = std::max<std::size_t>(textureWidth / cell.width, 1);
    const std::size_t row = index / columns;
    const std::size_t column = index % columns;
    cell.left = static_cast<float>(double(column) / double(columns));
    cell.top = static_cast<float>(double(row) / double(rows));
    cell.right = static_cast<float>(double(column + 1) / double(columns));
    cell.bottom = static_cast<float>(double(row + 1) / double(rows));
}

} // namespace

bool PictureLibrary::findCell(const String& imagePath, unsigned int index, uint32 cellWidth,
                              uint32 cellHeight, PictureCell& cell) {
    if (cellWidth == 0 || cellHeight == 0)
        return false;
    MaterialPtr material = findOrMake(imagePath);
    if (!material)
        return false;
    // A material made elsewhere may name no texture the manager knows.
    const Technique* technique = material->getTechnique(0);
    const Pass* pass = technique ? technique->getPass(0) : nullptr;
    const TextureUnitState* state = pass ? pass->getTextureUnitState(0) : nullptr;
    const TexturePtr texture =
        state ? TextureManager::getSingleton().getByName(state->getTextureName()) : nullptr;
    if (!texture)
        return false;
    cell.width = cellWidth;
    cell.height = cellHeight;
    takeCellRect(texture->getWidth(), texture->getHeight(), index, cell);
    cell.material = std::move(material);
    return true;
}

MaterialPtr PictureLibrary::findOrMake(const String& imagePath) {
    const String& group = ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    MaterialManager& materials = MaterialManager::getSingleton();
    // A material of that name (the host's, or one made before) is used as it is.
    if (MaterialPtr named = materials.getByName(imagePath))
        return named;
    const String file = canonicalPath(imagePath, group);
    auto known = mNameOfFile.find(file);
    if (known != mNameOfFile.end()) {
        if (MaterialPtr shared = materials.getByName(known->second))
            return shared;
        forget(mFileOfName.find(known->second)); // removed since: made anew below
    }

    try {
        TextureManager::getSingleton().load(imagePath, group, TEX_TYPE_2D, -1, 1.0f, mMaxPixels);
    } catch (const Exception&) {
        return nullptr;
    }
    MaterialPtr material = materials.create(imagePath, group);
    setUpLabelPass(material->getTechnique(0)->getPass(0), imagePath);
    material->load();
    mFileOfName[imagePath] = file;
    mNameOfFile[file] = imagePath;
    if (mListener)
        mListener->pictureMade(*material);
    return material;
}

void PictureLibrary::drop(MaterialPtr material) {
    auto made = mRelease && material ? mFileOfName.find(material->getName()) : mFileOfName.end();
    MaterialManager* materials = MaterialManager::getSingletonPtr();
    TextureManager* textures = TextureManager::getSingletonPtr();
    if (made == mFileOfName.end() || !materials || !textures)
        return;
    const String name = made->first;
    if (materials->getByName(name) != material) {
        forget(made); // the host replaced it: no longer the library's
        return;
    }
    // Holders now: the material manager and `material`. Any other is a unit or the host.
    if (material.use_count() > 2)
        return;
    materials->remove(name);
    forget(made);
    // Likewise the texture manager and `texture`.
    TexturePtr texture = textures->getByName(name);
    if (texture && texture.use_count() <= 2)
        textures->remove(name);
}

void PictureLibrary::forget(std::map<String, String>::iterator made) {
    if (made == mFileOfName.end())
        return;
    auto file = mNameOfFile.find(made->second);
    if (file != mNameOfFile.end() && file->second == made->first)
        mNameOfFile.erase(file);
    mFileOfName.erase(made);
}

void PictureLibrary::setMaxPixels(std::size_t pixels) {
    mMaxPixels = std::min(pixels, Image::MAX_PIXELS);
}

} // namespace Orv
