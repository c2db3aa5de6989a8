// orvlabel-demo: a globe with a label at every town of the world, rendered headless to PNG or
// shown in a window.
#include "CityTable.h"
#include "DemoData.h"
#include "DemoOptions.h"
#include "GlobeScene.h"
#include "NameLayouts.h"
#include "TownRank.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unordered_map>

namespace fs = std::filesystem;
using namespace Orv;

namespace {

// The last frame looks at Europe and Africa from 25 degrees north.
constexpr float END_LONGITUDE = 15.0f; ///< degrees
constexpr float LATITUDE = 25.0f;      ///< degrees
constexpr float STEP = 1.5f;           ///< degrees of orbit per frame

// Key codes as the window reports them.
constexpr int KEY_Q = 81;
constexpr int KEY_ESCAPE = 256;

std::string numbered(const std::string& path, int frame) {
    fs::path p(path);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%05d", frame);
    return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
}

std::string describe(LabelUnit* unit) {
    if (!unit)
        return "nothing";
    return "unit '" + unit->getName() + "' of object '" + unit->getParentObject()->getName() + "'";
}

void printPick(const char* what, int x, int y) {
    std::cout << what << " " << x << "," << y << ": "
              << describe(LabelManager::getSingleton().intersects(x, y)) << "\n";
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

/// The objects the last pass drew, nearest first.
std::vector<LabelObject*> drawnObjects(const LabelManager& labels) {
    std::vector<LabelObject*> drawn;
    for (unsigned int i = 0; LabelObject* object = labels.getDrawnObject(i); ++i)
        drawn.push_back(object);
    return drawn;
}

/// The words of an object's first text unit: the label's name.
std::string labelName(LabelObject* object) {
    for (auto it = object->getLabelUnitIterator(); it.hasMoreElements();) {
        const std::string& words = it.getNext()->getWords();
        if (!words.empty())
            return words;
    }
    return object->getName();
}

/// Renders the pose of the frame just drawn until the fades in flight have ended: frames step
/// fades by the time between them, at most 0.1 s a frame, so slow frames need more of them; a
/// label fading out holds its room until it is gone, and one waiting for that room fades in
/// after it, so fades chain: three fade times cover the chains of this demo's poses.
void settleFades(Root& root, const LabelManager& labels) {
    constexpr double kMaxFadeStep = 0.1;                 // seconds a frame steps fades by at most
    constexpr double kChain = 3;                         // fades one after another
    const double settle = kChain * labels.getFadeTime(); // seconds
    const int leastFrames = static_cast<int>(std::ceil(settle / kMaxFadeStep)) + 1;
    const auto start = std::chrono::steady_clock::now();
    for (int frames = 0; frames < leastFrames || millisecondsSince(start) <= 1000.0 * settle;
         ++frames)
        root.renderOneFrame();
}

/// Renders the pose of the frame just drawn once more, after settleFades, and prints how many
/// labels were drawn in one of the two only, and how many of those drawn in both hang at another
/// of their places.
void reportStill(Root& root, const LabelManager& labels) {
    settleFades(root, labels);
    std::unordered_map<LabelObject*, int> before;
    for (LabelObject* object : drawnObjects(labels))
        before.emplace(object, object->getAnchorUsed());
    root.renderOneFrame();
    const std::vector<LabelObject*> second = drawnObjects(labels);
    std::size_t changed = 0, moved = 0;
    for (LabelObject* object : second) {
        auto it = before.find(object);
        if (it == before.end()) {
            ++changed;
            continue;
        }
        moved += it->second != object->getAnchorUsed();
        before.erase(it);
    }
    changed += before.size();
    std::cout << "still: " << changed << " of " << second.size() << " labels changed visibility, "
              << moved << " changed anchor\n";
}

/// The label settings the options ask for, on the manager and scene the demo made.
LabelManager& configureLabels(const DemoOptions& o, GlobeScene& scene) {
    LabelManager& labels = LabelManager::getSingleton();
    labels.setMaxRenderNum(static_cast<unsigned short>(o.maxRender));
    labels.setDeclutter(!o.overlap);
    labels.setFadeTime(o.fade ? 0.25f : 0.0f); // seconds
    scene.useNamePlaces(!o.onePlace, !o.markerBoxes);
    labels.setHoldPlaces(!o.noHold);
    // A town entering takes a drawn one's room only where it is more than four times its size.
    labels.setKeptPriorityMargin(o.noSteady ? 0 : FOUR_TIMES_THE_SIZE);
    labels.setSteadyPlaces(!o.noSteady);
    // Held places are most of the band between entering and leaving: newcomers need 1 pixel
    // more than the padding.
    labels.setEntryMargin(o.noSteady || o.noHold ? 3.0f : 1.0f);
    labels.setTextThreads(static_cast<unsigned int>(o.textThreads));
    if (o.glyphs) {
        labels.setCellMode(LCM_GLYPHS);
    } else if (o.packed) {
        labels.setCellMode(LCM_PACKED);
        labels.setPageArray(o.pageArray);
        labels.setCoverageText(o.coverage);
        labels.setOneBinding(o.oneBinding);
    }
    return labels;
}

/// Capitals over their countries, and vertical names when asked for.
void layOutNames(const DemoOptions& o, const std::vector<City>& cities) {
    LabelSet& set = *LabelManager::getSingleton().getLabelSet("cities");
    showCapitalsWithCountry(set, cities, o.lang);
    if (o.vertical)
        writeNamesVertically(set);
}

int runHeadless(const DemoOptions& o, const std::string& markers) {
    fs::path outDir = fs::path(o.out).parent_path();
    if (!outDir.empty() && !fs::is_directory(outDir)) {
        std::cerr << "orvlabel-demo: the output folder '" << outDir.string()
                  << "' does not exist\n";
        return 1;
    }
    Root root("gl");
    OffscreenTarget* target = root.createOffscreenTarget("demo", o.width, o.height);
    const auto start = std::chrono::steady_clock::now();
    std::vector<City> cities = loadDemoCities(o.places, o.lang, o.towns);
    const double readMs = millisecondsSince(start);
    GlobeScene scene(root, target, cities, markers);
    LabelManager& labels = configureLabels(o, scene);
    layOutNames(o, cities);
    const double madeMs = millisecondsSince(start);

    std::vector<double> passTimes;
    for (int frame = 1; frame <= o.frames; ++frame) {
        scene.setOrbit(END_LONGITUDE - STEP * float(o.frames - frame), LATITUDE,
                       scene.fittingDistance());
        root.renderOneFrame();
        passTimes.push_back(scene.takePassSeconds());
        if (frame == 1)
            std::cout << "start: " << cities.size() << " places read in " << readMs
                      << " ms, labelled by " << madeMs << " ms, first frame done by "
                      << millisecondsSince(start) << " ms\n";
        bool last = frame == o.frames;
        // A still shows no cross-fade: labels fading out over those that took their room.
        if (last)
            settleFades(root, labels);
        if (last || (o.every > 0 && frame % o.every == 0)) {
            std::string path = last ? o.out : numbered(o.out, frame);
            target->writeContentsToFile(path);
            std::cout << "frame " << frame << ": wrote " << fs::absolute(path).string() << "\n";
        }
    }

    std::vector<double> sorted = passTimes;
    std::sort(sorted.begin(), sorted.end());
    const RenderStats& stats = root.getRenderSystem()->getFrameStats();
    std::cout << "frames " << o.frames << ", " << scene.getLabelCount() << " labels ("
              << cities.size() << " cities of " << o.places << ", "
              << std::count_if(cities.begin(), cities.end(),
                               [](const City& c) { return c.capital; })
              << " capitals)\n"
              << "label pass: median " << sorted[sorted.size() / 2] * 1e3 << " ms, worst "
              << sorted.back() * 1e3 << " ms\n"
              << "last frame: " << labels.getCurrRendNum() << " labels drawn, "
              << labels.getCellsInUse() << " text cells in use, " << labels.getRasterisedCount()
              << " cells rasterised in all, " << stats.drawsSubmitted << " draws in "
              << stats.apiDrawCalls << " GL draw calls\n";
    if (o.packed || o.glyphs) {
        std::cout << (o.glyphs ? "glyph atlas pages: " : "render buffer pages: ")
                  << labels.getRenderPageCount() << " of " << labels.getMaxRenderPages()
                  << ", in use";
        for (unsigned int page = 0; page < labels.getRenderPageCount(); ++page)
            std::cout << " " << int(labels.getRenderPageUse(page) * 100 + 0.5f) << " %";
        std::cout << "\n";
    }
    if (o.pick) {
        printPick("pick", o.pickX, o.pickY);
    } else if (LabelObject* nearest = scene.nearestCityInSight()) {
        Real u = 0, v = 0;
        if (scene.getCamera()->projectToViewport(nearest->getPosition(), u, v))
            printPick("pick at the nearest city,", int(u * o.width), int(v * o.height));
    }
    if (o.listDrawn)
        for (LabelObject* object : drawnObjects(labels))
            std::cout << labelName(object) << "\n";
    if (o.still)
        reportStill(root, labels);
    return 0;
}

/// Orbits with the left button, zooms with the wheel, makes the hovered label stand out, prints
/// the label under a click and quits on Esc or q.
class OrbitControl : public WindowInputListener {
public:
    float longitude = END_LONGITUDE, latitude = LATITUDE, distance = 300;
    double mouseX = -1, mouseY = -1;
    bool quit = false;

    void mouseMoved(double x, double y) override {
        if (mDragging) {
            longitude -= float(x - mouseX) * 0.3f;
            latitude = std::clamp(latitude + float(y - mouseY) * 0.3f, -85.0f, 85.0f);
        }
        mouseX = x;
        mouseY = y;
    }
    void mouseButton(int button, bool pressed, double x, double y) override {
        if (button != 0)
            return;
        if (pressed) {
            mPressX = x;
            mPressY = y;
        } else if (std::abs(x - mPressX) + std::abs(y - mPressY) < 3) {
            printPick("click", int(x), int(y));
        }
        mDragging = pressed;
    }
    void mouseWheel(double delta) override {
        distance = std::clamp(distance * float(std::pow(0.9, delta)), 130.0f, 2000.0f);
    }
    void keyPressed(int key) override {
        if (key != KEY_ESCAPE && key != KEY_Q)
            return;
        // The frame that reads the key draws nothing more, and the window goes at once.
        quit = true;
        window->close();
    }

    RenderWindow* window = nullptr; ///< not owned: the one whose keys these are

private:
    bool mDragging = false;
    double mPressX = 0, mPressY = 0;
};

int runWindow(const DemoOptions& o, const std::string& markers) {
    // The scene is built before the window opens: from then on every frame reads the keys.
    std::vector<City> cities = loadDemoCities(o.places, o.lang, o.towns);
    Root root("gl");
    GlobeScene scene(root, cities, markers);
    RenderWindow* window = nullptr;
    try {
        window = root.createRenderWindow("demo", o.width, o.height, "orvlabel-demo");
    } catch (const Exception& e) {
        std::cerr << "orvlabel-demo: cannot open a window: " << e.getDescription() << "\n";
        return 2;
    }
    scene.showIn(window);
    LabelManager& labels = configureLabels(o, scene);
    layOutNames(o, cities);
    OrbitControl control;
    control.window = window;
    control.distance = scene.fittingDistance();
    window->setInputListener(&control);
    LabelObject* hovered = nullptr;
    while (!window->isClosed() && !control.quit) {
        scene.setOrbit(control.longitude, control.latitude, control.distance);
        LabelUnit* unit = labels.intersects(int(control.mouseX), int(control.mouseY));
        LabelObject* now = unit ? unit->getParentObject() : nullptr;
        if (now != hovered) {
            if (hovered)
                hovered->setStandOut(false);
            if (now) {
                now->setStandOut(true);
                printPick("hover", int(control.mouseX), int(control.mouseY));
            }
            hovered = now;
        }
        root.renderOneFrame();
    }
    window->setInputListener(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    std::string error;
    if (!parseDemoOptions(argc, argv, options, error)) {
        std::cerr << "orvlabel-demo: " << error << "\n" << demoUsage();
        return 2;
    }
    if (options.help) {
        std::cout << demoUsage();
        return 0;
    }
    if (options.towns.empty())
        options.towns = demoTownsPath();
    if (options.places.empty()) {
        options.places = defaultPlaces(options.towns);
        if (options.places != "towns")
            std::cerr << "orvlabel-demo: no towns file at '" << options.towns
                      << "' (bash scripts/setup.sh fetches it with npm); labelling the "
                      << options.places << " places instead\n";
    }
    // A fixed cell is too short for a vertical name.
    if (options.vertical)
        options.packed = true;
    error = checkPlacesAndLanguage(options.places, options.lang);
    if (!error.empty()) {
        std::cerr << "orvlabel-demo: " << error << "\n";
        return 2;
    }
    // Clicks and hovers are reported as they happen, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string markers =
        options.markers.empty() ? demoDataDir() + "/markers.png" : options.markers;
    try {
        return options.window ? runWindow(options, markers) : runHeadless(options, markers);
    } catch (const Exception& e) {
        std::cerr << "orvlabel-demo: " << e.getDescription() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "orvlabel-demo: " << e.what() << "\n";
    }
    return 1;
}
