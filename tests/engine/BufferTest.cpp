/*
 * Checks the hardware buffers, which keep their bytes in plain memory that getData() shows, and
 * the vertex data that describes and binds them. Data goes in through a lock, a write to the
 * returned pointer and an unlock, and a version number tells users of the buffer that its contents
 * changed. A lock outside the buffer or on top of another throws. Declarations map a source and a
 * semantic to an element, and bindings map a source to a buffer.
 */
#include "Orv/Exception.h"
#include "Orv/HardwareBufferManager.h"
#include "Orv/VertexData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace Orv;

namespace {

TEST(HardwareBuffer, LockWritesAtOffsetAndWriteUnlocksBumpVersion) {
    HardwareVertexBuffer buffer(12, 4, HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY, false);
    ASSERT_EQ(buffer.getSizeInBytes(), 48u);
    for (std::size_t i = 0; i < 48; ++i)
        ASSERT_EQ(buffer.getData()[i], 0);

    // Offset 12 and length 24 cover bytes 12 to 35, the second and third of the four vertices.
    auto* p = static_cast<uint8*>(buffer.lock(12, 24, HardwareBuffer::HBL_DISCARD));
    EXPECT_TRUE(buffer.isLocked());
    std::memset(p, 0xAB, 24);
    buffer.unlock();
    EXPECT_FALSE(buffer.isLocked());
    EXPECT_EQ(buffer.getVersion(), 1u);
    // Bytes 11 and 36 border the locked range, so their zeros show that the write began and ended
    // where asked.
    EXPECT_EQ(buffer.getData()[11], 0);
    EXPECT_EQ(buffer.getData()[12], 0xAB);
    EXPECT_EQ(buffer.getData()[35], 0xAB);
    EXPECT_EQ(buffer.getData()[36], 0);

    const auto* whole = static_cast<const uint8*>(buffer.lock(HardwareBuffer::HBL_READ_ONLY));
    EXPECT_EQ(whole, buffer.getData());
    buffer.unlock();
    EXPECT_EQ(buffer.getVersion(), 1u) << "a read-only lock changed the version";
}

TEST(HardwareBuffer, BadLocksThrowAndLeaveItUnlocked) {
    constexpr std::size_t maxSize = std::numeric_limits<std::size_t>::max();
    struct Range {
        const char* name;
        // On 16 bytes, 10 + 7 = 17 is one too many. 8 plus the largest size_t wraps to 7, so a
        // check on the sum alone would let it pass.
        std::size_t offset, length;
    } const ranges[] = {
        {"past the end", 10, 7}, {"offset past the end", 17, 0}, {"wrapping length", 8, maxSize}};
    HardwareBuffer buffer(16, HardwareBuffer::HBU_STATIC, false);
    for (const Range& r : ranges) {
        EXPECT_THROW(buffer.lock(r.offset, r.length, HardwareBuffer::HBL_NORMAL), Exception)
            << r.name;
        EXPECT_FALSE(buffer.isLocked()) << r.name;
    }
    // An empty range at the very end is valid. This lock is kept, so the next one fails for being
    // the second, not for its range.
    EXPECT_NO_THROW(buffer.lock(16, 0, HardwareBuffer::HBL_NORMAL));
    EXPECT_THROW(buffer.lock(0, 1, HardwareBuffer::HBL_NORMAL), Exception) << "second lock";
    buffer.unlock();
    EXPECT_THROW(buffer.unlock(), Exception) << "unlock of an unlocked buffer";
}

TEST(HardwareBufferManager, MakesZeroedVertexBuffers) {
    HardwareBufferManager manager;
    HardwareVertexBufferSharedPtr buffer = HardwareBufferManager::getSingleton().createVertexBuffer(
        20, 6, HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->getVertexSize(), 20u);
    EXPECT_EQ(buffer->getNumVertices(), 6u);
    EXPECT_EQ(buffer->getUsage(), HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    ASSERT_EQ(buffer->getSizeInBytes(), 120u);
    for (std::size_t i = 0; i < 120; ++i)
        ASSERT_EQ(buffer->getData()[i], 0) << i;
    // Half the largest size_t times 3 overflows, and must throw rather than make a buffer of the
    // wrapped size.
    EXPECT_THROW(manager.createVertexBuffer(std::numeric_limits<std::size_t>::max() / 2, 3,
                                            HardwareBuffer::HBU_STATIC),
                 Exception);
}

TEST(VertexData, DeclarationSizesAndLookups) {
    VertexData data;
    VertexDeclaration& decl = *data.vertexDeclaration;
    decl.addElement(0, 0, VET_FLOAT3, VES_POSITION);
    decl.addElement(0, 12, VET_COLOUR, VES_DIFFUSE);
    decl.addElement(1, 0, VET_FLOAT2, VES_TEXTURE_COORDINATES, 1);
    // Source 0 holds 12 bytes of position and 4 of colour; source 2 has no elements, hence 0.
    EXPECT_EQ(decl.getVertexSize(0), 16u);
    EXPECT_EQ(decl.getVertexSize(1), 8u);
    EXPECT_EQ(decl.getVertexSize(2), 0u);
    const VertexElement* uv = decl.findElementBySemantic(VES_TEXTURE_COORDINATES, 1);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->getSource(), 1);
    // The index must match as well as the semantic: only set 1 was declared.
    EXPECT_EQ(decl.findElementBySemantic(VES_TEXTURE_COORDINATES, 0), nullptr);
    EXPECT_EQ(decl.findElementBySemantic(VES_NORMAL), nullptr);

    VertexBufferBinding& binding = *data.vertexBufferBinding;
    auto buffer = std::make_shared<HardwareVertexBuffer>(16, 4, HardwareBuffer::HBU_STATIC, false);
    binding.setBinding(0, buffer);
    EXPECT_EQ(binding.getBuffer(0), buffer);
    EXPECT_EQ(binding.getBuffer(1), nullptr);
    binding.unsetBinding(0);
    EXPECT_EQ(binding.getBuffer(0), nullptr);
    EXPECT_TRUE(binding.getBindings().empty());
}

} // namespace
