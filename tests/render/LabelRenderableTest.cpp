/*
 * Checks the renderable that label quads are drawn through, on its own and with no pass run. Its
 * buffers and render operation describe a strip of four vertices, and its world position drives
 * both the transform and the view depth. The tests write its public fields directly and then read
 * the results through the getters.
 */
#include "LabelFixture.h"

#include "Orv/HardwareBuffer.h"
#include "Orv/RenderOperation.h"
#include "Orv/VertexData.h"

using namespace Orv;

namespace {

class LabelRenderableTest : public LabelFixture {
protected:
    LabelRenderable renderable;
};

TEST_F(LabelRenderableTest, FourVerticesInTwoSources) {
    VertexData* data = renderable.mVertexData;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->vertexStart, 0u);
    EXPECT_EQ(data->vertexCount, 4u);
    const auto& elements = data->vertexDeclaration->getElements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].getSource(), 0);
    EXPECT_EQ(elements[0].getOffset(), 0u);
    EXPECT_EQ(elements[0].getType(), VET_FLOAT3);
    EXPECT_EQ(elements[0].getSemantic(), VES_POSITION);
    EXPECT_EQ(elements[1].getSource(), 1);
    EXPECT_EQ(elements[1].getOffset(), 0u);
    EXPECT_EQ(elements[1].getType(), VET_FLOAT2);
    EXPECT_EQ(elements[1].getSemantic(), VES_TEXTURE_COORDINATES);

    // Positions take three floats, 12 bytes, and texture coordinates two, 8 bytes; each has a
    // buffer to itself, so both element offsets are 0.
    struct Source {
        unsigned short index;
        const HardwareVertexBufferSharedPtr& buffer;
        std::size_t vertexSize;
    };
    for (const Source& s :
         {Source{0, renderable.mPositionBuffer, 12}, Source{1, renderable.mTexCoordBuffer, 8}}) {
        SCOPED_TRACE(s.index);
        ASSERT_NE(s.buffer, nullptr);
        EXPECT_EQ(data->vertexBufferBinding->getBuffer(s.index), s.buffer);
        EXPECT_EQ(s.buffer->getVertexSize(), s.vertexSize);
        EXPECT_EQ(s.buffer->getNumVertices(), 4u);
        EXPECT_EQ(s.buffer->getUsage(), HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
        EXPECT_FALSE(s.buffer->hasShadowBuffer());
    }
}

TEST_F(LabelRenderableTest, RenderOperationIsAStripOfTheFourVertices) {
    // Wrong on purpose, as is useIndexes below: the call has to write the range and the flag
    // itself instead of relying on what they held.
    renderable.mVertexData->vertexStart = 2;
    renderable.mVertexData->vertexCount = 9;
    RenderOperation op;
    op.useIndexes = true;
    renderable.getRenderOperation(op);
    EXPECT_EQ(op.vertexData, renderable.mVertexData);
    EXPECT_EQ(op.operationType, RenderOperation::OT_TRIANGLE_STRIP);
    EXPECT_FALSE(op.useIndexes);
    EXPECT_EQ(renderable.mVertexData->vertexStart, 0u);
    EXPECT_EQ(renderable.mVertexData->vertexCount, 4u);
}

TEST_F(LabelRenderableTest, ViewDepthAndTransformFollowTheLastUnitsObject) {
    renderable.mWorldPosition = Vector3(10, 0, 0);
    EXPECT_EQ(renderable.getSquaredViewDepth(camera), 0) << "no unit drawn yet";

    LabelUnit* unit = manager->createLabelSet("s")->createLabelObject("o")->createLabelUnitByString(
        "u", "w", "f", 20, 0);
    // A unit has to be set before a depth other than 0 is given; the distance itself is measured
    // to mWorldPosition, (10, 0, 0).
    renderable.mCurrentUnit = unit;
    EXPECT_FLOAT_EQ(renderable.getSquaredViewDepth(camera), 100);
    // From (10, 3, 4) the squared distance to (10, 0, 0) is 9 + 16 = 25; to the world origin it
    // would be 125.
    camera->setPosition(10, 3, 4);
    EXPECT_FLOAT_EQ(renderable.getSquaredViewDepth(camera), 25);

    Matrix4 world = Matrix4::ZERO;
    renderable.getWorldTransforms(&world);
    Matrix4 expected = Matrix4::IDENTITY;
    expected.setTrans(Vector3(10, 0, 0));
    EXPECT_EQ(world, expected);
    EXPECT_EQ(renderable.getWorldPosition(), Vector3(10, 0, 0));
}

TEST_F(LabelRenderableTest, OrientationAndLightsAreSharedConstants) {
    LabelRenderable other;
    EXPECT_EQ(renderable.getWorldOrientation(), Quaternion(1, 0, 0, 0));
    // Comparing addresses shows that both renderables return the same object, not equal copies.
    EXPECT_EQ(&renderable.getWorldOrientation(), &other.getWorldOrientation());
    EXPECT_TRUE(renderable.getLights().empty());
    EXPECT_EQ(&renderable.getLights(), &other.getLights());
    EXPECT_EQ(renderable.getMaterial(), nullptr);
}

} // namespace
