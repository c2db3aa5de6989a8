#pragma once
#include "Orv/HardwareBuffer.h"
#include "Orv/PixelFormat.h"
#include "Orv/Resource.h"

namespace Orv {

class RenderSystemData;

enum TextureType { TEX_TYPE_1D = 1, TEX_TYPE_2D = 2, TEX_TYPE_3D = 3, TEX_TYPE_CUBE_MAP = 4 };

enum TextureUsage {
    TU_STATIC = HardwareBuffer::HBU_STATIC,
    TU_DYNAMIC = HardwareBuffer::HBU_DYNAMIC,
    TU_WRITE_ONLY = HardwareBuffer::HBU_WRITE_ONLY,
    TU_STATIC_WRITE_ONLY = HardwareBuffer::HBU_STATIC_WRITE_ONLY,
    TU_DYNAMIC_WRITE_ONLY = HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY,
    TU_DYNAMIC_WRITE_ONLY_DISCARDABLE = HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE,
    TU_AUTOMIPMAP = 16,
    TU_RENDERTARGET = 32,
    TU_DEFAULT = TU_AUTOMIPMAP | TU_STATIC_WRITE_ONLY,
};

/// A 2D texture with one level, held in CPU memory (rows top first, tightly packed) and uploaded
/// by the render system on first use and after every change.
class ORV_EXPORT Texture : public Resource {
public:
    Texture(const String& name, const String& group, TextureType type, std::size_t width,
            std::size_t height, PixelFormat format, int usage);
    ~Texture() override;

    TextureType getTextureType() const { return mType; }
    std::size_t getWidth() const { return mWidth; }
    std::size_t getHeight() const { return mHeight; }
    PixelFormat getFormat() const { return mFormat; }
    int getUsage() const { return mUsage; }
    std::size_t getNumMipmaps() const { return 0; }
    std::size_t getNumFaces() const { return 1; }

    /// The pixel buffer of a face and level; only face 0, level 0 exist (else Exception).
    HardwarePixelBufferSharedPtr getBuffer(std::size_t face = 0, std::size_t mipmap = 0);

    /// Pixel storage, getWidth() * getHeight() * pixel size bytes. For render systems and tests.
    uint8* _getPixels() { return mPixels.data(); }
    const uint8* _getPixels() const { return mPixels.data(); }
    /// The part changed since the render system last uploaded (all of a new texture); width 0
    /// when nothing changed.
    const Box& _getDirtyBox() const { return mDirty; }
    void _markDirty(const Box& box);
    void _clearDirty();
    /// Render-system state (e.g. the GL texture name), owned by the texture.
    RenderSystemData* _getRenderData() const { return mRenderData.get(); }
    void _setRenderData(std::unique_ptr<RenderSystemData> data);

private:
    TextureType mType;
    std::size_t mWidth;
    std::size_t mHeight;
    PixelFormat mFormat;
    int mUsage;
    std::vector<uint8> mPixels;
    Box mDirty;
    HardwarePixelBufferSharedPtr mBuffer;
    std::unique_ptr<RenderSystemData> mRenderData;
};

} // namespace Orv
