#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// How one element of a vertex is stored.
enum VertexElementType {
    VET_FLOAT1 = 0, ///< one float
    VET_FLOAT2 = 1, ///< two floats
    VET_FLOAT3 = 2, ///< three floats
    VET_FLOAT4 = 3, ///< four floats
    /// Four bytes R, G, B, A, normalised to 0..1.
    VET_COLOUR = 4,
};

/// What one element of a vertex means.
enum VertexElementSemantic {
    VES_POSITION = 1,      ///< position, VET_FLOAT3 to be drawn
    VES_BLEND_WEIGHTS = 2, ///< skinning weights (not drawn)
    VES_BLEND_INDICES = 3, ///< skinning indices (not drawn)
    VES_NORMAL = 4,        ///< normal (not drawn)
    VES_DIFFUSE = 5,       ///< colour, VET_COLOUR to be drawn
    /// Second colour, VET_COLOUR: the rim colour of a PF_RG8 (coverage) texture; black without.
    VES_SPECULAR = 6,
    /// Texture coordinates, VET_FLOAT2 to be drawn (set 0), VET_FLOAT3 with an array
    /// texture's layer third, or VET_FLOAT4 with, fourth, the texture unit of the pass the vertex
    /// samples (a pass of several array units, see Pass::createTextureUnitState).
    VES_TEXTURE_COORDINATES = 7,
};

/// One element of a vertex: where it lies (buffer source, byte offset), its type and meaning.
class ORV_EXPORT VertexElement {
public:
    /// An element read from binding `source`, `offset` bytes into each vertex; `index` tells sets
    /// of one semantic apart.
    VertexElement(unsigned short source, std::size_t offset, VertexElementType type,
                  VertexElementSemantic semantic, unsigned short index);

    /// The binding index of its buffer.
    unsigned short getSource() const { return mSource; }
    /// Bytes from the vertex's start.
    std::size_t getOffset() const { return mOffset; }
    /// How it is stored.
    VertexElementType getType() const { return mType; }
    /// What it means.
    VertexElementSemantic getSemantic() const { return mSemantic; }
    /// Which set of its semantic (texture coordinates 0, 1, ...).
    unsigned short getIndex() const { return mIndex; }
    /// Bytes it takes.
    std::size_t getSize() const { return getTypeSize(mType); }
    /// Bytes an element of that type takes.
    static std::size_t getTypeSize(VertexElementType type);

private:
    unsigned short mSource;
    std::size_t mOffset;
    VertexElementType mType;
    VertexElementSemantic mSemantic;
    unsigned short mIndex;
};

/// The layout of a vertex: its elements, in the order added.
class ORV_EXPORT VertexDeclaration {
public:
    /// Elements in the order added.
    using VertexElementList = std::vector<VertexElement>;

    /// Adds an element; the reference is valid until the next addElement.
    const VertexElement& addElement(unsigned short source, std::size_t offset,
                                    VertexElementType type, VertexElementSemantic semantic,
                                    unsigned short index = 0);
    /// Every element, in the order added.
    const VertexElementList& getElements() const { return mElements; }
    /// The element of that semantic and index, or null.
    const VertexElement* findElementBySemantic(VertexElementSemantic semantic,
                                               unsigned short index = 0) const;
    /// Bytes per vertex of one source: the end of its last-ending element.
    std::size_t getVertexSize(unsigned short source) const;

private:
    VertexElementList mElements;
};

/// Which vertex buffer each source index reads; shares the buffers.
class ORV_EXPORT VertexBufferBinding {
public:
    /// Source index to buffer, ordered by index.
    using VertexBufferBindingMap = std::map<unsigned short, HardwareVertexBufferSharedPtr>;

    /// Binds (shares) the buffer to the index, replacing what was bound.
    void setBinding(unsigned short index, const HardwareVertexBufferSharedPtr& buffer);
    /// Unbinds the index; an unbound index does nothing.
    void unsetBinding(unsigned short index);
    /// The buffer bound to index, or null.
    const HardwareVertexBufferSharedPtr& getBuffer(unsigned short index) const;
    /// Every binding, by index.
    const VertexBufferBindingMap& getBindings() const { return mBindings; }

private:
    VertexBufferBindingMap mBindings;
};

/// Vertices for one render operation: which buffers, laid out how, which range is drawn.
class ORV_EXPORT VertexData {
public:
    /// An empty declaration and binding, no vertices drawn.
    VertexData();
    /// Destroys the declaration and the binding (the buffers live while shared elsewhere).
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    VertexDeclaration* vertexDeclaration;     ///< owned
    VertexBufferBinding* vertexBufferBinding; ///< owned
    std::size_t vertexStart = 0;              ///< first vertex drawn
    std::size_t vertexCount = 0; ///< vertices drawn; every one must lie inside its buffers
};

} // namespace Orv
