// A camera given a host's own view and projection matrices behaves as the engine camera they
// were taken from: position, axes, projection values, visibility, rays and projections.
#include "engine/NullScene.h"

#include <cmath>
#include <limits>

using namespace OrvTest;

namespace {

// One projection to copy. A far distance of 0 stands for no far plane; fovY counts for perspective
// only and orthoHeight for orthographic only, the other being left 0.
struct EngineView {
    const char* name;
    ProjectionType type;
    Real fovY, aspect, nearDistance, farDistance, orthoHeight;
};

// clang-format off
const EngineView kViews[] = {
    {"perspective",          PT_PERSPECTIVE,  0.9f, 1.5f, 0.5f, 500, 0},
    {"infinite far plane",   PT_PERSPECTIVE,  1.2f, 0.8f, 2,     0,  0},
    {"orthographic",         PT_ORTHOGRAPHIC, 0,    2,    1,   300, 40},
};
// clang-format on

/// An engine camera placed off the axes, turned, with the view's projection.
void place(Camera& camera, const EngineView& view) {
    camera.setPosition(3, -2, 7);
    camera.setOrientation(Quaternion::fromAngleAxis(0.6f, Vector3(1, 2, 3).normalisedCopy()));
    camera.setProjectionType(view.type);
    if (view.type == PT_PERSPECTIVE)
        camera.setFOVy(view.fovY);
    else
        camera.setOrthoWindowHeight(view.orthoHeight);
    camera.setAspectRatio(view.aspect);
    camera.setNearClipDistance(view.nearDistance);
    camera.setFarClipDistance(view.farDistance);
}

/// GL's column-major array of a matrix.
void columnMajor(const Matrix4& m, float (&out)[16]) {
    // Element [row][column] lands at column * 4 + row, so the x translation, [0][3], goes to
    // out[12].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[column * 4 + row] = m[row][column];
}

TEST(CameraCustomMatrices, AHostCameraGivenAnEngineCamerasMatricesSeesWhatItSees) {
    for (const EngineView& view : kViews) {
        SCOPED_TRACE(view.name);
        // The host camera keeps its default position and lens, so whatever agrees with the engine
        // camera below can only have come from the matrices.
        Camera engine("engine", nullptr), host("host", nullptr);
        place(engine, view);
        float viewArray[16], projectionArray[16];
        columnMajor(engine.getViewMatrix(), viewArray);
        columnMajor(engine.getProjectionMatrix(), projectionArray);
        host.setCustomMatrices(viewArray, projectionArray);
        // The host's aspect ratio setting no longer counts: the matrix says it.
        host.setAspectRatio(7);

        EXPECT_EQ(host.getProjectionType(), view.type);
        EXPECT_NEAR(host.getAspectRatio(), view.aspect, 1e-5f);
        EXPECT_NEAR(host.getNearClipDistance(), view.nearDistance, 1e-3f);
        // The tolerance grows with the distance, 0.05 at 500. For the infinite view it is 0, so
        // the far distance must come back as exactly 0.
        EXPECT_NEAR(host.getFarClipDistance(), view.farDistance, view.farDistance * 1e-4f);
        if (view.type == PT_PERSPECTIVE)
            EXPECT_NEAR(host.getFOVy(), view.fovY, 1e-5f);
        else
            EXPECT_NEAR(host.getOrthoWindowHeight(), view.orthoHeight, 1e-4f);
        expectNear(host.getDerivedPosition(), engine.getDerivedPosition());
        expectNear(host.getDerivedDirection(), engine.getDerivedDirection());
        expectNear(host.getDerivedUp(), engine.getDerivedUp());
        // Exact equality: the matrices come back as they were given, not rebuilt from the position
        // and lens values worked out of them, which are only near.
        EXPECT_EQ(host.getViewMatrix(), engine.getViewMatrix());
        EXPECT_EQ(host.getProjectionMatrix(), engine.getProjectionMatrix());

        for (Real u : {0.1f, 0.5f, 0.93f}) {
            for (Real v : {0.2f, 0.5f, 0.8f}) {
                const Ray a = engine.getCameraToViewportRay(u, v);
                const Ray b = host.getCameraToViewportRay(u, v);
                expectNear(b.getOrigin(), a.getOrigin());
                expectNear(b.getDirection(), a.getDirection());
                // The distances straddle the clip planes: 0.2 is before each view's near plane,
                // 299 is just short of the orthographic far plane at 300, and on the central ray
                // 600 is past both finite far planes.
                for (Real distance : {0.2f, 1.5f, 100.0f, 299.0f, 600.0f}) {
                    const Vector3 point = a.getPoint(distance);
                    EXPECT_EQ(host.isVisible(point), engine.isVisible(point)) << distance;
                    Real hx = 0, hy = 0, ex = 0, ey = 0;
                    // Both must agree on whether the point projects at all before their
                    // coordinates are worth comparing.
                    ASSERT_EQ(host.projectToViewport(point, hx, hy),
                              engine.projectToViewport(point, ex, ey));
                    EXPECT_NEAR(hx, ex, 1e-4f);
                    EXPECT_NEAR(hy, ey, 1e-4f);
                }
            }
        }
        // With both matrices off the camera's own settings count again: the aspect ratio of 7 set
        // while the matrix overruled it, and the position, which was never moved from the origin.
        host.setCustomViewMatrix(false);
        host.setCustomProjectionMatrix(false);
        EXPECT_NEAR(host.getAspectRatio(), 7, 0);
        expectNear(host.getDerivedPosition(), Vector3::ZERO);
    }
}

TEST(CameraCustomMatrices, AMatrixThatIsNotFiniteLeavesTheCameraSeeingNothingUntilAFiniteOne) {
    Camera host("host", nullptr), engine("engine", nullptr);
    place(engine, kViews[0]);
    // The projection is valid throughout the loop, so only the view matrix can be what blinds the
    // camera.
    host.setCustomProjectionMatrix(true, engine.getProjectionMatrix());
    const Vector3 ahead = engine.getDerivedPosition() + engine.getDerivedDirection() * 10;
    for (Real bad : {std::numeric_limits<Real>::quiet_NaN(), Math::POS_INFINITY}) {
        Matrix4 view = engine.getViewMatrix();
        // A single bad element, the y translation, is enough to make the whole view unusable.
        view[1][3] = bad;
        host.setCustomViewMatrix(true, view);
        EXPECT_FALSE(host.hasFiniteMatrices());
        EXPECT_FALSE(host.isVisible(ahead));
        EXPECT_FALSE(host.isVisible(AxisAlignedBox(ahead - Vector3(1), ahead + Vector3(1))));
        Real x = 0, y = 0;
        EXPECT_FALSE(host.projectToViewport(ahead, x, y));
        // A ray has no way to report failure, so its origin is not finite and the caller can test
        // for that.
        EXPECT_FALSE(std::isfinite(host.getCameraToViewportRay(0.5f, 0.5f).getOrigin().x));

        // A finite matrix restores sight at once, without switching the custom matrix off first.
        host.setCustomViewMatrix(true, engine.getViewMatrix());
        EXPECT_TRUE(host.isVisible(ahead));
    }
    Matrix4 projection = engine.getProjectionMatrix();
    projection[0][0] = std::numeric_limits<Real>::quiet_NaN();
    // A NaN here is accepted and makes the camera blind, whereas a finite matrix of the wrong form
    // throws, as the next test shows.
    EXPECT_NO_THROW(host.setCustomProjectionMatrix(true, projection));
    EXPECT_FALSE(host.isVisible(ahead));
}

TEST(CameraCustomMatrices, AProjectionOfNeitherKindOrOffCentreThrowsNamingTheElement) {
    Camera engine("engine", nullptr);
    place(engine, kViews[0]);
    const Matrix4 perspective = engine.getProjectionMatrix();
    // Each case changes one element of a valid perspective matrix. 0x1p-10 is exactly
    // 0.0009765625, so the message must show a small offset in full instead of rounding it to 0.
    // Setting [3][3] to 2 is reported through [3][2], which still holds the -1 of a perspective
    // matrix. [1][1] is the cotangent of half the field of view, so 0 describes none.
    struct Case {
        const char* name;
        int row, column;
        Real value;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"off-centre perspective", 0, 2, 0.25f, "element [0][2] is 0.25"},
        {"barely off-centre",      0, 2, 0x1p-10f, "element [0][2] is 0.0009765625, not 0"},
        {"w not from -z",          3, 2, -2,    "element [3][2] is -2"},
        {"neither kind",           3, 3, 2,     "element [3][2] is -1"},
        {"no field of view",       1, 1, 0,     "no field of view"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new camera for each case, so that the last check shows the refused matrix was not
        // switched on.
        Camera host("host", nullptr);
        Matrix4 projection = perspective;
        projection[c.row][c.column] = c.value;
        try {
            host.setCustomProjectionMatrix(true, projection);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.getDescription().find(c.message), String::npos) << e.getDescription();
            EXPECT_NE(e.getDescription().find("'host'"), String::npos) << e.getDescription();
        }
        EXPECT_FALSE(host.isCustomProjectionMatrixEnabled());
    }
}

} // namespace
