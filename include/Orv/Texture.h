#pragma once
#include "Orv/HardwareBuffer.h"
#include "Orv/PixelFormat.h"
#include "Orv/Resource.h"

namespace Orv {

class RenderSystemData;

/// Texture shapes, by the values hosts pass; TEX_TYPE_2D and TEX_TYPE_2D_ARRAY are drawn.
enum TextureType {
    TEX_TYPE_1D = 1,
    TEX_TYPE_2D = 2,
    TEX_TYPE_3D = 3,
    TEX_TYPE_CUBE_MAP = 4,
    /// Layers of one size and format (the depth), drawn through one binding: the third texture
    /// coordinate picks the layer.
    TEX_TYPE_2D_ARRAY = 5,
};

/// How a texture is to be used; stored, and the same bits as HardwareBuffer::Usage.
enum TextureUsage {
    TU_STATIC = HardwareBuffer::HBU_STATIC,                         ///< written rarely
    TU_DYNAMIC = HardwareBuffer::HBU_DYNAMIC,                       ///< written often
    TU_WRITE_ONLY = HardwareBuffer::HBU_WRITE_ONLY,                 ///< never read back
    TU_STATIC_WRITE_ONLY = HardwareBuffer::HBU_STATIC_WRITE_ONLY,   ///< both
    TU_DYNAMIC_WRITE_ONLY = HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY, ///< both
    /// Rewritten whole.
    TU_DYNAMIC_WRITE_ONLY_DISCARDABLE = HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE,
    TU_AUTOMIPMAP = 16,   ///< stored only: textures have one level
    TU_RENDERTARGET = 32, ///< stored only
    /// The pixels live where they are drawn: a render system that keeps its own copy (gl) lets
    /// the CPU copy's memory go after every upload, so that a lock then sees zeros, not the
    /// contents, and every unlocked box is uploaded by itself. Write-only.
    TU_NO_CPU_COPY = 64,
    TU_DEFAULT = TU_AUTOMIPMAP | TU_STATIC_WRITE_ONLY, ///< what loaded textures get
};

/// A 2D texture (or array of 2D layers) with one level, held in CPU memory (layers, then rows
/// top first, tightly packed) and uploaded by the render system on first use and after every
/// change.
class ORV_EXPORT Texture : public Resource {
public:
    /// Made by TextureManager (createManual, load), which owns it: width × height pixels of
    /// `format`, all zero bytes.
    Texture(const String& name, const String& group, TextureType type, std::size_t width,
            std::size_t height, PixelFormat format, int usage);
    /// The same with `depth` layers (1 for TEX_TYPE_2D).
    Texture(const String& name, const String& group, TextureType type, std::size_t width,
            std::size_t height, std::size_t depth, PixelFormat format, int usage);
    /// Drops the render system's copy with the texture.
    ~Texture() override;

    /// As made.
    TextureType getTextureType() const { return mType; }
    /// Pixels across.
    std::size_t getWidth() const { return mWidth; }
    /// Pixels down.
    std::size_t getHeight() const { return mHeight; }
    /// Layers: 1 but for TEX_TYPE_2D_ARRAY.
    std::size_t getDepth() const { return mDepth; }
    /// Format of the stored pixels.
    PixelFormat getFormat() const { return mFormat; }
    /// TextureUsage bits, as made.
    int getUsage() const { return mUsage; }
    /// Levels beyond the first: none.
    std::size_t getNumMipmaps() const { return 0; }
    /// One face.
    std::size_t getNumFaces() const { return 1; }

    /// The pixel buffer of a face and level; only face 0, level 0 exist (else Exception).
    HardwarePixelBufferSharedPtr getBuffer(std::size_t face = 0, std::size_t mipmap = 0);

    /// Pixel storage, getWidth() * getHeight() * getDepth() * pixel size bytes. For render
    /// systems and tests.
    uint8* _getPixels() { return mPixels.get(); }
    /// The same, read-only.
    const uint8* _getPixels() const { return mPixels.get(); }
    /// The part changed since the render system last uploaded (all of a new texture); width 0
    /// when nothing changed. Its front and back are not kept: see _getDirtyBoxes.
    const Box& _getDirtyBox() const { return mDirty; }
    /// Whether every box is uploaded by itself (arrays and TU_NO_CPU_COPY): the union of boxes
    /// far apart would upload what lies between them.
    bool _uploadsBoxes() const { return mType == TEX_TYPE_2D_ARRAY || !keepsCpuCopy(); }
    /// With _uploadsBoxes, each box unlocked since the last upload, in order, layers as front
    /// and back; empty for a new texture, which is uploaded whole (or, without a CPU copy, made
    /// empty).
    const std::vector<Box>& _getDirtyBoxes() const { return mDirtyBoxes; }
    /// Adds the box to the part to upload (the pixel buffer's unlock calls it).
    void _markDirty(const Box& box);
    /// Nothing left to upload (the render system calls it after uploading).
    void _clearDirty();
    /// Whether the pixels wait for an upload.
    bool _isDirty() const { return mDirty.getWidth() != 0 || !mDirtyBoxes.empty(); }
    /// Whether the CPU copy is kept: false for TU_NO_CPU_COPY.
    bool keepsCpuCopy() const { return (mUsage & TU_NO_CPU_COPY) == 0; }
    /// Without a CPU copy: its memory goes back to the system and reads as zeros (a render
    /// system with its own copy calls it after uploading); nothing otherwise.
    void _dropCpuCopy();
    /// Render-system state (e.g. the GL texture name), owned by the texture.
    RenderSystemData* _getRenderData() const { return mRenderData.get(); }
    /// Hands the render system's state to the texture, replacing (destroying) the previous.
    void _setRenderData(std::unique_ptr<RenderSystemData> data);

private:
    TextureType mType;
    std::size_t mWidth;
    std::size_t mHeight;
    std::size_t mDepth;
    PixelFormat mFormat;
    int mUsage;
    struct FreeBytes {
        std::size_t size; ///< bytes, for memory mapped rather than allocated (no CPU copy)
        void operator()(uint8* bytes) const;
    };
    /// `size` zero bytes, memory mapped when `mapped`.
    static std::unique_ptr<uint8[], FreeBytes> allocateZeroed(std::size_t size, bool mapped);
    /// Owned; zeroed by the allocator, so that pages nothing writes are never touched.
    std::unique_ptr<uint8[], FreeBytes> mPixels;
    Box mDirty;
    std::vector<Box> mDirtyBoxes;
    bool mCopyDropped = false; ///< _dropCpuCopy let the CPU copy go at least once
    HardwarePixelBufferSharedPtr mBuffer;
    std::unique_ptr<RenderSystemData> mRenderData;
};

} // namespace Orv
