/*
 * Tests the scene graph from bare nodes up to recorded draws. The Node tests need no scene; the
 * next group builds a SceneManager with a null second argument, which is enough for bounds,
 * attachment and names; the SceneRender tests use the NullScene fixture and compare what the null
 * render system records. Derived transforms and boxes are cached, so several tests read a value,
 * change something above or below it, and read it again. Probes are locals that the scene does not
 * own, which is why the lifetime of attachments is tested as well.
 */
#include "engine/NullScene.h"

using namespace OrvTest;

namespace {

Quaternion turn(Real degrees, const Vector3& axis) {
    return Quaternion::fromAngleAxis(Math::degreesToRadians(degrees), axis);
}

// grand: at (1, 2, 3), 90 degrees about Z, scale 2; parent: at (0, 1, 0), 90 degrees about X,
// scale 0.5; child: at (0, 0, 4), 90 degrees about Y, scale (1, 2, 3).
struct Hierarchy {
    // The nodes link to each other by address. Members are destroyed in reverse order, so the
    // child goes first and the top node last.
    Node grand{"grand"}, parent{"parent"}, child{"child"};
    Hierarchy() {
        grand.setPosition(1, 2, 3);
        grand.setOrientation(turn(90, Vector3::UNIT_Z));
        grand.setScale(Vector3(2));
        parent.setPosition(0, 1, 0);
        parent.setOrientation(turn(90, Vector3::UNIT_X));
        parent.setScale(Vector3(0.5f));
        child.setPosition(0, 0, 4);
        child.setOrientation(turn(90, Vector3::UNIT_Y));
        child.setScale(Vector3(1, 2, 3));
        grand.addChild(&parent);
        parent.addChild(&child);
    }
};

TEST(Node, DerivesThroughThreeLevels) {
    Hierarchy h;
    struct Case {
        const char* name;
        const Node& node;
        Vector3 position, xAxis, scale, fullOfOnes; ///< fullOfOnes: full transform * (1, 1, 1)
    };
    // The child, worked from the inside: (0, 0, 4) times the parent's derived scale of 1 turns
    // about X into (0, -4, 0), then about Z into (4, 0, 0), and added to the parent's (-1, 2, 3)
    // gives (3, 2, 3). The point (1, 1, 1) is scaled to (1, 2, 3), turned about Y, X and Z in that
    // order into (-1, 3, 2), and moved to (2, 5, 5).
    const Case cases[] = {
        {"grand", h.grand, {1, 2, 3}, {0, 1, 0}, {2, 2, 2}, {-1, 4, 5}},
        {"parent", h.parent, {-1, 2, 3}, {0, 1, 0}, {1, 1, 1}, {0, 3, 4}},
        {"child", h.child, {3, 2, 3}, {-1, 0, 0}, {1, 2, 3}, {2, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(c.node._getDerivedPosition(), c.position);
        expectNear(c.node._getDerivedOrientation() * Vector3::UNIT_X, c.xAxis);
        expectNear(c.node._getDerivedScale(), c.scale);
        expectNear(c.node._getFullTransform() * Vector3(1, 1, 1), c.fullOfOnes);
    }
}

TEST(Node, RecomputesAfterAncestorChanges) {
    Hierarchy h;
    // Warm every cache first: a stale one is the fault looked for.
    expectNear(h.child._getFullTransform() * Vector3(1, 1, 1), Vector3(2, 5, 5));

    // Everything below shifts by (-1, -2, -3): the child goes from (3, 2, 3) to (2, 0, 0).
    h.grand.setPosition(0, 0, 0);
    expectNear(h.child._getDerivedPosition(), Vector3(2, 0, 0));
    expectNear(h.child._getFullTransform() * Vector3(1, 1, 1), Vector3(1, 3, 2));

    h.parent.setScale(Vector3(1));
    expectNear(h.child._getDerivedScale(), Vector3(2, 4, 6));

    // Without a parent, a node's derived values are its own local ones, and its subtree must
    // notice the cut too.
    h.grand.removeChild(&h.parent);
    EXPECT_EQ(h.parent.getParent(), nullptr);
    expectNear(h.parent._getDerivedPosition(), Vector3(0, 1, 0));
    // The parent now turns (0, 0, 4) about X into (0, -4, 0).
    expectNear(h.child._getDerivedPosition(), Vector3(0, -3, 0));
}

TEST(Node, RotateTurnsAboutOwnAxes) {
    Node node("n");
    node.yaw(Math::HALF_PI);   // local -Z now points along world -X
    node.pitch(Math::HALF_PI); // about the turned X axis, which is world -Z
    // Pitching about the world X axis instead would leave -Z at (-1, 0, 0), so the result tells
    // the two orders apart.
    expectNear(node._getDerivedOrientation() * Vector3::NEGATIVE_UNIT_Z, Vector3(0, 1, 0));
}

TEST(Node, RefusesSecondParentsAndCycles) {
    Hierarchy h;
    Node other("other");
    EXPECT_THROW(other.addChild(&h.child), Exception);
    EXPECT_THROW(h.child.addChild(&h.grand), Exception);
    EXPECT_THROW(h.child.addChild(&h.child), Exception);
    other.removeChild(&h.child); // not its child: nothing happens
    EXPECT_EQ(h.child.getParent(), &h.parent);
}

TEST(Node, DestructionUnlinksBothWays) {
    Node grand("grand");
    Node child("child");
    {
        Node parent("parent");
        grand.addChild(&parent);
        parent.addChild(&child);
        parent.setPosition(5, 0, 0);
        expectNear(child._getDerivedPosition(), Vector3(5, 0, 0));
    }
    // The dying node leaves its parent's list and clears its child's parent pointer; either link
    // left over would dangle.
    EXPECT_EQ(grand.numChildren(), 0u);
    EXPECT_EQ(child.getParent(), nullptr);
    // The (5, 0, 0) read above may be cached, so unlinking has to mark the child as out of date.
    expectNear(child._getDerivedPosition(), Vector3::ZERO);
}

TEST(MovableObject, WorldBoundsFollowTheNode) {
    SceneManager scene("s", nullptr);
    SceneNode* node = scene.getRootSceneNode()->createChildSceneNode("n", Vector3(10, 0, 0),
                                                                     turn(90, Vector3::UNIT_Z));
    node->setScale(Vector3(2));
    struct Case {
        const char* name;
        AxisAlignedBox local;
        AxisAlignedBox world;
    };
    // In the finite case the corner (1, 2, 3) scales to (2, 4, 6). The quarter turn about Z sends
    // (x, y) to (-y, x), so x covers -4 to 0 and y covers 0 to 2; adding 10 to x gives 6 to 10.
    // Null and infinite boxes must keep their kind whatever the transform.
    const Case cases[] = {
        {"finite", AxisAlignedBox(Vector3(0, 0, 0), Vector3(1, 2, 3)),
         AxisAlignedBox(Vector3(6, 0, 0), Vector3(10, 2, 6))},
        {"null", AxisAlignedBox(), AxisAlignedBox()},
        {"infinite", AxisAlignedBox::BOX_INFINITE, AxisAlignedBox::BOX_INFINITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe("p", c.local);
        node->attachObject(&probe);
        const AxisAlignedBox& world = probe.getWorldBoundingBox(true);
        ASSERT_EQ(world.getExtent(), c.world.getExtent());
        if (world.isFinite()) {
            expectNear(world.getMinimum(), c.world.getMinimum());
            expectNear(world.getMaximum(), c.world.getMaximum());
        }
    }
    Probe probe("p");
    node->attachObject(&probe);
    const Sphere& sphere = probe.getWorldBoundingSphere(true);
    expectNear(sphere.getCenter(), Vector3(10, 0, 0));
    // Probe reports a radius of 1 whatever its box; the node's scale of 2 doubles it.
    EXPECT_FLOAT_EQ(sphere.getRadius(), 2);
}

TEST(SceneNode, CachedWorldBoxTracksChanges) {
    SceneManager scene("s", nullptr);
    SceneNode* root = scene.getRootSceneNode();
    SceneNode* a = root->createChildSceneNode("a", Vector3(5, 0, 0));
    SceneNode* b = a->createChildSceneNode("b", Vector3(0, 5, 0));
    Probe pa("pa"), pb("pb");
    a->attachObject(&pa);
    b->attachObject(&pb);
    // A failing ASSERT returns from the function it is in, so it leaves only this lambda and the
    // test goes on.
    auto expectBox = [](const SceneNode* node, const Vector3& min, const Vector3& max) {
        const AxisAlignedBox& box = node->_getWorldAABB();
        ASSERT_TRUE(box.isFinite());
        expectNear(box.getMinimum(), min);
        expectNear(box.getMaximum(), max);
    };
    // The box of a covers (4, -1, -1) to (6, 1, 1), and b, at (5, 5, 0), covers (4, 4, -1) to (6,
    // 6, 1); the root's box is their union.
    expectBox(root, {4, -1, -1}, {6, 6, 1});

    b->setPosition(0, -5, 0); // a grandchild moves
    expectBox(root, {4, -6, -1}, {6, 1, 1});

    root->setPosition(0, 0, 10); // an ancestor moves: the cached box of b, below, moves too
    expectBox(b, {4, -6, 9}, {6, -4, 11});
    root->setPosition(0, 0, 0);

    pa.box = AxisAlignedBox(Vector3(-3), Vector3(3)); // an object's own box changes
    // Assigning the probe's public box tells the node nothing, so needUpdate has to mark the
    // cached boxes from here up to the root.
    a->needUpdate();
    expectBox(root, {2, -6, -3}, {8, 3, 3});

    a->detachObject(&pa);
    b->detachObject(&pb);
    EXPECT_TRUE(root->_getWorldAABB().isNull());
}

TEST(SceneNode, AttachmentLifetimes) {
    SceneManager scene("s", nullptr);
    SceneNode* inScene = scene.getRootSceneNode()->createChildSceneNode("in");
    // Created by the scene but not linked under its root, so an object on it is attached without
    // being in the scene.
    SceneNode* loose = scene.createSceneNode("loose");
    Probe probe("p");
    EXPECT_FALSE(probe.isAttached());

    loose->attachObject(&probe);
    EXPECT_EQ(probe.getParentSceneNode(), loose);
    EXPECT_FALSE(probe.isInScene());
    EXPECT_THROW(inScene->attachObject(&probe), Exception);
    loose->detachObject(&probe);

    inScene->attachObject(&probe);
    EXPECT_TRUE(probe.isInScene());
    {
        // Not detached by hand: its destructor has to take it off the node, or the node would keep
        // a pointer to a dead local.
        Probe shortLived("short");
        inScene->attachObject(&shortLived);
        EXPECT_EQ(inScene->numAttachedObjects(), 2u);
    }
    ASSERT_EQ(inScene->numAttachedObjects(), 1u);
    EXPECT_EQ(inScene->getAttachedObject(0), &probe);

    // Destroying a node lets go of its objects without deleting them; the probe is a local and is
    // still read afterwards.
    scene.destroySceneNode(inScene);
    EXPECT_FALSE(probe.isAttached());
    EXPECT_EQ(probe.getParentNode(), nullptr);
}

TEST(SceneManager, NamesAndOwnership) {
    SceneManager scene("s", nullptr);
    SceneNode* named = scene.createSceneNode("n");
    EXPECT_THROW(scene.createSceneNode("n"), Exception);
    EXPECT_NE(scene.createSceneNode()->getName(), scene.createSceneNode()->getName());
    EXPECT_EQ(named->getCreator(), &scene);
    EXPECT_THROW(scene.destroySceneNode(scene.getRootSceneNode()), Exception);

    Camera* camera = scene.createCamera("c");
    EXPECT_EQ(scene.getCamera("c"), camera);
    EXPECT_EQ(scene.getCamera("none"), nullptr);
    EXPECT_THROW(scene.createCamera("c"), Exception);
    scene.destroyCamera(camera);
    EXPECT_EQ(scene.getCamera("c"), nullptr);
}

using SceneRender = NullScene;

TEST_F(SceneRender, DrawsInSceneOrder) {
    // Made in the order a, b, then a's child: the walk must follow the graph, not creation.
    SceneNode* a = nodeInView("a");
    SceneNode* b = nodeInView("b");
    SceneNode* aChild = a->createChildSceneNode("aChild");
    a->attachObject(triangle("two", 2));
    a->attachObject(triangle("one", 1));
    aChild->attachObject(triangle("three", 3));
    b->attachObject(triangle("four", 4));

    // Updating the viewport directly skips the clearing that renderOneFrame brings, so draws pile
    // up until clearDraws is called.
    viewport->update();
    // A node's objects come first, in order of attachment, then its children, then its next
    // sibling: 2 and 1 on a, 3 on its child, 4 on b.
    EXPECT_EQ(drawnTags(), (std::vector<Real>{2, 1, 3, 4}));
    EXPECT_EQ(system.getFrameStats().drawsSubmitted, 4u);
    EXPECT_EQ(system.getDraws()[0].materialName, "BaseWhite");
    expectNear(system.getDraws()[0].world.getTrans(), Vector3(0, 0, -100));

    system.clearDraws();
    a->setVisible(false);
    viewport->update();
    EXPECT_EQ(drawnTags(), (std::vector<Real>{4})) << "a hidden node hides its subtree";

    system.clearDraws();
    a->setVisible(true);
    // Index 1 is the triangle tagged 1, attached second. Hiding an object affects that object
    // alone, so 2 and the child's 3 remain.
    a->getAttachedObject(1)->setVisible(false);
    viewport->update();
    EXPECT_EQ(drawnTags(), (std::vector<Real>{2, 3, 4}));
}

TEST_F(SceneRender, CullsByWorldBounds) {
    struct Case {
        const char* name;
        Vector3 at;
        AxisAlignedBox box;
        bool drawn;
    };
    // clang-format off
    const Case cases[] = {
        {"in front",                      {0, 0, -10}, AxisAlignedBox(Vector3(-1), Vector3(1)),          true},
        {"behind",                        {0, 0, 10},  AxisAlignedBox(Vector3(-1), Vector3(1)),          false},
        {"behind but reaching into view", {0, 0, 10},  AxisAlignedBox(Vector3(-1, -1, -20), Vector3(1)), true},
        {"null",                          {0, 0, -10}, AxisAlignedBox(),                                 false},
        {"infinite behind",               {0, 0, 10},  AxisAlignedBox::BOX_INFINITE,                     true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh probe for each case keeps its count at 0 or 1. In the third case the box runs
        // from z = 10 - 20 = -10 to 11, so part of it lies in front of the camera although its
        // node is behind.
        Probe probe(c.name, c.box);
        SceneNode* node = scene->getRootSceneNode()->createChildSceneNode("", c.at);
        node->attachObject(&probe);
        viewport->update();
        EXPECT_EQ(probe.queued, c.drawn ? 1 : 0);
        EXPECT_EQ(probe.lastCamera, c.drawn ? camera : nullptr);
        scene->destroySceneNode(node);
    }
}

TEST_F(SceneRender, HookRunsOncePerViewportAfterGeometry) {
    Camera* second = scene->createCamera("second");
    target->addViewport(second, 1, 0.5f, 0, 0.5f, 1);
    MaterialPtr material = root.getMaterialManager()->create("hooked", "General");
    QuadRenderable quad(material, 0, 4);
    RecordingHook hook(system);
    hook.renderable = &quad;

    // The hooked object comes first in the scene; ordinary geometry after it still draws first.
    Probe hooked("hooked");
    hooked.setManualRender(&hook);
    nodeInView()->attachObject(&hooked);
    nodeInView()->attachObject(triangle("plain", 0));
    // This object and the one behind the camera are culled, so their hooks must stay silent; the
    // two calls counted below come from hooked, one in each viewport.
    Probe hookedNull("hookedNull", AxisAlignedBox());
    hookedNull.setManualRender(&hook);
    nodeInView()->attachObject(&hookedNull);
    Probe hookedBehind("hookedBehind");
    hookedBehind.setManualRender(&hook);
    scene->getRootSceneNode()
        ->createChildSceneNode("", Vector3(0, 0, 10))
        ->attachObject(&hookedBehind);

    root.renderOneFrame();
    ASSERT_EQ(hook.calls.size(), 2u);
    const Camera* expectedCameras[] = {camera, second};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hook.calls[i].object, &hooked);
        EXPECT_EQ(hook.calls[i].camera, expectedCameras[i]);
        EXPECT_EQ(hook.calls[i].sceneManager, scene);
        // Each viewport adds the triangle and then the hook's quad, so the hook finds 1 draw in
        // the first viewport and 3 in the second.
        EXPECT_EQ(hook.calls[i].drawsBefore, 2 * i + 1) << "the triangle is drawn before the hook";
    }
    ASSERT_EQ(system.getDraws().size(), 4u);
    EXPECT_EQ(system.getDraws()[1].materialName, "hooked");
    EXPECT_EQ(system.getDraws()[3].materialName, "hooked");
}

TEST_F(SceneRender, AspectFollowsViewport) {
    // Half the height makes the viewport 64 x 32, a ratio of 2, but the camera takes it on only at
    // the next update.
    viewport->setDimensions(0, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 4.0f / 3.0f);
    viewport->update();
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2);
    EXPECT_EQ(camera->getViewport(), viewport);

    camera->setAutoAspectRatio(false);
    // The viewport is now 32 x 64, which would give 0.5 if the camera still followed it.
    viewport->setDimensions(0, 0, 0.5f, 1);
    viewport->update();
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2);
}

TEST_F(SceneRender, ManualObjectBuffers) {
    ManualObject* object = scene->createManualObject("m");
    EXPECT_EQ(object->getSceneManager(), scene);
    object->begin("", RenderOperation::OT_LINE_LIST);
    object->position(1, 2, 3);
    // A call to position opens a vertex; colour and textureCoord then fill in the one just opened.
    object->colour(ColourValue(1, 0, 0, 0.5f));
    object->textureCoord(0.25f, 0.75f);
    object->position(-1, 0, 5); // colour and coordinates carry over
    object->end();
    EXPECT_EQ(object->getNumSections(), 1u);
    expectNear(object->getBoundingBox().getMinimum(), Vector3(-1, 0, 3));
    expectNear(object->getBoundingBox().getMaximum(), Vector3(1, 2, 5));

    RenderQueue queue;
    object->_updateRenderQueue(&queue);
    ASSERT_EQ(queue.getRenderables().size(), 1u);
    Renderable* section = queue.getRenderables()[0];
    EXPECT_EQ(section->getMaterial()->getName(), "BaseWhite");
    EXPECT_EQ(section->getTechnique(), section->getMaterial()->getTechnique(0));
    RenderOperation op;
    section->getRenderOperation(op);
    EXPECT_EQ(op.operationType, RenderOperation::OT_LINE_LIST);
    ASSERT_NE(op.vertexData, nullptr);
    EXPECT_EQ(op.vertexData->vertexCount, 2u);

    const VertexDeclaration& declaration = *op.vertexData->vertexDeclaration;
    struct Layout {
        VertexElementSemantic semantic;
        unsigned short source;
        VertexElementType type;
    };
    for (const Layout& l : {Layout{VES_POSITION, 0, VET_FLOAT3}, Layout{VES_DIFFUSE, 1, VET_COLOUR},
                            Layout{VES_TEXTURE_COORDINATES, 2, VET_FLOAT2}}) {
        const VertexElement* element = declaration.findElementBySemantic(l.semantic);
        ASSERT_NE(element, nullptr) << l.semantic;
        EXPECT_EQ(element->getSource(), l.source);
        EXPECT_EQ(element->getType(), l.type);
    }
    const uint8* colours = op.vertexData->vertexBufferBinding->getBuffer(1)->getData();
    // Two vertices of four bytes each, in R, G, B, A order; alpha 0.5 becomes 128.
    const uint8 expected[] = {255, 0, 0, 128, 255, 0, 0, 128};
    EXPECT_EQ(std::vector<uint8>(colours, colours + 8), std::vector<uint8>(expected, expected + 8));
    float uv[4];
    // Copied out because the buffer hands back bytes, and reading them through a float pointer
    // would break the aliasing rules.
    std::memcpy(uv, op.vertexData->vertexBufferBinding->getBuffer(2)->getData(), sizeof uv);
    EXPECT_EQ(std::vector<float>(uv, uv + 4), (std::vector<float>{0.25f, 0.75f, 0.25f, 0.75f}));

    // An unknown material is noticed at end, not at begin; the half-built section is then dropped
    // and closed.
    object->begin("no such material", RenderOperation::OT_TRIANGLE_LIST);
    object->position(0, 0, 0);
    EXPECT_THROW(object->end(), Exception);
    EXPECT_EQ(object->getNumSections(), 1u);
    EXPECT_THROW(object->position(0, 0, 0), Exception) << "no section is open any more";
}

TEST_F(SceneRender, NullSystemRecordsVertices) {
    MaterialPtr material = root.getMaterialManager()->create("quad", "General");
    QuadRenderable quad(material, 1, 2);
    quad.world.setTrans(Vector3(7, 8, 9));
    Pass* pass = material->getTechnique(0)->getPass(0);

    scene->_injectRenderWithPass(pass, &quad);
    ASSERT_EQ(system.getDraws().size(), 1u);
    const DrawRecord& draw = system.getDraws()[0];
    EXPECT_EQ(draw.pass, pass);
    EXPECT_EQ(draw.materialName, "quad");
    EXPECT_EQ(draw.operationType, RenderOperation::OT_TRIANGLE_STRIP);
    EXPECT_EQ(draw.world, quad.world);
    // Start 1 and count 2 pick the middle two of the four vertices, so the record begins at
    // vertexStart, not at the front of the buffer.
    EXPECT_EQ(draw.positions, (std::vector<Vector3>{{1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(draw.texCoords, (std::vector<Vector2>{{1, 1}, {0, 0}}));

    // Turning recording off stops the records, not the counting: the second draw still raises
    // drawsSubmitted.
    system.setRecording(false);
    scene->_injectRenderWithPass(pass, &quad);
    EXPECT_EQ(system.getDraws().size(), 1u);
    EXPECT_EQ(system.getFrameStats().drawsSubmitted, 2u);

    system._beginFrame();
    EXPECT_TRUE(system.getDraws().empty());
    EXPECT_EQ(system.getFrameStats().drawsSubmitted, 0u);

    // Refused as the gl system refuses it: the last vertex drawn lies past the buffer's end.
    system.setRecording(true);
    // Asks for vertices 3 and 4 of a buffer that holds 0 to 3: the start is valid, but 3 + 2
    // passes the end at 4.
    QuadRenderable pastTheEnd(material, 3, 2);
    EXPECT_THROW(scene->_injectRenderWithPass(pass, &pastTheEnd), Exception);
    EXPECT_TRUE(system.getDraws().empty());
}

} // namespace
