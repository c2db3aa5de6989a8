// The array textures whose layers are the packed mode's pages when they draw through one
// binding: one of colour pictures, one of coverage, and with one binding one of unit pictures;
// owned by the packed store.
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
///
/// With one binding, a third array holds unit pictures ("_pictureLayers", B, G, R, A, made by
/// makePictures) and a single material ("_layers") draws all three: its pass binds the colour
/// array as unit kColourUnit, the coverage array as kCoverageUnit and the picture array as
/// kPictureUnit, and each vertex names the unit it samples (Pass::createTextureUnitState), so
/// that quads of every kind go out in one run.
class TextPageArrays {
public:
    struct Array {
        TexturePtr texture;
        MaterialPtr material;
        bool prepared = false; ///< prepareDraws has readied its draws
    };

    /// Names and sizes from the render buffer (not kept); `oneBinding` as above.
    TextPageArrays(const String& bufferTexture, const String& bufferMaterial, uint32 width,
                   uint32 height, bool oneBinding = false);
    /// Removes what it made from the engine's managers.
    ~TextPageArrays();
    TextPageArrays(const TextPageArrays&) = delete;
    TextPageArrays& operator=(const TextPageArrays&) = delete;

    /// Bytes one array holds at most: Mesa's software rasteriser refuses a larger texture.
    static constexpr uint64_t kMaxArrayBytes = uint64_t(1) << 30;
    /// The units of the one binding's pass.
    static constexpr uint8 kColourUnit = 0, kCoverageUnit = 1, kPictureUnit = 2;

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
    /// Removes the arrays of both kinds; the next get makes them anew. The one binding's
    /// material and picture array stay.
    void clear();

    /// Whether one material draws every array.
    bool isOneBinding() const { return mOneBinding; }
    /// With one binding: its material, made on first use (the arrays it binds may come later).
    /// Throws the engine's exception, nothing left registered, when it cannot be made.
    const MaterialPtr& getBindingMaterial();
    /// With one binding: the picture array made anew with `layers` layers (at most
    /// maxPictureLayers), empty; the old one, and every texel in it, goes. Throws the engine's
    /// exception, with no picture array left, when it cannot be made.
    const TexturePtr& makePictures(uint32 layers);
    /// The picture array; null before makePictures.
    const TexturePtr& getPictures() const { return mPictures; }
    /// Layers a picture array may have.
    uint32 maxPictureLayers() const { return depthFor(TextPageKind::Colour, ~0u); }
    /// Texels across and down every layer.
    uint32 getWidth() const { return mWidth; }
    uint32 getHeight() const { return mHeight; }

private:
    /// The name of the array of `kind`, the picture array's (for kinds past Coverage) or the
    /// material's (`material`).
    String nameOf(int kind, bool material) const;

    Array mArrays[2];
    TexturePtr mPictures; ///< with one binding, once made
    MaterialPtr mBinding; ///< with one binding, once made
    String mTextureName, mMaterialName;
    String mNumber;         ///< "" or "_2", "_3", …: what makes every name free
    uint32 mWidth, mHeight; ///< texels of every layer
    bool mOneBinding;
};

} // namespace Orv
