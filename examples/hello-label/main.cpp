// The smallest host: one label over an empty scene, one frame to PNG, one pick.
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <cstdio>

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "hello-label.png";
    Orv::Root root(argc > 2 ? argv[2] : "gl"); // "null" draws nothing
    Orv::SceneManager* scene = root.createSceneManager("scene");
    Orv::Camera* camera = scene->createCamera("camera");
    camera->setPosition(0, 0, 100);
    camera->lookAt(Orv::Vector3::ZERO);
    Orv::OffscreenTarget* target = root.createOffscreenTarget("frame", 320, 180);
    target->addViewport(camera)->setBackgroundColour(Orv::ColourValue(0.1f, 0.2f, 0.3f));

    Orv::LabelManager& labels = Orv::LabelManager::getSingleton();
    labels.setSizeMode(Orv::LSM_SCREEN_PIXELS); // a label pixel is a pixel of the frame
    labels.setCellMode(Orv::LCM_PACKED);        // every text drawn whole, whatever its length
    Orv::LabelSet* set = labels.createLabelSet("greetings");
    scene->getRootSceneNode()->attachObject(set);
    Orv::LabelObject* object = set->createLabelObject("hello");
    object->setPosition(0, 0, 0); // in the space of the node the set hangs on
    object->createLabelUnitByString("text", "Hello from OrvLabel!", "DejaVu Sans", 16,
                                    Orv::ColourValue(1.0f, 0.85f, 0.2f)); // amber

    root.renderOneFrame();
    target->writeContentsToFile(out);
    Orv::LabelUnit* hit = labels.intersects(160, 90); // pixels from the frame's top-left
    std::printf("wrote %s; the centre pixel shows %s\n", out,
                hit ? hit->getParentObject()->getName().c_str() : "no label");
    delete &labels; // labels go before the engine
    return hit ? 0 : 1;
}
