// Draws a textured quad, half of it translucent, over a coloured background in a headless
// 256 x 256 target and writes the picture to a PNG file.
#include "Orv/Orv.h"

#include <filesystem>
#include <iostream>

namespace {

const Orv::String& group() {
    return Orv::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
}

/// 8 x 8 texels BGRA: an orange and white checker, opaque in the top half, half transparent in
/// the bottom half.
Orv::TexturePtr makeCheckerTexture() {
    using namespace Orv;
    TexturePtr texture = TextureManager::getSingleton().createManual(
        "DemoChecker", group(), TEX_TYPE_2D, 8, 8, 0, PF_BYTE_BGRA, TU_STATIC_WRITE_ONLY);
    HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
    const PixelBox& box = buffer->lock(Box(0, 0, 8, 8), HardwareBuffer::HBL_DISCARD);
    for (std::size_t y = 0; y < 8; ++y) {
        uint8* row = static_cast<uint8*>(box.data) + y * box.getRowPitchBytes();
        for (std::size_t x = 0; x < 8; ++x) {
            const bool orange = (x + y) % 2 == 0;
            uint8* texel = row + x * 4;
            texel[0] = orange ? 0x20 : 0xFF; // blue
            texel[1] = orange ? 0x90 : 0xFF; // green
            texel[2] = 0xFF;                 // red
            texel[3] = y < 4 ? 0xFF : 0x80;  // alpha
        }
    }
    buffer->unlock();
    return texture;
}

} // namespace

int main(int argc, char** argv) {
    using namespace Orv;
    const std::filesystem::path output = argc > 1 ? argv[1] : "out/quad.png";
    try {
        Root root("gl");
        OffscreenTarget* target = root.createOffscreenTarget("DemoTarget", 256, 256);
        SceneManager* scene = root.createSceneManager("DemoScene");
        Camera* camera = scene->createCamera("DemoCamera");
        camera->setPosition(0, 0, 2.6f);
        camera->lookAt(Vector3::ZERO);
        Viewport* viewport = target->addViewport(camera);
        viewport->setBackgroundColour(ColourValue(0.1f, 0.3f, 0.6f));

        makeCheckerTexture();
        MaterialPtr material = MaterialManager::getSingleton().create("DemoQuad", group());
        Pass* pass = material->getTechnique(0)->getPass(0);
        pass->createTextureUnitState("DemoChecker");
        pass->setSceneBlending(SBT_TRANSPARENT_ALPHA);
        pass->setLightingEnabled(false);
        material->load();

        ManualObject* quad = scene->createManualObject("DemoQuad");
        quad->begin("DemoQuad", RenderOperation::OT_TRIANGLE_STRIP);
        quad->position(-1, -1, 0);
        quad->textureCoord(0, 1);
        quad->position(1, -1, 0);
        quad->textureCoord(1, 1);
        quad->position(-1, 1, 0);
        quad->textureCoord(0, 0);
        quad->position(1, 1, 0);
        quad->textureCoord(1, 0);
        quad->end();
        scene->getRootSceneNode()->attachObject(quad);

        root.renderOneFrame();
        if (output.has_parent_path())
            std::filesystem::create_directories(output.parent_path());
        target->writeContentsToFile(output.string());
        std::cout << "wrote " << std::filesystem::absolute(output).string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "orvlabel-demo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
