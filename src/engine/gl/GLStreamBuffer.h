// The gl system's one streaming vertex buffer and its vertex array.
#pragma once
#include "GLVertexBatch.h"

namespace Orv {

/// The one vertex buffer every batch streams through, with the vertex array that reads it as
/// GLVertex. Batches are written one after another and the storage is orphaned when it fills, so
/// a write never waits for a draw in flight. Needs a current context; owns its GL objects.
class GLStreamBuffer {
public:
    GLStreamBuffer();
    ~GLStreamBuffer();
    GLStreamBuffer(const GLStreamBuffer&) = delete;
    GLStreamBuffer& operator=(const GLStreamBuffer&) = delete;

    /// The context went with the buffer and array: the destructor deletes nothing.
    void abandon() { mArray = mBuffer = 0; }
    /// Copies the vertices in and returns the index of the first, for glDrawArrays; leaves the
    /// vertex array bound.
    GLint upload(const std::vector<GLVertex>& vertices);

private:
    GLuint mArray = 0;
    GLuint mBuffer = 0;
    std::size_t mCapacity = 0; ///< vertices
    std::size_t mUsed = 0;     ///< vertices written since the storage was last orphaned
};

} // namespace Orv
