// Pixels drawn by the gl render system into tiny headless targets. Most tests drive the render
// system directly with identity matrices, so vertex positions are clip coordinates.
#include "Orv/Orv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

using namespace Orv;

namespace {

using Rgba = std::array<int, 4>;

// The pixel coordinates, viewport fractions and expected counts in the tests are worked out for 16
// pixels, where one pixel is 2 / 16 = 0.125 clip units wide. Another size means working them out
// again.
constexpr unsigned kSize = 16; ///< target pixels per side

const String& group() {
    return ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
}

// Colour channels are red, green, blue, alpha from 0 to 255; Geometry narrows them to bytes. The
// defaults on the last two members let plain vertices be written with position, colour and texture
// coordinate alone.
struct Vertex {
    float x, y, z;
    Rgba colour;
    float u, v;
    float layer = 0;               ///< with `layered` geometry
    Rgba rimColour = {0, 0, 0, 0}; ///< with `rims` geometry
};

/// Vertices with positions (source 0), colours (source 1) and texture coordinates (source 2),
/// those with a layer third when `layered`, and second colours (source 3) with `rims`.
class Geometry {
public:
    // Splits the vertices into one tightly packed array per attribute and copies each into a
    // buffer of its own. The arrays are locals, which is enough because bind() has copied them by
    // the time it returns.
    Geometry(RenderOperation::OperationType type, const std::vector<Vertex>& vertices,
             bool layered = false, bool rims = false) {
        std::vector<float> positions, texCoords;
        std::vector<uint8> colours, rimColours;
        for (const Vertex& v : vertices) {
            positions.insert(positions.end(), {v.x, v.y, v.z});
            texCoords.insert(texCoords.end(), {v.u, v.v});
            // Appending the layer turns the 8-byte coordinate pair into a 12-byte triple, so this
            // test and the one choosing the element type and stride below have to agree.
            if (layered)
                texCoords.push_back(v.layer);
            for (int c : v.colour)
                colours.push_back(uint8(c));
            for (int c : v.rimColour)
                rimColours.push_back(uint8(c));
        }
        // The source numbers matter outside this class too: BadVerticesThrowAndDrawNothing unbinds
        // source 1 to take the colours away.
        bind(0, VET_FLOAT3, VES_POSITION, positions.data(), 12, vertices.size());
        bind(1, VET_COLOUR, VES_DIFFUSE, colours.data(), 4, vertices.size());
        if (layered)
            bind(2, VET_FLOAT3, VES_TEXTURE_COORDINATES, texCoords.data(), 12, vertices.size());
        else
            bind(2, VET_FLOAT2, VES_TEXTURE_COORDINATES, texCoords.data(), 8, vertices.size());
        // The second colours are gathered in any case but declared and bound on request, so
        // geometry without rims has no specular element in its declaration.
        if (rims)
            bind(3, VET_COLOUR, VES_SPECULAR, rimColours.data(), 4, vertices.size());
        data.vertexCount = vertices.size();
        // This points at the object's own member, so a Geometry has to stay where it was built.
        // The helpers below return it as a temporary, which C++17 constructs directly in the
        // caller's variable.
        op.vertexData = &data;
        op.operationType = type;
    }

    VertexData data;
    RenderOperation op;

private:
    // Declares one attribute at offset 0 of its own source, then fills a new buffer for that
    // source. `values` must hold vertexSize * count bytes, and vertexSize must match the size of
    // `type`.
    void bind(unsigned short source, VertexElementType type, VertexElementSemantic semantic,
              const void* values, std::size_t vertexSize, std::size_t count) {
        data.vertexDeclaration->addElement(source, 0, type, semantic);
        auto buffer = HardwareBufferManager::getSingleton().createVertexBuffer(
            vertexSize, count, HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
        // The whole buffer is written, so nothing of the discarded contents is needed.
        std::memcpy(buffer->lock(HardwareBuffer::HBL_DISCARD), values, vertexSize * count);
        buffer->unlock();
        data.vertexBufferBinding->setBinding(source, buffer);
    }
};

/// The corners of a strip over the clip rectangle; texture coordinate (0, 0) at the top-left.
std::vector<Vertex> quadVertices(float left, float bottom, float right, float top, float z,
                                 Rgba colour) {
    // Strip order: the triangles are corners 0, 1, 2 and 1, 2, 3, sharing the diagonal from
    // bottom-right to top-left. Clip y points up while v grows downwards, hence v = 1 at the
    // bottom corners.
    return {{left, bottom, z, colour, 0, 1},
            {right, bottom, z, colour, 1, 1},
            {left, top, z, colour, 0, 0},
            {right, top, z, colour, 1, 0}};
}

// With identity matrices z is the clip depth, so a quad at -0.5 is nearer than one at 0.5.
Geometry quad(float left, float bottom, float right, float top, float z = 0,
              Rgba colour = {255, 255, 255, 255}) {
    return Geometry(RenderOperation::OT_TRIANGLE_STRIP,
                    quadVertices(left, bottom, right, top, z, colour));
}

Geometry fullQuad(Rgba colour = {255, 255, 255, 255}) {
    return quad(-1, -1, 1, 1, 0, colour);
}

/// Clip coordinate of the centre of pixel column or row-from-the-top `i`.
float clipX(int i) {
    // The half moves from the pixel's edge to its centre: column 11 gives 11.5 / 16 * 2 - 1 =
    // 0.4375.
    return (float(i) + 0.5f) / float(kSize) * 2 - 1;
}
float clipY(int i) {
    // Rows count downwards and clip y upwards, hence the subtraction: row 4 gives 1 - 4.5 / 16 * 2
    // = 0.4375.
    return 1 - (float(i) + 0.5f) / float(kSize) * 2;
}

// Makes a 2D texture and fills it through a lock, so the texels wait in the engine until a draw
// uploads them. `texels` holds tightly packed rows, top row first, in the byte order of `format`.
TexturePtr makeTexture(const String& name, std::size_t width, std::size_t height,
                       PixelFormat format, const std::vector<uint8>& texels) {
    TexturePtr texture = TextureManager::getSingleton().createManual(
        name, group(), TEX_TYPE_2D, unsigned(width), unsigned(height), 0, format,
        TU_STATIC_WRITE_ONLY);
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
    // function has to return a texture.
    EXPECT_EQ(texels.size(), width * height * getPixelFormatSize(format));
    std::memcpy(texture->getBuffer()->lock(HardwareBuffer::HBL_DISCARD), texels.data(),
                texels.size());
    texture->getBuffer()->unlock();
    return texture;
}

/// BGRA texels of one colour.
std::vector<uint8> filledBgra(std::size_t count, Rgba rgba) {
    // Swaps red and blue on the way: the colour {255, 160, 0, 200} becomes the bytes 0, 160, 255,
    // 200.
    std::vector<uint8> texels;
    for (std::size_t i = 0; i < count; ++i)
        texels.insert(texels.end(),
                      {uint8(rgba[2]), uint8(rgba[1]), uint8(rgba[0]), uint8(rgba[3])});
    return texels;
}

// Writes the four bytes of one PF_BYTE_BGRA texel; the caller works out the address, including any
// row pitch.
void writeBgra(uint8* texel, Rgba rgba) {
    texel[0] = uint8(rgba[2]);
    texel[1] = uint8(rgba[1]);
    texel[2] = uint8(rgba[0]);
    texel[3] = uint8(rgba[3]);
}

// GoogleTest builds a new fixture for each test, so every test here starts with its own Root,
// target and material count. A test makes passes and geometry, draws them inside frame(), then
// checks `pixels` through at() and near().
class GLPixelTest : public ::testing::Test {
protected:
    // The viewport has no camera because frame() sets the matrices itself.
    void SetUp() override {
        root = std::make_unique<Root>("gl");
        system = root->getRenderSystem();
        target = root->createOffscreenTarget("Pixels", kSize, kSize);
        viewport = target->addViewport(nullptr);
        // Reading the target before anything is drawn makes the headless GL context come up here,
        // so a machine without one fails with a clear message.
        // WindowAfterTheHeadlessContextIsRefused also relies on the context existing once this is
        // done.
        try {
            target->readPixels(pixels);
        } catch (const Exception& e) {
            // A fatal failure in SetUp keeps GoogleTest from running the test body, which could
            // not draw anything.
            FAIL() << "no GL context could be made on this machine (the pixel tests need one, "
                      "e.g. Mesa's llvmpipe): "
                   << e.getFullDescription();
        }
    }

    // Makes a new material per call, named by a counter, so a test can change one pass without
    // touching another. An empty `texture` leaves the pass without a texture unit. The returned
    // pointer outlives the local MaterialPtr, so it relies on the manager keeping the material.
    Pass* makePass(const String& texture, SceneBlendType blend = SBT_REPLACE) {
        MaterialPtr material = MaterialManager::getSingleton().create(
            "GLPixelTest" + std::to_string(materialCount++), group());
        Pass* pass = material->getTechnique(0)->getPass(0);
        if (!texture.empty())
            pass->createTextureUnitState(texture);
        pass->setSceneBlending(blend);
        pass->setLightingEnabled(false);
        return pass;
    }

    // For use inside frame(), between the begin and the end of the viewport. A test that needs a
    // world matrix calls _render itself.
    void draw(const Pass* pass, const Geometry& geometry) {
        system->_render(*pass, geometry.op, Matrix4::IDENTITY);
    }

    /// One frame of one viewport with identity matrices; the picture lands in `pixels`.
    void frame(const std::function<void()>& draws,
               ColourValue background = ColourValue(0, 0, 0, 1)) {
        // The background has to be set before the viewport begins, and the matrices once it has
        // begun. The pixels are read after the viewport ends, when the queued draws have gone out.
        // The frame statistics that tests check afterwards count from this _beginFrame.
        system->_beginFrame();
        viewport->setBackgroundColour(background);
        system->_beginViewport(viewport);
        system->_setViewProjection(Matrix4::IDENTITY, Matrix4::IDENTITY);
        draws();
        system->_endViewport();
        target->readPixels(pixels);
    }

    Rgba at(int x, int y) const {
        // Four bytes per pixel, rows from the top: (8, 8) starts at byte (8 * 16 + 8) * 4 = 544.
        // Both coordinates must lie in 0 to 15, and `pixels` must have been read.
        const uint8* p = &pixels[(std::size_t(y) * kSize + std::size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    // The default tolerance of 2 steps per channel leaves room for rounding in blending and
    // conversion. Returning an AssertionResult lets a failed EXPECT_TRUE print both colours
    // instead of just "false".
    static ::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 2) {
        for (int c = 0; c < 4; ++c)
            if (std::abs(actual[c] - expected[c]) > tolerance)
                return ::testing::AssertionFailure()
                       << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                       << actual[3] << "), expected (" << expected[0] << ", " << expected[1] << ", "
                       << expected[2] << ", " << expected[3] << ")";
        return ::testing::AssertionSuccess();
    }

    // Declared before the raw pointers below, which it hands out directly or through the target
    // and which do not own what they point to.
    std::unique_ptr<Root> root;
    RenderSystem* system = nullptr;
    OffscreenTarget* target = nullptr;
    // Belongs to `target`. A test that removes the target's viewports has to put a new one here
    // before it calls frame() again.
    Viewport* viewport = nullptr;
    // RGBA bytes of the last read, 16 * 16 * 4 = 1024 of them. The next read overwrites them, so a
    // test comparing two pictures has to copy the first.
    std::vector<uint8> pixels;
    int materialCount = 0;
};

// Each case draws one quad over the whole target and compares it with a hand-worked result. In
// "add", red is 0.25 * 255 + 64 = 128 and green 0.5 * 255 + 64 = 192. In "vertex colour x diffuse
// x texel", each colour channel has exactly one factor of about a half, so a missing factor shows
// as 255 in its channel.
TEST_F(GLPixelTest, FormatsBlendsAndColourFactors) {
    struct Case {
        const char* name;
        PixelFormat format; ///< PF_UNKNOWN: untextured
        std::vector<uint8> texel;
        SceneBlendType blend;
        Rgba vertexColour;
        ColourValue diffuse;
        ColourValue background;
        // In the straight alpha case blue is 255 * 128 / 255 = 128 and green 255 * 127 / 255 =
        // 127. The target's alpha stays at 255: weighting alpha by itself, as the colours are,
        // would give 64 + 127 = 191.
        Rgba expected;
    };
    // A background unlike most of the drawn colours, so a quad that is missing or wrongly blended
    // stands out.
    const ColourValue green(0, 1, 0, 1);
    const Rgba white = {255, 255, 255, 255};
    // clang-format off
    const Case cases[] = {
        {"straight alpha texel blends over the clear colour", PF_BYTE_BGRA, {255, 0, 0, 128},         SBT_TRANSPARENT_ALPHA, white,                ColourValue::White,         green,                          {0, 127, 128, 255}},
        {"transparent texel leaves the clear colour",         PF_BYTE_BGRA, {255, 255, 255, 0},       SBT_TRANSPARENT_ALPHA, white,                ColourValue::White,         green,                          {0, 255, 0, 255}},
        {"BGRA bytes",                                        PF_BYTE_BGRA, {0x10, 0x20, 0xF0, 0xFF}, SBT_REPLACE,           white,                ColourValue::White,         green,                          {0xF0, 0x20, 0x10, 0xFF}},
        {"RGBA bytes",                                        PF_BYTE_RGBA, {0x10, 0x20, 0xF0, 0xFF}, SBT_REPLACE,           white,                ColourValue::White,         green,                          {0x10, 0x20, 0xF0, 0xFF}},
        {"RGB bytes",                                         PF_BYTE_RGB,  {0x10, 0x20, 0xF0},       SBT_REPLACE,           white,                ColourValue::White,         green,                          {0x10, 0x20, 0xF0, 0xFF}},
        {"luminance is opaque grey",                          PF_L8,        {0x60},                   SBT_REPLACE,           white,                ColourValue::White,         green,                          {0x60, 0x60, 0x60, 0xFF}},
        {"alpha is the vertex colour at that alpha",          PF_A8,        {0x80},                   SBT_TRANSPARENT_ALPHA, {255, 0, 0, 255},     ColourValue::White,         green,                          {128, 127, 0, 255}},
        {"vertex colour x diffuse x texel",                   PF_BYTE_RGBA, {255, 255, 128, 255},     SBT_REPLACE,           {255, 128, 255, 255}, ColourValue(0.5f, 1, 1, 1), green,                          {128, 128, 128, 255}},
        {"untextured draws the vertex colour",                PF_UNKNOWN,   {},                       SBT_REPLACE,           {40, 80, 120, 255},   ColourValue::White,         green,                          {40, 80, 120, 255}},
        {"replace writes alpha as it is",                     PF_UNKNOWN,   {},                       SBT_REPLACE,           {200, 100, 50, 64},   ColourValue::White,         green,                          {200, 100, 50, 64}},
        {"add",                                               PF_UNKNOWN,   {},                       SBT_ADD,               {64, 64, 0, 255},     ColourValue::White,         ColourValue(0.25f, 0.5f, 0, 1), {128, 192, 0, 255}},
        {"modulate",                                          PF_UNKNOWN,   {},                       SBT_MODULATE,          {255, 128, 0, 255},   ColourValue::White,         ColourValue(0.5f, 1, 0.5f, 1),  {128, 128, 0, 255}},
    };
    // clang-format on
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String textureName;
        // An untextured case keeps the empty name, which makePass takes as no texture unit. The
        // others need a new name each, since they share one Root.
        if (c.format != PF_UNKNOWN) {
            textureName = "Texel" + std::to_string(index++);
            makeTexture(textureName, 1, 1, c.format, c.texel);
        }
        Pass* pass = makePass(textureName, c.blend);
        pass->setDiffuse(c.diffuse);
        Geometry geometry = fullQuad(c.vertexColour);
        frame([&] { draw(pass, geometry); }, c.background);
        // Pixel (3, 3) lies on the diagonal the strip's two triangles share, where drawing twice
        // or not at all would show; (12, 14) lies inside the lower-left triangle.
        EXPECT_TRUE(near(at(3, 3), c.expected));
        EXPECT_TRUE(near(at(12, 14), c.expected));
    }
}

// Coverage texels take their colours from the vertices: the fill's and the rim's coverage, the
// fill in the vertex colour over the rim in the second colour, straight alpha out.
TEST_F(GLPixelTest, CoverageTexelsAreColouredByTheVertices) {
    // The two texel bytes are the fill's coverage, then the rim's. For half a fill over the whole
    // rim, the fill takes 128 / 255 and leaves 127 / 255 to the rim: red 128, blue 127.
    struct Case {
        const char* name;
        PixelFormat format;
        std::vector<uint8> texel;
        Rgba fill, rim;
        // Alpha multiplies coverage: a whole fill whose colour has alpha 128 gives red 128 over
        // black, just as half coverage at full alpha does.
        Rgba expected; ///< blended over opaque black
    };
    const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    // clang-format off
    const Case cases[] = {
        {"whole fill hides the rim",               PF_RG8, {255, 255}, red,                  blue,                 {255, 0, 0, 255}},
        {"rim alone",                              PF_RG8, {0, 255},   red,                  blue,                 {0, 0, 255, 255}},
        {"half a fill over the whole rim",         PF_RG8, {128, 255}, red,                  blue,                 {128, 0, 127, 255}},
        {"half a rim alone",                       PF_RG8, {0, 128},   red,                  blue,                 {0, 0, 128, 255}},
        {"no coverage shows what lies below",      PF_RG8, {0, 0},     red,                  blue,                 {0, 0, 0, 255}},
        {"the colours' alphas scale their layers", PF_RG8, {255, 0},   {255, 0, 0, 128},     blue,                 {128, 0, 0, 255}},
        {"a rim at half alpha under no fill",      PF_RG8, {0, 255},   red,                  {0, 0, 255, 128},     {0, 0, 128, 255}},
    };
    // clang-format on
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String name = "Coverage" + std::to_string(index++);
        makeTexture(name, 1, 1, c.format, c.texel);
        Pass* pass = makePass(name, SBT_TRANSPARENT_ALPHA);
        // The fill goes in as the ordinary vertex colour; the rim's is the same at all four
        // corners, so it does not vary over the quad.
        std::vector<Vertex> corners = quadVertices(-1, -1, 1, 1, 0, c.fill);
        for (Vertex& v : corners)
            v.rimColour = c.rim;
        // The last argument binds the second colours as source 3; without it the rim colour would
        // not reach the render system.
        Geometry geometry(RenderOperation::OT_TRIANGLE_STRIP, corners, false, true);
        frame([&] { draw(pass, geometry); });
        EXPECT_TRUE(near(at(8, 8), c.expected));
    }
}

// Quads of different layers of one array texture go out in one GL draw call, each showing its
// layer; a texture without a CPU copy keeps what it was given once its copy is dropped, and a
// box written later in another layer leaves the rest as it was.
TEST_F(GLPixelTest, ArrayLayersDrawThroughOneBindingInOneCall) {
    const Rgba colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // The usages become ints so that one can go into the texture's name, which keeps the two
    // rounds apart within one Root.
    for (int usage : {int(TU_STATIC_WRITE_ONLY), int(TU_NO_CPU_COPY)}) {
        SCOPED_TRACE(usage == TU_NO_CPU_COPY ? "without a CPU copy" : "with a CPU copy");
        const String name = "Layers" + std::to_string(usage);
        // Three layers of 2 x 2 texels. The loop fills the first two; the third waits until the
        // others have been uploaded and drawn.
        TexturePtr texture = TextureManager::getSingleton().createManual(
            name, group(), TEX_TYPE_2D_ARRAY, 2, 2, 3, 0, PF_BYTE_BGRA, usage);
        HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
        for (std::size_t layer = 0; layer < 2; ++layer) {
            // The third and sixth box coordinates pick the layer, the end being exclusive: layer 1
            // is from 1 to 2.
            const PixelBox& box =
                buffer->lock(Box(0, 0, layer, 2, 2, layer + 1), HardwareBuffer::HBL_NO_OVERWRITE);
            // The box spans the full width of 2, so its four texels are addressed as one run
            // without a row pitch.
            for (int texel = 0; texel < 4; ++texel)
                writeBgra(static_cast<uint8*>(box.data) + texel * 4, colours[layer]);
            buffer->unlock();
        }
        Pass* pass = makePass(name);
        // The layer travels in the vertices rather than in the pass, so quads of different layers
        // share all their state and can go out together.
        auto layerQuad = [](float left, float right, float layer) {
            std::vector<Vertex> corners = quadVertices(left, -1, right, 1, 0, {255, 255, 255, 255});
            for (Vertex& v : corners)
                v.layer = layer;
            return Geometry(RenderOperation::OT_TRIANGLE_STRIP, corners, true);
        };
        // The left quad covers columns 0 to 7, the right one columns 8 to 15.
        Geometry left = layerQuad(-1, 0, 0), right = layerQuad(0, 1, 1);
        frame([&] {
            draw(pass, left);
            draw(pass, right);
        });
        // Two draws, one call: the layer alone must not break a run.
        EXPECT_EQ(system->getFrameStats().apiDrawCalls, 1u);
        EXPECT_TRUE(near(at(3, 8), colours[0]));
        EXPECT_TRUE(near(at(12, 8), colours[1]));
        EXPECT_FALSE(texture->_isDirty());
        // Byte 2 is the red of the first texel in BGRA order, and layer 0 is red. It still reads
        // 255 where a CPU copy is kept, and 0 once the copy has been dropped after the upload.
        EXPECT_EQ(texture->_getPixels()[2], usage == TU_NO_CPU_COPY ? 0 : 255);

        // Layer 2 is written after the first upload. With no CPU copy left, sending more than this
        // box would overwrite the earlier layers with zeros, and the left quad drawn next would
        // lose its red.
        const PixelBox& box = buffer->lock(Box(0, 0, 2, 2, 2, 3), HardwareBuffer::HBL_NO_OVERWRITE);
        for (int texel = 0; texel < 4; ++texel)
            writeBgra(static_cast<uint8*>(box.data) + texel * 4, colours[2]);
        buffer->unlock();
        Geometry third = layerQuad(0, 1, 2);
        frame([&] {
            draw(pass, left);
            draw(pass, third);
        });
        EXPECT_TRUE(near(at(3, 8), colours[0])) << "the layer written before is kept";
        EXPECT_TRUE(near(at(12, 8), colours[2]));
    }
}

// A block written straight into a layer of an array without a CPU copy reaches its texels at
// once, rows as far apart as the block says; a box locked before it is sent first, and the CPU
// copy is neither written nor marked dirty. Bad writes throw and change nothing.
TEST_F(GLPixelTest, WrittenBlockReachesItsLayerStraightAfterWhatWasLocked) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // Two layers of 4 x 2 texels, 16 texels in all, created without a CPU copy that outlasts the
    // upload.
    TexturePtr texture = TextureManager::getSingleton().createManual(
        "Written", group(), TEX_TYPE_2D_ARRAY, 4, 2, 2, 0, PF_BYTE_BGRA, TU_NO_CPU_COPY);
    HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
    // Both layers red, waiting for upload; the block written next lies over part of it.
    const PixelBox& locked = buffer->lock(Box(0, 0, 0, 4, 2, 2), HardwareBuffer::HBL_NORMAL);
    // Nothing has been drawn yet, so these texels are still waiting when _writeTexture is called
    // below.
    for (int texel = 0; texel < 16; ++texel)
        writeBgra(static_cast<uint8*>(locked.data) + texel * 4, red);
    buffer->unlock();
    // The right half of layer 1, from a block of 2 x 2 texels in rows 3 texels apart.
    uint8 block[3 * 2 * 4] = {};
    // Row 1 starts at texel 3, byte 12, and the third texel of each row stays zero. Reading the
    // rows as 2 texels apart would put that padding at the start of row 1, in place of a blue
    // texel.
    for (int row = 0; row < 2; ++row)
        for (int texel = 0; texel < 2; ++texel)
            writeBgra(block + (row * 3 + texel) * 4, blue);
    // The last argument is the distance between rows in texels, here one more than the box is
    // wide.
    const PixelBox source(Box(0, 0, 2, 2), PF_BYTE_BGRA, block, 3);
    // Columns 2 and 3, rows 0 and 1, layer 1. The locked box has to go out first: sent later, its
    // red would cover the blue.
    EXPECT_TRUE(system->_writeTexture(*texture, Box(2, 0, 1, 4, 2, 2), source));
    // The pending box has been sent, and the direct write has not marked anything for a later
    // upload.
    EXPECT_FALSE(texture->_isDirty());
    const uint8* copy = texture->_getPixels();
    EXPECT_TRUE(std::all_of(copy, copy + 4 * 2 * 2 * 4, [](uint8 b) { return b == 0; }))
        << "the CPU copy was dropped when the locked box went out, and not written since";

    // Each case spoils the good call above in one way. "A box beyond the right edge" runs from
    // column 3 to 5 in a texture 4 wide; "another size" is 3 columns wide for a source of 2, which
    // is refused rather than scaled.
    const struct {
        const char* name;
        TexturePtr texture;
        Box box;
        PixelBox source;
    } bad[] = {
        {"a texture with a CPU copy",
         TextureManager::getSingleton().createManual("WithCopy", group(), TEX_TYPE_2D, 4, 2, 0,
                                                     PF_BYTE_BGRA),
         Box(0, 0, 2, 2), source},
        {"a box beyond the last layer", texture, Box(2, 0, 2, 4, 2, 3), source},
        {"a box beyond the right edge", texture, Box(3, 0, 1, 5, 2, 2), source},
        {"two layers", texture, Box(2, 0, 0, 4, 2, 2), source},
        {"another format", texture, Box(2, 0, 1, 4, 2, 2),
         PixelBox(Box(0, 0, 2, 2), PF_BYTE_RGBA, block, 3)},
        {"another size", texture, Box(1, 0, 1, 4, 2, 2), source},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // That nothing was changed shows in the two frames below, which are drawn after all of
        // these calls.
        EXPECT_THROW(system->_writeTexture(*c.texture, c.box, c.source), Exception);
    }

    // One pass serves both layers, as the layer is chosen in the vertices.
    Pass* pass = makePass("Written");
    auto layerQuad = [](float layer) {
        std::vector<Vertex> corners = quadVertices(-1, -1, 1, 1, 0, {255, 255, 255, 255});
        for (Vertex& v : corners)
            v.layer = layer;
        return Geometry(RenderOperation::OT_TRIANGLE_STRIP, corners, true);
    };
    Geometry layer0 = layerQuad(0), layer1 = layerQuad(1);
    frame([&] { draw(pass, layer1); });
    EXPECT_TRUE(near(at(3, 8), red));
    // Column 12 falls in texel 3 (12.5 / 16 * 4 = 3.1) and row 8 in texel row 1, so this pixel
    // also checks the row distance of the block.
    EXPECT_TRUE(near(at(12, 8), blue)) << "the block lies over what was locked before it";
    frame([&] { draw(pass, layer0); });
    EXPECT_TRUE(near(at(3, 8), red));
    // Layer 0 is red on its right side too, so the refused write to two layers left no blue here.
    EXPECT_TRUE(near(at(12, 8), red));
}

// Both quads cover the whole target and the near one is drawn first, so one pixel tells whether
// the second draw passed the depth test.
TEST_F(GLPixelTest, DepthFollowsThePass) {
    // A red quad near the camera, then a blue one behind it.
    struct Case {
        const char* name;
        bool nearCheck, nearWrite, farCheck;
        Rgba expected;
    };
    const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    // In the last case the near quad writes depth although its check is off. GL itself writes no
    // depth while the depth test is disabled, so a renderer has to keep the test enabled and let
    // everything pass to get this result.
    const Case cases[] = {
        {"nearer geometry hides what lies behind", true, true, true, red},
        {"depth check off draws over nearer geometry", true, true, false, blue},
        {"geometry without depth write hides nothing", true, false, true, blue},
        {"depth check off still writes depth", false, true, true, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pass* nearPass = makePass("");
        nearPass->setDepthCheckEnabled(c.nearCheck);
        nearPass->setDepthWriteEnabled(c.nearWrite);
        Pass* farPass = makePass("");
        // The depth write of the far pass keeps its default, as nothing is drawn after it.
        farPass->setDepthCheckEnabled(c.farCheck);
        Geometry nearQuad = quad(-1, -1, 1, 1, -0.5f, red);
        Geometry farQuad = quad(-1, -1, 1, 1, 0.5f, blue);
        frame([&] {
            draw(nearPass, nearQuad);
            draw(farPass, farQuad);
        });
        EXPECT_TRUE(near(at(8, 8), c.expected));
    }
}

// Tells apart what was changed in the CPU copy from what was uploaded: a texel altered without a
// lock shows on the target once a later lock covers it.
TEST_F(GLPixelTest, PixelBufferBoxReachesItsTexelsAndOnlyTheDirtyBoxIsUploaded) {
    const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    // One texel per target pixel, so every pixel samples one texel at its centre.
    TexturePtr texture =
        makeTexture("Boxed", kSize, kSize, PF_BYTE_BGRA, filledBgra(kSize * kSize, red));
    Pass* pass = makePass("Boxed");
    Geometry geometry = fullQuad();
    frame([&] { draw(pass, geometry); });
    EXPECT_TRUE(near(at(5, 3), red));
    // A width of zero means an empty dirty box: the draw has uploaded the texture and cleared it.
    EXPECT_EQ(texture->_getDirtyBox().getWidth(), 0u);

    HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
    // Columns 3 to 6 and rows 2 to 4, as the right and bottom edges are exclusive: 4 x 3 texels.
    const PixelBox& box = buffer->lock(Box(3, 2, 7, 5), HardwareBuffer::HBL_NORMAL);
    // The box is a window into a wider image, so rows are stepped by its row pitch and not by its
    // own width.
    for (std::size_t y = 0; y < box.getHeight(); ++y)
        for (std::size_t x = 0; x < box.getWidth(); ++x)
            writeBgra(static_cast<uint8*>(box.data) + y * box.getRowPitchBytes() + x * 4, green);
    buffer->unlock();
    // Changed behind the engine's back: outside the dirty box, so not uploaded yet.
    writeBgra(texture->_getPixels() + (12 * kSize + 12) * 4, blue);

    frame([&] { draw(pass, geometry); });
    // The four corners of the box and one texel inside it.
    for (auto [x, y] : {std::pair{3, 2}, {6, 2}, {3, 4}, {6, 4}, {5, 3}})
        EXPECT_TRUE(near(at(x, y), green)) << "texel " << x << ", " << y;
    // Neighbours just outside the box, which an edge off by one would turn green, and the texel
    // changed without a lock, which still shows its old colour.
    for (auto [x, y] : {std::pair{2, 2}, {7, 2}, {3, 1}, {3, 5}, {7, 5}, {12, 12}})
        EXPECT_TRUE(near(at(x, y), red)) << "texel " << x << ", " << y;
    EXPECT_EQ(texture->_getDirtyBox().getWidth(), 0u);

    // Locks the whole buffer, so if reading counted as a change, the blue texel would go out with
    // the next draw.
    buffer->lock(HardwareBuffer::HBL_READ_ONLY);
    buffer->unlock();
    frame([&] { draw(pass, geometry); });
    EXPECT_TRUE(near(at(12, 12), red)) << "a read-only lock uploads nothing";

    // The same lock for writing marks the whole texture dirty even though nothing is written
    // through it, and the blue texel at last reaches the target.
    buffer->lock(HardwareBuffer::HBL_NORMAL);
    buffer->unlock();
    frame([&] { draw(pass, geometry); });
    EXPECT_TRUE(near(at(12, 12), blue));
}

// Draws may be held back to be merged, so a texture changed in between has to push the waiting
// ones out first; otherwise both halves would show blue.
TEST_F(GLPixelTest, TextureChangedBetweenDrawsShowsEachDrawItsOwnPixels) {
    const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    TexturePtr texture = makeTexture("Changing", 1, 1, PF_BYTE_BGRA, filledBgra(1, red));
    Pass* pass = makePass("Changing", SBT_TRANSPARENT_ALPHA);
    Geometry left = quad(-1, -1, 0, 1), right = quad(0, -1, 1, 1);
    frame([&] {
        // Queued with the red texel; the lock that follows must not change what this draw shows.
        draw(pass, left);
        writeBgra(static_cast<uint8*>(texture->getBuffer()->lock(HardwareBuffer::HBL_DISCARD)),
                  blue);
        texture->getBuffer()->unlock();
        draw(pass, right);
    });
    EXPECT_TRUE(near(at(4, 8), red));
    EXPECT_TRUE(near(at(12, 8), blue));
    EXPECT_EQ(system->getFrameStats().drawsSubmitted, 2u);
    // Both draws use the same pass and could share a call if the texture had stayed as it was.
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 2u);
}

// Draws the same six quads merged and then one by one, and compares the two pictures byte by byte.
TEST_F(GLPixelTest, MergedDrawsMatchSeparateDrawsWithFewerCalls) {
    makeTexture("Amber", 1, 1, PF_BYTE_BGRA, filledBgra(1, {255, 160, 0, 200}));
    makeTexture("Teal", 1, 1, PF_BYTE_BGRA, filledBgra(1, {0, 160, 160, 120}));
    Pass* amber = makePass("Amber", SBT_TRANSPARENT_ALPHA);
    Pass* teal = makePass("Teal", SBT_TRANSPARENT_ALPHA);
    for (Pass* pass : {amber, teal}) {
        // With depth out of play, the order of the draws alone decides how the translucent colours
        // stack.
        pass->setDepthCheckEnabled(false);
        pass->setDepthWriteEnabled(false);
    }
    // Overlapping translucent quads of different colours: any change of order shows.
    std::deque<Geometry> quads;
    // Three runs: amber three times, teal once, amber twice. The last two may not join the first
    // three, since the teal quad blends in between.
    const Pass* passes[] = {amber, amber, amber, teal, amber, amber};
    for (int i = 0; i < 6; ++i) {
        // The lower-left corners go from -0.9 to 0.1 in steps of 0.2 and each quad is 1 unit wide,
        // so neighbours overlap. The last one reaches 1.1 and is clipped.
        const float at = -0.9f + 0.2f * float(i);
        // Built in place in a deque, which does not move its elements as it grows; the render
        // operation in each Geometry points into the object itself.
        quads.emplace_back(
            RenderOperation::OT_TRIANGLE_STRIP,
            quadVertices(at, at, at + 1, at + 1, 0, {255 - 40 * i, 60 * (i % 3), 40 * i, 255}));
    }
    const ColourValue background(0.2f, 0.2f, 0.4f, 1);

    frame(
        [&] {
            for (std::size_t i = 0; i < quads.size(); ++i)
                draw(passes[i], quads[i]);
        },
        background);
    // A copy, because the second picture is read into the same vector.
    const std::vector<uint8> merged = pixels;
    EXPECT_EQ(system->getFrameStats().drawsSubmitted, 6u);
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 3u);

    // The same draws, each in a viewport of its own: nothing can merge.
    system->_beginFrame();
    viewport->setBackgroundColour(background);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        // The first viewport clears the target. If the others did too, each would wipe out the
        // quads drawn before it.
        viewport->setClearEveryFrame(i == 0);
        system->_beginViewport(viewport);
        system->_setViewProjection(Matrix4::IDENTITY, Matrix4::IDENTITY);
        draw(passes[i], quads[i]);
        system->_endViewport();
    }
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 6u);
    target->readPixels(pixels);

    int largest = 0, changed = 0;
    // The largest difference of any channel in any pixel; one step is allowed for rounding.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        largest = std::max(largest, std::abs(int(pixels[i]) - int(merged[i])));
    // The background's red is 0.2 * 255 = 51, so a pixel whose red byte differs has been drawn on.
    // This keeps two equally empty pictures from passing as a match.
    for (int i = 0; i < int(kSize * kSize); ++i)
        changed += merged[std::size_t(i) * 4] != 51;
    EXPECT_LE(largest, 1);
    EXPECT_GT(changed, 100) << "the quads cover most of the target";
}

TEST_F(GLPixelTest, LongRunGoesOutInPartsTestedAgainstTheDepthBeforeTheRun) {
    // 22,000 quads of one state, 132,000 vertices: more than one GL call takes. Red quads over
    // the target write depth in front of their origin; the last, green, is tested at its
    // origin against the depth as it was before the run (cleared), as in one call, and shows.
    Pass* checked = makePass("");
    // The ordinary depth check is off, so the test at the origin alone decides whether a quad
    // shows.
    checked->setDepthCheckEnabled(false);
    checked->setDepthCheckAtOrigin(true);
    const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    // Depth -0.5 lies in front of the origin, which stays at depth 0 under the identity matrix.
    // Tested against depth written by an earlier part of the run, the green quad would be hidden.
    Geometry front = quad(-1, -1, 1, 1, -0.5f, red);
    Geometry last = quad(-1, -1, 1, 1, -0.5f, green);
    constexpr int kQuads = 22000;
    frame([&] {
        // Starts at 1, so 21,999 red quads and the green one make 22,000. Each strip of four
        // corners counts as two triangles, or 6 vertices, once merged.
        for (int i = 1; i < kQuads; ++i)
            draw(checked, front);
        draw(checked, last);
    });
    EXPECT_EQ(system->getFrameStats().drawsSubmitted, std::size_t(kQuads));
    // The run is split once because of its length, not because of any change of state.
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 2u);
    EXPECT_TRUE(near(at(8, 8), green));
    EXPECT_TRUE(near(at(0, 15), green));
}

// Draws the same left half through each triangle type, plus lines and a point, and checks pixels
// that must be lit and neighbours that must stay dark.
TEST_F(GLPixelTest, PrimitiveTypesDrawTheirShapes) {
    using OT = RenderOperation;
    const Rgba red = {255, 0, 0, 255}, black = {0, 0, 0, 255};
    // Left half of the target, as each triangle type lays it out.
    const float l = -1, r = 0, b = -1, t = 1;
    // The edge at x = 0 falls between columns 7 and 8, so no pixel centre lies on it and the half
    // is exactly columns 0 to 7.
    const Vertex bl{l, b, 0, red, 0, 0}, br{r, b, 0, red, 0, 0}, tl{l, t, 0, red, 0, 0},
        tr{r, t, 0, red, 0, 0};
    // Along the centres of pixel row 4 or column 11.
    const Vertex rowStart{-1, clipY(4), 0, red, 0, 0}, rowMid{0, clipY(4), 0, red, 0, 0},
        rowEnd{1, clipY(4), 0, red, 0, 0};
    // Running the line through the pixel centres leaves no doubt which column it lights; along a
    // pixel boundary, rounding would decide.
    const Vertex colStart{clipX(11), -1, 0, red, 0, 0}, colEnd{clipX(11), 1, 0, red, 0, 0};
    struct Case {
        const char* name;
        OT::OperationType type;
        std::vector<Vertex> vertices;
        // The lit pixels of the lines keep away from the target's edges, and the dark ones lie
        // right beside the shape, so a shift by one pixel is caught.
        std::vector<std::pair<int, int>> lit, dark;
    };
    // clang-format off
    const Case cases[] = {
        {"triangle list",  OT::OT_TRIANGLE_LIST,  {bl, br, tl, tl, br, tr},             {{0, 0}, {7, 15}, {0, 8}},            {{8, 0}, {15, 15}}},
        {"triangle strip", OT::OT_TRIANGLE_STRIP, {bl, br, tl, tr},                     {{0, 0}, {7, 15}, {0, 8}},            {{8, 0}, {15, 15}}},
        {"triangle fan",   OT::OT_TRIANGLE_FAN,   {bl, br, tr, tl},                     {{0, 0}, {7, 15}, {0, 8}},            {{8, 0}, {15, 15}}},
        {"line list",      OT::OT_LINE_LIST,      {rowStart, rowEnd, colStart, colEnd}, {{2, 4}, {14, 4}, {11, 1}, {11, 12}}, {{2, 3}, {2, 5}, {10, 12}, {12, 12}}},
        {"line strip",     OT::OT_LINE_STRIP,     {rowStart, rowMid, rowEnd},           {{2, 4}, {13, 4}},                    {{2, 5}, {13, 3}}},
        {"point list",     OT::OT_POINT_LIST,     {{clipX(5), clipY(9), 0, red, 0, 0}}, {{5, 9}},                             {{4, 9}, {6, 9}, {5, 8}, {5, 10}}},
    };
    // clang-format on
    Pass* pass = makePass("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geometry geometry(c.type, c.vertices);
        frame([&] { draw(pass, geometry); });
        for (auto [x, y] : c.lit)
            EXPECT_TRUE(near(at(x, y), red)) << "pixel " << x << ", " << y;
        for (auto [x, y] : c.dark)
            EXPECT_TRUE(near(at(x, y), black)) << "pixel " << x << ", " << y;
    }

    // The two strips join in one call although strips cannot simply be put end to end; the line
    // needs a call of its own.
    Geometry triangles(OT::OT_TRIANGLE_STRIP, {bl, br, tl, tr});
    Geometry line(OT::OT_LINE_LIST, {rowStart, rowEnd});
    frame([&] {
        draw(pass, triangles);
        draw(pass, triangles);
        draw(pass, line);
    });
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 2u) << "lines go out apart from triangles";
}

// Reading another target means working on another framebuffer. The waiting draw has to go out
// first, and the viewport's own framebuffer has to be back in place for the draw after it.
TEST_F(GLPixelTest, ReadBackInTheMiddleOfAViewportLeavesItsDrawingInPlace) {
    const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    OffscreenTarget* other = root->createOffscreenTarget("Other", 4, 2);
    Pass* pass = makePass("");
    Geometry left = quad(-1, -1, 0, 1, 0, red), right = quad(0, -1, 1, 1, 0, blue);
    std::vector<uint8> otherPixels;
    frame([&] {
        draw(pass, left);
        // At this point the left quad is still queued and the viewport is open.
        other->readPixels(otherPixels);
        draw(pass, right);
    });
    EXPECT_TRUE(near(at(4, 8), red));
    EXPECT_TRUE(near(at(12, 8), blue));
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 2u) << "the read sent the first draw";
    // ASSERT, because the loop below indexes by fours and needs the size to be right.
    ASSERT_EQ(otherPixels.size(), 4u * 2 * 4);
    // Compared with tolerance 0: an untouched target must be exactly black and opaque.
    for (std::size_t i = 0; i < otherPixels.size(); i += 4)
        EXPECT_TRUE(
            near({otherPixels[i], otherPixels[i + 1], otherPixels[i + 2], otherPixels[i + 3]},
                 {0, 0, 0, 255}, 0))
            << "a target never drawn is opaque black, pixel " << i / 4;
}

TEST_F(GLPixelTest, DrawsPreparedInTheMiddleOfAViewportLeaveItsPictureAsItWouldBe) {
    // In a viewport off the target's corner: a near red quad writes depth over the left part,
    // then a blue quad tested at its origin, which lies behind the red near the viewport's
    // bottom-left corner, and a green one without that test. Readying a textured pass tested at
    // its origin between the draws must leave the framebuffer, viewport, matrices and the scene
    // depth texture as the draws after it expect them.
    target->removeAllViewports();
    // Left, top, width and height as fractions: columns 4 to 15 and rows 4 to 11. The fixture's
    // pointer is replaced because the old viewport has just been removed.
    viewport = target->addViewport(nullptr, 0, 0.25f, 0.25f, 0.75f, 0.5f);
    // Its size of 3 x 5 matches neither the target nor the viewport, so state left over from the
    // upload would be likely to show.
    makeTexture("Prepared", 3, 5, PF_BYTE_RGBA, std::vector<uint8>(3 * 5 * 4, 200));
    Pass* prepared = makePass("Prepared", SBT_TRANSPARENT_ALPHA);
    prepared->setDepthCheckAtOrigin(true);
    prepared->setDepthWriteEnabled(false);
    Pass* nearPass = makePass("");
    Pass* checked = makePass("");
    checked->setDepthCheckAtOrigin(true);
    Pass* plain = makePass("", SBT_TRANSPARENT_ALPHA);
    const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, green = {0, 255, 0, 255};
    Geometry nearQuad = quad(-1, -1, 0.2f, 1, -0.5f, red);
    // At depth -0.8 this quad is nearer than the red one at -0.5, so an ordinary depth test would
    // show it. Only the test at its origin can hide it.
    Geometry hidden = quad(0.3f, 0.3f, 0.9f, 0.9f, -0.8f, blue);
    Matrix4 toOrigin = Matrix4::IDENTITY;
    // Moves the origin to (-0.8, -0.8, 0), inside the red quad and behind it, and the blue quad to
    // -0.5 to 0.1 on both axes. That covers pixel (8, 9), which would turn blue if the test went
    // wrong.
    toOrigin.setTrans(Vector3(-0.8f, -0.8f, 0));
    // Starts at x = 0.5, clear of the red quad, and covers columns 13 to 15.
    Geometry open = quad(0.5f, -1, 1, 1, 0.9f, green);
    // Draws the same frame with or without the preparing calls and returns a copy of the picture,
    // so the two runs can be compared.
    auto draws = [&](bool prepare) {
        frame([&] {
            draw(nearPass, nearQuad);
            if (prepare)
                system->_prepareDraws(*prepared);
            // Rendered directly rather than through draw(), which would pass the identity as the
            // world matrix.
            system->_render(*checked, hidden.op, toOrigin);
            if (prepare)
                system->_prepareDraws(*plain);
            draw(plain, open);
        });
        return pixels;
    };
    const std::vector<uint8> plainFrame = draws(false);
    EXPECT_TRUE(near(at(8, 9), red)) << "the blue quad's origin lies behind the red one";
    EXPECT_TRUE(near(at(14, 8), green));
    // The viewport starts at column 4, so column 2 must stay untouched.
    EXPECT_TRUE(near(at(2, 8), {0, 0, 0, 255})) << "outside the viewport";
    // Exact equality without tolerance: preparing may not alter a single byte.
    EXPECT_TRUE(draws(true) == plainFrame) << "readying draws changed the picture";
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 3u) << "readying draws counts no draw call";
}

TEST_F(GLPixelTest, BadVerticesThrowAndDrawNothing) {
    Pass* pass = makePass("");
    Geometry geometry = fullQuad({255, 0, 0, 255});
    // Four vertices starting at 1 would need a fifth, and the buffer holds four.
    geometry.data.vertexStart = 1;
    // The exception is caught inside the callback, so the frame still ends properly and its pixels
    // can be read.
    frame([&] { EXPECT_THROW(draw(pass, geometry), Exception) << "vertices past the buffer"; });
    EXPECT_TRUE(near(at(8, 8), {0, 0, 0, 255}));

    // Put back, so that the missing buffer is the one thing wrong with the next draw. The
    // declaration still names source 1.
    geometry.data.vertexStart = 0;
    geometry.data.vertexBufferBinding->unsetBinding(1);
    frame([&] { EXPECT_THROW(draw(pass, geometry), Exception) << "colour without a buffer"; });
}

// Goes through scene managers, cameras and renderOneFrame instead of the fixture's frame(), so it
// also covers the projection and the placing of viewports.
TEST_F(GLPixelTest, ViewportsAndSceneQuadLandWhereTheyShould) {
    // 2 x 2 texels: red, green over blue, white.
    makeTexture("Corners", 2, 2, PF_BYTE_RGBA,
                {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // The material bears the name of its texture; they live in different managers. The manual
    // object below finds the material by this name.
    MaterialPtr material = MaterialManager::getSingleton().create("Corners", group());
    material->getTechnique(0)->getPass(0)->createTextureUnitState("Corners");
    material->load();
    SceneManager* scene = root->createSceneManager("Scene");
    Camera* camera = scene->createCamera("Camera");
    // A 90 degree view from 2 units away: the quad covers pixels 4 to 11 of each axis.
    camera->setFOVy(Math::HALF_PI);
    // At this distance half the view is 2 * tan(45 degrees) = 2 units high. The quad reaches 1
    // unit from the centre, so it fills the middle half of each axis.
    camera->setPosition(0, 0, 2);
    camera->lookAt(Vector3::ZERO);
    ManualObject* object = scene->createManualObject("Quad");
    object->begin("Corners", RenderOperation::OT_TRIANGLE_LIST);
    // x, y, u, v of two triangles. As in quadVertices, v = 0 goes with the upper corners.
    const float corners[6][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0},
                                 {-1, 1, 0, 0},  {1, -1, 1, 1}, {1, 1, 1, 0}};
    for (const auto& c : corners) {
        object->position(c[0], c[1], 0);
        object->textureCoord(c[2], c[3]);
    }
    object->end();
    scene->getRootSceneNode()->attachObject(object);
    // A scene with nothing in it, so the corner viewport shows its background colour and adds no
    // draw call.
    SceneManager* empty = root->createSceneManager("Empty");
    Camera* emptyCamera = empty->createCamera("Camera");

    // This also removes the fixture's own viewport, so frame() is not used in this test.
    target->removeAllViewports();
    Viewport* whole = target->addViewport(camera, 0);
    whole->setBackgroundColour(ColourValue(0.5f, 0.5f, 0.5f, 1));
    // The right half of the top quarter: columns 8 to 15, rows 0 to 3. Its order of 1 draws it
    // over the whole-target viewport, which has 0.
    Viewport* corner = target->addViewport(emptyCamera, 1, 0.5f, 0, 0.5f, 0.25f);
    corner->setBackgroundColour(ColourValue(1, 0, 1, 1));
    root->renderOneFrame();
    target->readPixels(pixels);

    // The grey is 0.5 * 255 = 127.5, within tolerance of 128 whichever way it rounds.
    const Rgba grey = {128, 128, 128, 255}, magenta = {255, 0, 255, 255};
    // These pixels sit on both sides of the corner viewport's edges, and (3, 8) just left of the
    // quad, so an error of one pixel shows.
    EXPECT_TRUE(near(at(8, 0), magenta)) << "the corner viewport's top-left pixel";
    EXPECT_TRUE(near(at(15, 3), magenta));
    EXPECT_TRUE(near(at(7, 0), grey));
    EXPECT_TRUE(near(at(15, 4), grey));
    EXPECT_TRUE(near(at(0, 15), grey));
    EXPECT_TRUE(near(at(3, 8), grey));
    // Texels keep their corners: the image's top row is at the top of the target.
    EXPECT_TRUE(near(at(4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(11, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(4, 11), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(11, 11), {255, 255, 255, 255}));
    // The quad alone; clearing two viewports does not count as drawing.
    EXPECT_EQ(system->getFrameStats().apiDrawCalls, 1u);
}

// SetUp has already made the headless context by reading from the target, so asking for a window
// now must fail with the invalid-state error.
TEST_F(GLPixelTest, WindowAfterTheHeadlessContextIsRefused) {
    try {
        root->createRenderWindow("Late", 64, 64, "late");
        ADD_FAILURE() << "a window after the headless context was made";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getNumber(), Exception::ERR_INVALID_STATE);
        EXPECT_NE(e.getDescription().find("headless"), String::npos) << e.getDescription();
    }
}

/// Sets environment variables for its lifetime (null unsets) and restores them after.
class ScopedEnvironment {
public:
    // Saves each old value before changing it. The names are kept as pointers, so they must
    // outlive the object, as string literals do.
    explicit ScopedEnvironment(std::vector<std::pair<const char*, const char*>> values) {
        for (auto [name, value] : values) {
            const char* old = std::getenv(name);
            // Copied into a String because the pointer from getenv may stop being valid once the
            // variable is changed. nullopt records that the variable was unset, which differs from
            // being set but empty.
            mSaved.emplace_back(name, old ? std::optional<String>(old) : std::nullopt);
            value ? setenv(name, value, 1) : unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // Puts back what was saved and unsets the variables that did not exist before.
        for (const auto& [name, value] : mSaved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    std::vector<std::pair<const char*, std::optional<String>>> mSaved;
};

// Not a test of the fixture, whose SetUp makes a headless context: a window would then be refused
// before a display was looked for.
TEST(GLWindow, WithoutDisplayThrowsNoDisplay) {
    // Declared before the Root, so the variables come back after the Root has been destroyed.
    ScopedEnvironment noDisplay({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    Root root("gl");
    try {
        root.createRenderWindow("Window", 64, 64, "no display");
        ADD_FAILURE() << "a window opened without a display";
    } catch (const Exception& e) {
        // rfind with position 0 can match only at the start, so this checks that the description
        // begins with the prefix.
        EXPECT_EQ(e.getDescription().rfind("no display: ", 0), 0u) << e.getDescription();
    }
}

TEST(GLWindow, MayFollowAHeadlessContextOnlyDrawsWerePreparedIn) {
    // Readying draws opens a headless context before any frame; a window asked for afterwards
    // takes its place (here it meets the missing display) instead of being refused.
    ScopedEnvironment noDisplay({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    Root root("gl");
    MaterialPtr material = MaterialManager::getSingleton().create("Prepared", group());
    // Prepares an untextured pass without beginning a frame or touching a target, unlike the
    // fixture, which reads from one.
    root.getRenderSystem()->_prepareDraws(*material->getTechnique(0)->getPass(0));
    try {
        root.createRenderWindow("Window", 64, 64, "after preparing");
        ADD_FAILURE() << "a window opened without a display";
    } catch (const Exception& e) {
        // The missing display is the expected error here; the refusal the fixture's test meets
        // would have a different description.
        EXPECT_EQ(e.getDescription().rfind("no display: ", 0), 0u) << e.getDescription();
    }
}

} // namespace
