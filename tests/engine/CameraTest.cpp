/*
 * Checks the engine camera's geometry against values worked out by hand: culling of spheres, boxes
 * and points, rays through the viewport, projection and the pose derived from a parent node. Most
 * expected values are written in camera space, where the view runs along -Z, and carried to world
 * space by PlacedCamera, so a mix-up of the two spaces shows. Rays and projections are checked
 * against each other by sending a point on the ray back to the viewport. The orthographic test
 * repeats these checks with a view box.
 */
#include "engine/NullScene.h"

using namespace OrvTest;

namespace {

// Turned and moved so that every test goes through world space. FOVy 90 degrees and aspect 2:
// at depth d the view reaches d up and down and 2d left and right. Near 1, far 100.
struct PlacedCamera {
    // The scene is declared before the camera because the camera's initialiser calls it.
    SceneManager scene{"s", nullptr};
    Camera* camera = scene.createCamera("c");
    const Vector3 position{3, -2, 7};
    const Quaternion orientation =
        Quaternion::fromAngleAxis(0.6f, Vector3(1, 2, 3).normalisedCopy());

    PlacedCamera() {
        camera->setPosition(position);
        camera->setOrientation(orientation);
        camera->setFOVy(Math::HALF_PI);
        camera->setAspectRatio(2);
        camera->setNearClipDistance(1);
        camera->setFarClipDistance(100);
    }
    // Turns first, then moves, as the camera's own pose does: local (0, 0, -10) is the point 10
    // units ahead of it.
    Vector3 world(const Vector3& local) const { return position + orientation * local; }
};

TEST(Camera, Defaults) {
    Camera camera("c", nullptr);
    EXPECT_FLOAT_EQ(camera.getFOVy(), Math::degreesToRadians(45));
    EXPECT_TRUE(camera.getAutoAspectRatio());
    expectNear(camera.getDerivedDirection(), Vector3::NEGATIVE_UNIT_Z);
    EXPECT_TRUE(camera.getBoundingBox().isNull());
    // A near distance of 0 is refused, although a far distance of 0 is accepted and means no far
    // plane.
    EXPECT_THROW(camera.setNearClipDistance(0), Exception);
}

TEST(Camera, SphereVisibilityAtFrustumEdges) {
    PlacedCamera pc;
    const Real r = 0.5f, eps = 0.01f;
    // The right plane passes x = 20 at depth 10 but leans, so a sphere clears it only when its
    // centre is r * sqrt(5) further out: 20 + 0.5 * 2.236 = 21.118. For the top the factor is
    // sqrt(2), giving 10.707. Each pair of cases lies 0.01 either side of such a limit.
    const Real sideX = 20 + r * std::sqrt(5.0f); // side planes at depth 10, leaning 2:1
    const Real sideY = 10 + r * std::sqrt(2.0f); // top and bottom, leaning 1:1
    struct Case {
        const char* name;
        Vector3 local; ///< sphere centre in camera space
        bool visible;
        // For visible spheres this is the starting value of the variable, since a visible result
        // must leave it untouched.
        FrustumPlane culledBy;
    };
    const Case cases[] = {
        {"centre", {0, 0, -10}, true, FRUSTUM_PLANE_NEAR},
        {"left inside", {-sideX + eps, 0, -10}, true, FRUSTUM_PLANE_NEAR},
        {"left outside", {-sideX - eps, 0, -10}, false, FRUSTUM_PLANE_LEFT},
        {"right inside", {sideX - eps, 0, -10}, true, FRUSTUM_PLANE_NEAR},
        {"right outside", {sideX + eps, 0, -10}, false, FRUSTUM_PLANE_RIGHT},
        {"top inside", {0, sideY - eps, -10}, true, FRUSTUM_PLANE_NEAR},
        {"top outside", {0, sideY + eps, -10}, false, FRUSTUM_PLANE_TOP},
        {"bottom inside", {0, -sideY + eps, -10}, true, FRUSTUM_PLANE_NEAR},
        {"bottom outside", {0, -sideY - eps, -10}, false, FRUSTUM_PLANE_BOTTOM},
        {"near inside", {0, 0, -1 + r - eps}, true, FRUSTUM_PLANE_NEAR},
        {"near outside", {0, 0, -1 + r + eps}, false, FRUSTUM_PLANE_NEAR},
        {"far inside", {0, 0, -100 - r + eps}, true, FRUSTUM_PLANE_NEAR},
        {"far outside", {0, 0, -100 - r - eps}, false, FRUSTUM_PLANE_FAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrustumPlane culledBy = FRUSTUM_PLANE_NEAR;
        EXPECT_EQ(pc.camera->isVisible(Sphere(pc.world(c.local), r), &culledBy), c.visible);
        EXPECT_EQ(culledBy, c.culledBy);
    }
    pc.camera->setFarClipDistance(0);
    // Without a far plane even a sphere a million units away is seen, while one behind the camera
    // is still culled.
    EXPECT_TRUE(pc.camera->isVisible(Sphere(pc.world({0, 0, -1e6f}), r)));
    EXPECT_FALSE(pc.camera->isVisible(Sphere(pc.world({0, 0, 10}), r)));
}

TEST(Camera, FrustumPlanesFaceInwards) {
    PlacedCamera pc;
    Vector3 inside = pc.world({0, 0, -10});
    for (int i = 0; i < 6; ++i) {
        const Plane& plane = pc.camera->getFrustumPlane(FrustumPlane(i));
        EXPECT_NEAR(plane.normal.length(), 1, 1e-5) << i;
        // A point in view has a positive distance to each of the six planes, so a negative one
        // means outside.
        EXPECT_GT(plane.getDistance(inside), 0) << i;
    }
}

TEST(Camera, BoxAndPointVisibility) {
    Camera camera("c", nullptr);
    camera.setNearClipDistance(1);
    // Starts as the far plane, so that finding the near plane below proves the call wrote it.
    FrustumPlane culledBy = FRUSTUM_PLANE_FAR;
    // A null box is never visible and an infinite one is, whatever the planes say.
    EXPECT_FALSE(camera.isVisible(AxisAlignedBox()));
    EXPECT_TRUE(camera.isVisible(AxisAlignedBox::BOX_INFINITE));
    EXPECT_TRUE(camera.isVisible(AxisAlignedBox(Vector3(-1, -1, -12), Vector3(1, 1, -8))));
    // Wholly behind, and wholly left of the view (which reaches x = -5.5 at depth 10).
    EXPECT_FALSE(camera.isVisible(AxisAlignedBox(Vector3(-1, -1, 2), Vector3(1, 1, 4)), &culledBy));
    EXPECT_EQ(culledBy, FRUSTUM_PLANE_NEAR);
    EXPECT_FALSE(
        camera.isVisible(AxisAlignedBox(Vector3(-9, -1, -10), Vector3(-7, 1, -10)), &culledBy));
    EXPECT_EQ(culledBy, FRUSTUM_PLANE_LEFT);
    // Straddling the left edge: partly in view.
    EXPECT_TRUE(camera.isVisible(AxisAlignedBox(Vector3(-9, -1, -10), Vector3(-5, 1, -10))));

    EXPECT_TRUE(camera.isVisible(Vector3(0, 0, -50)));
    EXPECT_FALSE(camera.isVisible(Vector3(0, 0, -0.5f), &culledBy));
    EXPECT_EQ(culledBy, FRUSTUM_PLANE_NEAR);
}

TEST(Camera, ViewportRays) {
    PlacedCamera pc;
    struct Case {
        const char* name;
        Real u, v;
        // The corner of the view at depth 1, not normalised. v runs downwards, so v = 0 goes with
        // y = +1.
        Vector3 localDirection;
    };
    const Case cases[] = {
        {"top-left", 0, 0, Vector3(-2, 1, -1)},
        {"bottom-right", 1, 1, Vector3(2, -1, -1)},
        {"centre", 0.5f, 0.5f, Vector3(0, 0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ray ray = pc.camera->getCameraToViewportRay(c.u, c.v);
        expectNear(ray.getOrigin(), pc.position);
        EXPECT_NEAR(ray.getDirection().length(), 1, 1e-5);
        expectNear(ray.getDirection(), pc.orientation * c.localDirection.normalisedCopy());

        Real u = -1, v = -1;
        // The way back: any point along the ray must project to the viewport position the ray was
        // made from.
        ASSERT_TRUE(pc.camera->projectToViewport(ray.getPoint(30), u, v));
        EXPECT_NEAR(u, c.u, 1e-4);
        EXPECT_NEAR(v, c.v, 1e-4);
    }
    Real u, v;
    // A point straight behind would divide out to the centre of the viewport, so the sign of its
    // depth has to be checked and the call refused.
    EXPECT_FALSE(pc.camera->projectToViewport(pc.world({0, 0, 5}), u, v));
}

TEST(Camera, ProjectionIsOpenGLStyle) {
    PlacedCamera pc;
    // Takes a point from camera space through world, view and clip space to normalised device
    // coordinates, where the view spans -1 to 1 on each axis.
    auto ndc = [&](const Vector3& local) {
        Vector4 eye(pc.camera->getViewMatrix() * pc.world(local), 1);
        Vector4 clip = pc.camera->getProjectionMatrix() * eye;
        return Vector3(clip.x, clip.y, clip.z) / clip.w;
    };
    expectNear(ndc({0, 0, -1}), Vector3(0, 0, -1));
    expectNear(ndc({0, 0, -100}), Vector3(0, 0, 1));
    // x = -20, y = 10 is the top-left corner at depth 10. Depth alone decides z, so the value on
    // the axis serves as the expected one.
    expectNear(ndc({-20, 10, -10}), Vector3(-1, 1, ndc({0, 0, -10}).z));

    pc.camera->setFarClipDistance(0);
    // With no far plane z closes in on 1 with distance but must not pass it, or distant points
    // would be clipped.
    Real z = ndc({0, 0, -1e5f}).z;
    EXPECT_GT(z, 0.99f);
    EXPECT_LE(z, 1);
}

TEST(Camera, DerivedThroughRotatedParent) {
    SceneManager scene("s", nullptr);
    SceneNode* node = scene.getRootSceneNode()->createChildSceneNode(
        "n", Vector3(10, 0, 0), Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_Y));
    Camera* camera = scene.createCamera("c");
    camera->setPosition(0, 0, 5);
    node->attachObject(camera);

    // The parent turns local +Z to world +X.
    expectNear(camera->getDerivedPosition(), Vector3(15, 0, 0));
    expectNear(camera->getDerivedDirection(), Vector3(-1, 0, 0));
    expectNear(camera->getDerivedUp(), Vector3(0, 1, 0));
    expectNear(camera->getDerivedRight(), Vector3(0, 0, -1));
    // getDirection() is relative to the node, so the parent's turn does not show in it.
    expectNear(camera->getDirection(), Vector3(0, 0, -1));
    // World x = 5 is 10 units ahead of a camera at x = 15 that looks along -X.
    expectNear(camera->getViewMatrix() * Vector3(5, 0, 0), Vector3(0, 0, -10));

    node->setPosition(0, 0, 0); // the camera follows without being told
    expectNear(camera->getDerivedPosition(), Vector3(5, 0, 0));
    // From x = 5, looking along -X, the first sphere is 10 units ahead and the second 5 behind.
    EXPECT_TRUE(camera->isVisible(Sphere(Vector3(-5, 0, 0), 1)));
    EXPECT_FALSE(camera->isVisible(Sphere(Vector3(10, 0, 0), 1)));
    expectNear(camera->getCameraToViewportRay(0.5f, 0.5f).getOrigin(), Vector3(5, 0, 0));
}

TEST(Camera, SetDirectionKeepsWorldUp) {
    SceneManager scene("s", nullptr);
    // The parent is rolled as well as turned, so its own up is not the world's, and a camera that
    // took its up from the node would come out tilted.
    SceneNode* node = scene.getRootSceneNode()->createChildSceneNode(
        "n", Vector3(0, 0, 0),
        Quaternion::fromAngleAxis(0.5f, Vector3::UNIT_Z) *
            Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_Y));
    Camera* camera = scene.createCamera("c");
    node->attachObject(camera);

    // The direction is given in world space, whatever the turn of the node.
    camera->setDirection(Vector3(1, 0, -1));
    expectNear(camera->getDerivedDirection(), Vector3(1, 0, -1).normalisedCopy());
    expectNear(camera->getDerivedUp(), Vector3(0, 1, 0));

    // The camera is at the origin, so the target doubles as the direction.
    camera->lookAt(Vector3(0, -10, -10));
    expectNear(camera->getDerivedDirection(), Vector3(0, -1, -1).normalisedCopy());
    EXPECT_NEAR(camera->getDerivedRight().y, 0, 1e-5) << "no roll about the view direction";
    EXPECT_GT(camera->getDerivedUp().y, 0);

    camera->setDirection(Vector3(0, -1, 0)); // straight down: up can no longer be world +Y
    expectNear(camera->getDerivedDirection(), Vector3(0, -1, 0));
    // World up is parallel to the view here and fixes no roll, so only a valid unit vector is
    // asked for.
    EXPECT_NEAR(camera->getDerivedUp().length(), 1, 1e-5);
}

} // namespace

namespace {

// The placed camera made orthographic with a view box 20 high and, at aspect 2, 40 wide.
TEST(Camera, OrthographicBoxRaysAndProjection) {
    PlacedCamera pc;
    pc.camera->setProjectionType(PT_ORTHOGRAPHIC);
    pc.camera->setOrthoWindowHeight(20);
    EXPECT_FLOAT_EQ(pc.camera->getOrthoWindowWidth(), 40);

    struct RayCase {
        const char* name;
        Real u, v;
        // Orthographic rays differ in origin and share one direction, the reverse of perspective
        // ones. They start in the plane through the camera, not at the near plane.
        Vector3 localOrigin;
    };
    const RayCase rays[] = {
        {"top-left", 0, 0, {-20, 10, 0}},
        {"bottom-right", 1, 1, {20, -10, 0}},
        {"centre", 0.5f, 0.5f, {0, 0, 0}},
    };
    for (const RayCase& c : rays) {
        SCOPED_TRACE(c.name);
        Ray ray = pc.camera->getCameraToViewportRay(c.u, c.v);
        expectNear(ray.getOrigin(), pc.world(c.localOrigin));
        expectNear(ray.getDirection(), pc.orientation * Vector3::NEGATIVE_UNIT_Z);
        Real u = -1, v = -1;
        ASSERT_TRUE(pc.camera->projectToViewport(ray.getPoint(70), u, v));
        EXPECT_NEAR(u, c.u, 1e-4);
        EXPECT_NEAR(v, c.v, 1e-4);
    }

    // The box does not widen with depth; near and far stay where they were.
    struct VisibleCase {
        const char* name;
        Vector3 local;
        bool visible;
    };
    // Half the width is 20 and the radius 0.5, so a centre at 20.4 still reaches in and one at
    // 20.6 does not, at depth 2 or 90 alike. Before near, the sphere ends at depth 0.9, short of
    // 1.
    const VisibleCase spheres[] = {
        {"right edge, near", {20.4f, 0, -2}, true},    {"right edge, far", {20.4f, 0, -90}, true},
        {"beyond the right", {20.6f, 0, -90}, false},  {"beyond the top", {0, 10.6f, -50}, false},
        {"inside the bottom", {0, -10.4f, -50}, true}, {"before near", {0, 0, -0.4f}, false},
    };
    for (const VisibleCase& c : spheres)
        EXPECT_EQ(pc.camera->isVisible(Sphere(pc.world(c.local), 0.5f)), c.visible) << c.name;

    auto ndc = [&](const Vector3& local) {
        Vector4 clip = pc.camera->getProjectionMatrix() *
                       Vector4(pc.camera->getViewMatrix() * pc.world(local), 1);
        return Vector3(clip.x, clip.y, clip.z) / clip.w;
    };
    // Opposite corners of the box, one on the near plane and one on the far, reach opposite
    // corners of the device cube though their depths differ a hundredfold.
    expectNear(ndc({-20, 10, -1}), Vector3(-1, 1, -1));
    expectNear(ndc({20, -10, -100}), Vector3(1, -1, 1));

    EXPECT_THROW(pc.camera->setOrthoWindowHeight(0), Exception);
    // NaN fails each ordered comparison, so a plain test for height <= 0 would let it through.
    EXPECT_THROW(pc.camera->setOrthoWindowHeight(std::nanf("")), Exception);
    pc.camera->setProjectionType(PT_PERSPECTIVE);
    // Back in perspective even a corner ray starts at the camera itself.
    expectNear(pc.camera->getCameraToViewportRay(0, 0).getOrigin(), pc.position);
}

} // namespace
