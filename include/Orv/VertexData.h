#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

enum VertexElementType {
    VET_FLOAT1 = 0,
    VET_FLOAT2 = 1,
    VET_FLOAT3 = 2,
    VET_FLOAT4 = 3,
    /// Four bytes R, G, B, A, normalised to 0..1.
    VET_COLOUR = 4,
};

enum VertexElementSemantic {
    VES_POSITION = 1,
    VES_BLEND_WEIGHTS = 2,
    VES_BLEND_INDICES = 3,
    VES_NORMAL = 4,
    VES_DIFFUSE = 5,
    VES_SPECULAR = 6,
    VES_TEXTURE_COORDINATES = 7,
};

class ORV_EXPORT VertexElement {
public:
    VertexElement(unsigned short source, std::size_t offset, VertexElementType type,
                  VertexElementSemantic semantic, unsigned short index);

    unsigned short getSource() const { return mSource; }
    std::size_t getOffset() const { return mOffset; }
    VertexElementType getType() const { return mType; }
    VertexElementSemantic getSemantic() const { return mSemantic; }
    unsigned short getIndex() const { return mIndex; }
    std::size_t getSize() const { return getTypeSize(mType); }
    static std::size_t getTypeSize(VertexElementType type);

private:
    unsigned short mSource;
    std::size_t mOffset;
    VertexElementType mType;
    VertexElementSemantic mSemantic;
    unsigned short mIndex;
};

class ORV_EXPORT VertexDeclaration {
public:
    using VertexElementList = std::vector<VertexElement>;

    const VertexElement& addElement(unsigned short source, std::size_t offset,
                                    VertexElementType type, VertexElementSemantic semantic,
                                    unsigned short index = 0);
    const VertexElementList& getElements() const { return mElements; }
    /// The element of that semantic and index, or null.
    const VertexElement* findElementBySemantic(VertexElementSemantic semantic,
                                               unsigned short index = 0) const;
    /// Bytes per vertex of one source: the end of its last-ending element.
    std::size_t getVertexSize(unsigned short source) const;

private:
    VertexElementList mElements;
};

class ORV_EXPORT VertexBufferBinding {
public:
    using VertexBufferBindingMap = std::map<unsigned short, HardwareVertexBufferSharedPtr>;

    void setBinding(unsigned short index, const HardwareVertexBufferSharedPtr& buffer);
    void unsetBinding(unsigned short index);
    /// The buffer bound to index, or null.
    const HardwareVertexBufferSharedPtr& getBuffer(unsigned short index) const;
    const VertexBufferBindingMap& getBindings() const { return mBindings; }

private:
    VertexBufferBindingMap mBindings;
};

/// Vertices for one render operation: which buffers, laid out how, which range is drawn.
class ORV_EXPORT VertexData {
public:
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    VertexDeclaration* vertexDeclaration;     ///< owned
    VertexBufferBinding* vertexBufferBinding; ///< owned
    std::size_t vertexStart = 0;
    std::size_t vertexCount = 0;
};

} // namespace Orv
