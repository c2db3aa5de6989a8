#pragma once
#include "Orv/Image.h"
#include "Orv/Texture.h"

namespace Orv {

/// Textures by name. Owned by Root.
class ORV_EXPORT TextureManager {
public:
    /// Made by Root.
    TextureManager();
    /// Forgets every texture; holders keep theirs alive.
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    /// The manager of the Root that exists; throws Exception when there is none.
    static TextureManager& getSingleton();
    /// The same, or null.
    static TextureManager* getSingletonPtr();

    /// An empty (zeroed) texture. A taken name, type other than 2D, a size of 0 or above 16384,
    /// mipmaps other than 0, or an unknown pixel format throw Exception.
    TexturePtr createManual(const String& name, const String& group, TextureType type,
                            unsigned int width, unsigned int height, int numMipmaps,
                            PixelFormat format, int usage = TU_DEFAULT,
                            ManualResourceLoader* loader = nullptr);
    /// The same with `depth` layers: TEX_TYPE_2D takes 1, TEX_TYPE_2D_ARRAY 1 to
    /// MAX_ARRAY_LAYERS; another depth throws Exception.
    TexturePtr createManual(const String& name, const String& group, TextureType type,
                            unsigned int width, unsigned int height, unsigned int depth,
                            int numMipmaps, PixelFormat format, int usage = TU_DEFAULT,
                            ManualResourceLoader* loader = nullptr);
    /// The most layers an array texture takes (what GL 3.3 promises at least is 256; Mesa's
    /// software rasteriser takes 2048).
    static constexpr unsigned int MAX_ARRAY_LAYERS = 2048;
    /// The texture of that name; loads the image file the name denotes (ResourceGroupManager)
    /// when there is none yet. A file that cannot be found or read throws Exception naming the
    /// file and the reason, and registers nothing. An image of more than `maxPixels` pixels (at
    /// most Image::MAX_PIXELS) is refused so.
    TexturePtr load(const String& name, const String& group, TextureType type = TEX_TYPE_2D,
                    int numMipmaps = -1, Real gamma = 1.0f,
                    std::size_t maxPixels = Image::MAX_PIXELS);
    /// A texture from an image in memory, registered under name.
    TexturePtr loadImage(const String& name, const String& group, const Image& image);
    /// The texture of that name, or null.
    TexturePtr getByName(const String& name) const;
    /// Whether a texture of that name is registered.
    bool resourceExists(const String& name) const { return getByName(name) != nullptr; }
    /// Forgets the texture of that name (holders keep theirs alive); no-op when absent.
    void remove(const String& name);
    /// Forgets every texture.
    void removeAll();
    /// Textures registered.
    std::size_t getNumResources() const { return mResources.size(); }
    /// Rises by one whenever load() reads a file.
    uint32 getLoadCount() const { return mLoadCount; }

private:
    std::map<String, TexturePtr> mResources;
    uint32 mLoadCount = 0;
};

} // namespace Orv
