// GLStreamBuffer: the vertex buffer every batch is streamed through, orphaned when it fills.
#include "GLStreamBuffer.h"

#include "GLShader.h"

#include <algorithm>
#include <cstddef>

namespace Orv {

namespace {

constexpr std::size_t kInitialCapacity = 65536; ///< vertices, 3 MiB

const void* byteOffset(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

} // namespace

GLStreamBuffer::GLStreamBuffer() : mCapacity(kInitialCapacity) {
    glGenVertexArrays(1, &mArray);
    glBindVertexArray(mArray);
    glGenBuffers(1, &mBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mCapacity * sizeof(GLVertex)), nullptr,
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(GLVertex);
    glEnableVertexAttribArray(GLShader::kPosition);
    glVertexAttribPointer(GLShader::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(GLVertex, position)));
    glEnableVertexAttribArray(GLShader::kTexCoord);
    glVertexAttribPointer(GLShader::kTexCoord, 4, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(GLVertex, texCoord)));
    glEnableVertexAttribArray(GLShader::kColour);
    glVertexAttribPointer(GLShader::kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          byteOffset(offsetof(GLVertex, colour)));
    glEnableVertexAttribArray(GLShader::kRimColour);
    glVertexAttribPointer(GLShader::kRimColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          byteOffset(offsetof(GLVertex, rimColour)));
    glEnableVertexAttribArray(GLShader::kOrigin);
    glVertexAttribPointer(GLShader::kOrigin, 3, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(GLVertex, origin)));
}

GLStreamBuffer::~GLStreamBuffer() {
    if (!mArray)
        return;
    glDeleteBuffers(1, &mBuffer);
    glDeleteVertexArrays(1, &mArray);
}

GLint GLStreamBuffer::upload(const std::vector<GLVertex>& vertices) {
    glBindVertexArray(mArray);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    const std::size_t count = vertices.size();
    if (mUsed + count > mCapacity) {
        mCapacity = std::max(mCapacity, count);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mCapacity * sizeof(GLVertex)), nullptr,
                     GL_STREAM_DRAW);
        mUsed = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(mUsed * sizeof(GLVertex)),
                    GLsizeiptr(count * sizeof(GLVertex)), vertices.data());
    const GLint first = GLint(mUsed);
    mUsed += count;
    return first;
}

} // namespace Orv
