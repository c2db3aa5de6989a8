// The demo's globe with its cities and markers on an offscreen target, and the label manager and
// renderer it draws with, for tests that look inside the renderer.
#pragma once
#include "CityTable.h"
#include "GlobeScene.h"
#include "LabelTestAccess.h"

#include "render/LabelRenderer.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

namespace Orv {

struct DemoGlobe {
    /// On the render system named, on a width x height target.
    DemoGlobe(const char* renderSystem, unsigned width, unsigned height)
        : root(renderSystem), target(root.createOffscreenTarget("demo", width, height)),
          scene(root, target, readCityTable(ORV_DEMO_DATA "/cities.tab"),
                ORV_DEMO_DATA "/markers.png"),
          labels(LabelManager::getSingleton()), renderer(*LabelTestAccess::renderer(&labels)) {}

    Root root;
    OffscreenTarget* target; ///< owned by root
    GlobeScene scene;
    LabelManager& labels;    ///< made by the scene, gone with root
    LabelRenderer& renderer; ///< the manager's
};

} // namespace Orv
