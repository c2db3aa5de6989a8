// What the gl pixel tests of labels share: a headless gl Root with one scene, a camera at the
// origin looking along -z whose field of view makes one label pixel one screen pixel, the label
// manager, frames read back, and pictures of one colour.
#pragma once
#include "SolidPicture.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Orv {

class GLLabelFixture : public ::testing::Test {
protected:
    /// Makes the scene and the manager on a width x height target; the viewport, `viewWidth` x
    /// `viewHeight` pixels from (left, top), shows `background`. A fatal failure without a GL
    /// context: call it through ASSERT_NO_FATAL_FAILURE.
    void openScene(int width, int height, int left, int top, int viewWidth, int viewHeight,
                   const ColourValue& background) {
        try {
            root = std::make_unique<Root>("gl");
            scene = root->createSceneManager("scene");
            camera = scene->createCamera("camera");
            camera->setFOVy(2 * std::atan(0.0005f * float(viewHeight)));
            target = root->createOffscreenTarget("target", width, height);
            target
                ->addViewport(camera, 0, Real(left) / width, Real(top) / height,
                              Real(viewWidth) / width, Real(viewHeight) / height)
                ->setBackgroundColour(background);
            frame();
        } catch (const Exception& e) {
            FAIL() << "no GL context: " << e.getDescription();
        }
        manager = LabelManager::getSingletonPtr();
    }

    /// A frame rendered and read back, RGBA rows from the top.
    std::vector<uint8> frame() {
        root->renderOneFrame();
        std::vector<uint8> rgba;
        target->readPixels(rgba);
        return rgba;
    }
    /// Pixels of the frame unlike its bottom-right one, the background: what the labels drew.
    static int inked(const std::vector<uint8>& rgba) {
        const uint8* background = &rgba[rgba.size() - 4];
        int count = 0;
        for (std::size_t p = 0; p < rgba.size(); p += 4)
            count += !std::equal(background, background + 3, &rgba[p]);
        return count;
    }

    std::unique_ptr<Root> root;
    SceneManager* scene = nullptr;
    Camera* camera = nullptr;
    OffscreenTarget* target = nullptr;
    LabelManager* manager = nullptr; ///< owned
    LabelSet* set = nullptr;
};

} // namespace Orv
