// The gl system in a host's own context: what it refuses, and what it does when the host ends
// its context first.
#include "HostGLContext.h"

#include "Orv/Orv.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orv;

namespace {

/// The description of the exception `make` throws, or "" when it throws none.
template <typename Make> String failureOf(Make&& make) {
    // Only the engine's Exception is caught, so anything else escapes and fails the test. When
    // nothing is thrown the result is empty, find() gives npos, and the callers' EXPECT_NE against
    // npos fails too, so a missing refusal cannot pass unnoticed.
    try {
        make();
    } catch (const Exception& e) {
        return e.getDescription();
    }
    return String();
}

TEST(HostTarget, RefusesWithoutACurrentContextOrWithOneThatIsNotDesktopGL33) {
    {
        Root root("gl");
        // A context left current on this thread would lead to a different refusal from the one
        // expected below, so the test stops here if there is one.
        ASSERT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
        EXPECT_NE(failureOf([&] {
                      root.createHostTarget("host", 8, 8);
                  }).find("no OpenGL context is current on the calling thread"),
                  String::npos);
    }
    HostGLContext es(true);
    // The ES context may be missing on a machine, so this skips where the desktop tests assert.
    if (!es.ok())
        GTEST_SKIP() << "no OpenGL ES context";
    Root root("gl");
    const String failure = failureOf([&] { root.createHostTarget("host", 8, 8); });
    EXPECT_NE(failure.find("not desktop OpenGL 3.3 or later ("), String::npos) << failure;
    EXPECT_NE(failure.find("OpenGL ES"), String::npos) << failure;
}

TEST(HostTarget, ComesBeforeTheSystemsOwnContextAndNotBesideIt) {
    HostGLContext host;
    ASSERT_TRUE(host.ok());
    {
        Root root("gl");
        OffscreenTarget* own = root.createOffscreenTarget("own", 4, 4);
        std::vector<uint8> rgba;
        // The pixels are not checked; the call is here for its side effect, without which the
        // refusal below would have no cause.
        own->readPixels(rgba); // opens the headless context
        EXPECT_NE(failureOf([&] {
                      root.createHostTarget("host", 8, 8);
                  }).find("opened a context of its own already"),
                  String::npos);
    }
}

TEST(HostTarget, AnotherIsTakenInTheSameContextAndRefusedInAnother) {
    HostGLContext first;
    ASSERT_TRUE(first.ok());
    Root root("gl");
    root.createHostTarget("first", 8, 8);
    // The first context is still current here, so a further target fits beside the existing one.
    EXPECT_NO_THROW(root.createHostTarget("again", 8, 8));
    HostGLContext second; // current from here on
    ASSERT_TRUE(second.ok());
    const String failure = failureOf([&] { root.createHostTarget("second", 8, 8); });
    EXPECT_NE(failure.find("host target 'second': the context current on the calling thread is "
                           "not the host's context"),
              String::npos)
        << failure;
}

TEST(HostTarget, AFramebufferTheContextLacksThrowsNamingItAndLeavesTheStateAsItWas) {
    HostGLContext host;
    ASSERT_TRUE(host.ok());
    const GLuint framebuffer = host.makeFramebuffer(32, 16);
    Root root("gl");
    HostTarget* target = root.createHostTarget("host", 32, 16);
    SceneManager* scene = root.createSceneManager("scene");
    Viewport* viewport = target->addViewport(scene->createCamera("camera"));
    EXPECT_FALSE(viewport->getClearEveryFrame());
    // An unknown name is accepted here, outside failureOf; the exception is expected only when the
    // viewport is rendered.
    target->setFramebuffer(4242, 32, 16);
    // These numbers differ from the 32 x 16 target, so a viewport left behind by the failed render
    // would show as a width other than 3.
    glViewport(1, 2, 3, 4);
    const String failure = failureOf([&] { root.renderViewport(viewport); });
    EXPECT_NE(failure.find("host target 'host': framebuffer 4242 does not exist"), String::npos)
        << failure;
    // Starting at -1 keeps a query that writes nothing from looking like a match.
    GLint bound = -1, rectangle[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, rectangle);
    EXPECT_EQ(GLuint(bound), framebuffer);
    EXPECT_EQ(rectangle[2], 3);
    // Unlike the unknown name, a zero width is refused by the setter itself.
    EXPECT_NE(failureOf([&] { target->setFramebuffer(framebuffer, 0, 16); }).find("framebuffer"),
              String::npos);
    // Valid values after both failures show that the target still renders.
    target->setFramebuffer(framebuffer, 32, 16);
    EXPECT_NO_THROW(root.renderViewport(viewport));
}

TEST(HostTarget, AContextEndedBeforeTheRootTakesTheEnginesGLObjectsWithIt) {
    // Held by pointer so that the context can end while the Root, a local declared later, is still
    // alive.
    auto host = std::make_unique<HostGLContext>();
    ASSERT_TRUE(host->ok());
    const GLuint framebuffer = host->makeFramebuffer(8, 8);
    Root root("gl");
    HostTarget* target = root.createHostTarget("host", 8, 8);
    target->setFramebuffer(framebuffer, 8, 8);
    SceneManager* scene = root.createSceneManager("scene");
    Viewport* viewport = target->addViewport(scene->createCamera("camera"));
    root.renderViewport(viewport);
    host.reset();
    // Drawing now needs the context; destroying the Root afterwards deletes nothing in GL.
    EXPECT_NE(failureOf([&] { root.renderViewport(viewport); }).find("is not current"),
              String::npos);
}

} // namespace
