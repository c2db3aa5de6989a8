// TextureManager: textures by name, made empty or loaded from image files, owned by the Root.
#include "Orv/TextureManager.h"

#include "Orv/Image.h"
#include "Orv/Log.h"
#include "Orv/ResourceGroupManager.h"
#include "Singleton.h"

#include <cstring>

namespace Orv {

namespace {

TextureManager* gInstance = nullptr;

// Logs the failure and throws it with the same text. It never returns, so load can carry on after
// a call without an else branch.
[[noreturn]] void failLoad(int number, const String& name, const String& reason) {
    const String description = "cannot load texture '" + name + "': " + reason;
    Log::message(LL_ERROR, description);
    ORV_EXCEPT(number, description, "TextureManager::load");
}

} // namespace

TextureManager::TextureManager() {
    claimSingleton(gInstance, this, "TextureManager");
}

TextureManager::~TextureManager() {
    releaseSingleton(gInstance, this);
}

TextureManager& TextureManager::getSingleton() {
    return singletonRef(gInstance, "TextureManager");
}

TextureManager* TextureManager::getSingletonPtr() {
    return gInstance;
}

// The form without a depth makes a texture of one layer.
TexturePtr TextureManager::createManual(const String& name, const String& group, TextureType type,
                                        unsigned int width, unsigned int height, int numMipmaps,
                                        PixelFormat format, int usage,
                                        ManualResourceLoader* loader) {
    return createManual(name, group, type, width, height, 1, numMipmaps, format, usage, loader);
}

// Checks everything before building, so a throw leaves the map unchanged. The loader argument is
// ignored.
TexturePtr TextureManager::createManual(const String& name, const String& group, TextureType type,
                                        unsigned int width, unsigned int height, unsigned int depth,
                                        int numMipmaps, PixelFormat format, int usage,
                                        ManualResourceLoader*) {
    const char* source = "TextureManager::createManual";
    if (mResources.count(name))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "a texture named '" + name + "' exists already",
                   source);
    // The first check that fails supplies the message, so the order matters: a plain 2D texture
    // with 0 or 2 layers is told it has 1, and only an array gets as far as the range check.
    String problem;
    if (type != TEX_TYPE_2D && type != TEX_TYPE_2D_ARRAY)
        problem = "texture type " + std::to_string(type) + " is not 2D";
    else if (type == TEX_TYPE_2D && depth != 1)
        problem = "a 2D texture has 1 layer, not " + std::to_string(depth);
    else if (depth == 0 || depth > MAX_ARRAY_LAYERS)
        problem = std::to_string(depth) + " layers asked for; an array has 1 to " +
                  std::to_string(MAX_ARRAY_LAYERS);
    else if (width == 0 || height == 0 || width > Image::MAX_DIMENSION ||
             height > Image::MAX_DIMENSION)
        problem = "size " + std::to_string(width) + " x " + std::to_string(height) +
                  " is not between 1 and " + std::to_string(Image::MAX_DIMENSION) + " a side";
    else if (numMipmaps != 0)
        problem = std::to_string(numMipmaps) + " mipmaps asked for; only 0 is supported";
    else if (getPixelFormatSize(format) == 0)
        problem = "pixel format " + std::to_string(format) + " is unknown";
    if (!problem.empty())
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS, "cannot create texture '" + name + "': " + problem,
                   source);
    // The pixels start out as zeros, since the Texture constructor allocates zeroed memory.
    TexturePtr texture =
        std::make_shared<Texture>(name, group, type, width, height, depth, format, usage);
    mResources.emplace(name, texture);
    return texture;
}

// Returns the texture of that name if there is one, whatever group, type or pixel limit is asked
// for now; only a new name reaches the disk. The unnamed int and Real arguments have no effect.
TexturePtr TextureManager::load(const String& name, const String& group, TextureType type, int,
                                Real, std::size_t maxPixels) {
    if (TexturePtr existing = getByName(name))
        return existing;
    if (type != TEX_TYPE_2D)
        failLoad(Exception::ERR_INVALIDPARAMS, name,
                 "texture type " + std::to_string(type) + " is not 2D");
    // Without a ResourceGroupManager the name itself serves as the path, and no locations are
    // searched.
    const ResourceGroupManager* groups = ResourceGroupManager::getSingletonPtr();
    const String path = groups ? groups->findResourcePath(name, group) : name;
    if (path.empty())
        failLoad(Exception::ERR_FILE_NOT_FOUND, name,
                 groups ? groups->whyNotFound(name, group) : "no file of that name");
    Image image;
    try {
        image.load(path, maxPixels);
    } catch (const Exception& e) {
        // Keeps the error number of the image loader but puts the texture's name in front of its
        // description, so callers can still tell the kinds of failure apart. Exceptions of other
        // types pass through untouched.
        failLoad(e.getNumber(), name, e.getDescription());
    }
    // Counts images read from files: a name found above returns before this line, and a failed
    // read throws before it.
    ++mLoadCount;
    TexturePtr texture = std::make_shared<Texture>(name, group, TEX_TYPE_2D, image.getWidth(),
                                                   image.getHeight(), PF_BYTE_RGBA, TU_DEFAULT);
    // The copy relies on the loaded image having the byte size of a PF_BYTE_RGBA texture of its
    // width and height. No dirty marking is needed, because a new texture starts with its full
    // area dirty.
    std::memcpy(texture->_getPixels(), image.getData(), image.getSize());
    // Entered last, so a failure on the way leaves no half-made texture under this name.
    mResources.emplace(name, texture);
    return texture;
}

// Makes a texture from pixels already in memory. Unlike load, it treats a name in use as an error,
// and it keeps the image's own pixel format instead of fixing it to RGBA.
TexturePtr TextureManager::loadImage(const String& name, const String& group, const Image& image) {
    const char* source = "TextureManager::loadImage";
    if (mResources.count(name))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "a texture named '" + name + "' exists already",
                   source);
    // The zero and range checks come before the allocation, whose size is the product of width,
    // height and pixel size.
    if (!image.getData() || image.getWidth() == 0 || image.getHeight() == 0 ||
        image.getWidth() > Image::MAX_DIMENSION || image.getHeight() > Image::MAX_DIMENSION ||
        getPixelFormatSize(image.getFormat()) == 0)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "cannot create texture '" + name +
                       "': the image is empty, too large or of an "
                       "unknown pixel format",
                   source);
    TexturePtr texture =
        std::make_shared<Texture>(name, group, TEX_TYPE_2D, image.getWidth(), image.getHeight(),
                                  image.getFormat(), TU_DEFAULT);
    std::memcpy(texture->_getPixels(), image.getData(), image.getSize());
    mResources.emplace(name, texture);
    return texture;
}

TexturePtr TextureManager::getByName(const String& name) const {
    auto it = mResources.find(name);
    return it == mResources.end() ? nullptr : it->second;
}

// Drops the manager's reference only; a TexturePtr held elsewhere stays valid. The name is free
// for a new texture at once.
void TextureManager::remove(const String& name) {
    mResources.erase(name);
}

void TextureManager::removeAll() {
    mResources.clear();
}

} // namespace Orv
