// The array textures whose layers are the packed mode's pages when they draw through one
// binding: one of colour pictures, one of coverage; owned by the packed store.
#pragma once
#include "Orv/Material.h"
#include "Orv/Texture.h"

namespace Orv {

/// What a page holds: pictures in colour (B, G, R, A), or in coverage (the fill's and the rim's,
/// two bytes a texel) that the vertices colour.
enum class TextPageKind : uint8 { Colour, Coverage };

/// The two arrays of pages, each a texture of TEX_TYPE_2D_ARRAY (its layers the pages of its
/// kind, kept on the render system's side only: TU_NO_CPU_COPY) and the one material that draws
/// every layer, made on first use and named after the render buffer's texture and material with
/// "_colourLayers" or "_coverageLayers" (and "_2", "_3", … where a store about to replace this
/// one holds those names). The render system's side of an array, which costs its whole size
/// (Mesa's software rasteriser zeroes every layer when the texture is made), is made when
/// prepareDraws or the first upload or draw needs it, not with the array: a store set up and
/// replaced before it draws costs none.
class TextPageArrays {
public:
    struct Array {
        TexturePtr texture;
        MaterialPtr material;
        bool prepared = false; ///< prepareDraws has readied its draws
    };

    /// Names and sizes from the render buffer (not kept).
    TextPageArrays(const String& bufferTexture, const String& bufferMaterial, uint32 width,
                   uint32 height);
    /// Removes what it made from the engine's managers.
    ~TextPageArrays();
    TextPageArrays(const TextPageArrays&) = delete;
    TextPageArrays& operator=(const TextPageArrays&) = delete;

    /// Bytes one array holds at most: Mesa's software rasteriser refuses a larger texture.
    static constexpr uint64_t kMaxArrayBytes = uint64_t(1) << 30;

    /// The layers an array of `kind` is made with for `pages` pages: `pages`, at least 1 and at
    /// most TextureManager::MAX_ARRAY_LAYERS and what kMaxArrayBytes holds.
    uint32 depthFor(TextPageKind kind, uint32 pages) const;
    /// The array of `kind`, made with depthFor(kind, pages) layers when there is none. Throws the
    /// engine's exception, nothing left registered, when it cannot be made.
    const Array& get(TextPageKind kind, uint32 pages);
    /// Readies the draws of every array made since the last call, its render-system texture made
    /// with them, so that its first draw compiles nothing; before an array's first upload.
    void prepareDraws();
    /// Layers of the array of `kind`; 0 before it is made.
    uint32 getDepth(TextPageKind kind) const;
    /// Removes both arrays; the next get makes them anew.
    void clear();

private:
    Array mArrays[2];
    String mTextureName, mMaterialName;
    uint32 mWidth, mHeight; ///< texels of every layer
};

} // namespace Orv
