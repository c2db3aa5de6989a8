#include "GlobeScene.h"
#include "MissingGlyphs.h"
#include "PassTimer.h"
#include "TownRank.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <cmath>
#include <map>
#include <stdexcept>

using namespace Orv;

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

/// A point of the sphere: y towards the north pole, longitude 0 towards +z, east towards +x.
Vector3 onSphere(double latitude, double longitude, double radius) {
    double lat = latitude * DEG, lon = longitude * DEG;
    return Vector3(float(radius * std::cos(lat) * std::sin(lon)), float(radius * std::sin(lat)),
                   float(radius * std::cos(lat) * std::cos(lon)));
}

/// Text colour of a region (red in the low byte), a light tint of its marker colour.
unsigned long regionColour(unsigned int region) {
    static const unsigned long colours[] = {0x8C96FF, 0x7CD8FF, 0xF0F0F0, 0xD7A0FF,
                                            0xFFC88C, 0x8CF0FF, 0xA0F0A0, 0xFFB4C8,
                                            0xF0F08C, 0xDCDCDC, 0xFFFFFF};
    return colours[region < 11 ? region : 10];
}

} // namespace

GlobeScene::GlobeScene(Root& root, RenderTarget* target, const std::vector<City>& cities,
                       const std::string& markerPath)
    : GlobeScene(root, cities, markerPath) {
    showIn(target);
}

GlobeScene::GlobeScene(Root& root, const std::vector<City>& cities, const std::string& markerPath) {
    mScene = root.createSceneManager("globe");
    mCamera = mScene->createCamera("orbit");
    mCamera->setNearClipDistance(1);
    mCamera->setFOVy(Math::degreesToRadians(40));
    // Labels keep their pixel size at any window size, on whole pixels.
    LabelManager::getSingleton().setSizeMode(LSM_SCREEN_PIXELS);
    buildGlobe();
    addCityLabels(cities, markerPath);
    addNativeLabels(cities);
}

void GlobeScene::showIn(RenderTarget* target) {
    Viewport* viewport = target->addViewport(mCamera);
    viewport->setBackgroundColour(ColourValue(0.02f, 0.03f, 0.07f));
}

GlobeScene::~GlobeScene() {
    // The label tree goes before the engine that draws it.
    delete LabelManager::getSingletonPtr();
}

void GlobeScene::buildGlobe() {
    ManualObject* globe = mScene->createManualObject("globe");
    const int stacks = 36, slices = 72;
    const Vector3 light = Vector3(0.3f, 0.5f, 0.8f).normalisedCopy();
    auto vertex = [&](int stack, int slice) {
        double lat = -90.0 + 180.0 * stack / stacks, lon = -180.0 + 360.0 * slice / slices;
        Vector3 n = onSphere(lat, lon, 1.0);
        float shade = 0.45f + 0.55f * std::max(0.0f, n.dotProduct(light));
        globe->position(n * RADIUS);
        globe->colour(ColourValue(0.07f * shade, 0.2f * shade, 0.42f * shade));
    };
    globe->begin("", RenderOperation::OT_TRIANGLE_LIST);
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            vertex(i, j);
            vertex(i, j + 1);
            vertex(i + 1, j + 1);
            vertex(i, j);
            vertex(i + 1, j + 1);
            vertex(i + 1, j);
        }
    }
    globe->end();

    // Graticule every 15 degrees, just above the surface.
    globe->begin("", RenderOperation::OT_LINE_LIST);
    const float lifted = RADIUS * 1.002f;
    const ColourValue lineColour(0.25f, 0.4f, 0.65f);
    auto segment = [&](double lat0, double lon0, double lat1, double lon1) {
        globe->position(onSphere(lat0, lon0, lifted));
        globe->colour(lineColour);
        globe->position(onSphere(lat1, lon1, lifted));
        globe->colour(lineColour);
    };
    for (int lat = -75; lat <= 75; lat += 15)
        for (int lon = -180; lon < 180; lon += 3)
            segment(lat, lon, lat, lon + 3);
    for (int lon = -180; lon < 180; lon += 15)
        for (int lat = -90; lat < 90; lat += 3)
            segment(lat, lon, lat + 3, lon);
    globe->end();
    mScene->getRootSceneNode()->attachObject(globe);
}

void GlobeScene::addCityLabels(const std::vector<City>& cities, const std::string& markerPath) {
    Image grid;
    try {
        grid.load(markerPath);
    } catch (const Exception& e) {
        throw std::runtime_error("cannot read the marker image: " + e.getDescription());
    }
    const std::size_t width = MARKER_CELL * MARKER_COLUMNS, height = MARKER_CELL * MARKER_ROWS;
    if (grid.getWidth() != width || grid.getHeight() != height)
        throw std::runtime_error(
            "the marker image '" + markerPath + "' is " + std::to_string(grid.getWidth()) + "x" +
            std::to_string(grid.getHeight()) + " pixels; it must be " + std::to_string(width) +
            "x" + std::to_string(height) + ": cells of " + std::to_string(MARKER_CELL) + "x" +
            std::to_string(MARKER_CELL) + ", " + std::to_string(MARKER_COLUMNS) +
            " across, one per region (see --help)");
    LabelManager& labels = LabelManager::getSingleton();
    mCities = labels.createLabelSet("cities");
    mScene->getRootSceneNode()->attachObject(mCities);
    for (const City& city : cities) {
        LabelObject* object = mCities->createLabelObject(city.zone);
        object->setPosition(onSphere(city.latitude, city.longitude, RADIUS));
        // Decluttering places the capitals of states first, then the largest towns.
        object->setPriority(cityPriority(city));
        unsigned int region = regionIndex(city.region);
        // Units draw in name order: the marker first, the name over it.
        if (!object->createLabelUnitByImgFile("marker", markerPath, region, true, MARKER_CELL,
                                              MARKER_CELL))
            throw std::runtime_error("cannot read the marker image '" + markerPath + "'");
        LabelUnit* name = object->createLabelUnitByString("name", city.name, "DejaVu Sans", 14,
                                                          regionColour(region));
        name->setOriginType(LabelUnit::LUO_MIDDLE_LEFT);
        name->setOffset(9, 0);
        name->setEnableOffset(true);
        ++mLabelCount;
    }
    mCities->setDepthCheck(true);
    useNamePlaces(true);
    mTimer = std::make_unique<PassTimer>(mCities->getManualRender());
    mCities->setManualRender(mTimer.get());
}

void GlobeScene::addNativeLabels(const std::vector<City>& cities) {
    std::map<std::string, std::string> native = {
        {"Europe/Athens", "Αθήνα"},  {"Europe/Moscow", "Москва"}, {"Europe/Kyiv", "Київ"},
        {"Africa/Cairo", "القاهرة"}, {"Asia/Tehran", "تهران"},    {"Asia/Jerusalem", "ירושלים"},
    };
    if (haveFontFor("ja")) {
        native["Asia/Tokyo"] = "東京";
        native["Asia/Shanghai"] = "上海";
        native["Asia/Seoul"] = "서울";
    }
    mNative = LabelManager::getSingleton().createLabelSet("native");
    mScene->getRootSceneNode()->attachObject(mNative);
    for (const City& city : cities) {
        auto it = native.find(city.zone);
        if (it == native.end())
            continue;
        LabelObject* object = mNative->createLabelObject(city.zone);
        object->setPosition(onSphere(city.latitude, city.longitude, RADIUS));
        LabelUnit* unit =
            object->createLabelUnitByString("native", it->second, "DejaVu Sans Bold", 14, 0x80FFFF);
        // A near-black rounded box, a little see-through, instead of the rim.
        unit->setOutline(0, 0);
        unit->setBackground(0x180C04, 3, 5);
        unit->setOpacity(0.85f);
        unit->setOriginType(LabelUnit::LUO_TOP_CENTER);
        unit->setOffset(0, -9);
        unit->setEnableOffset(true);
        ++mLabelCount;
    }
    mNative->setDepthCheck(true);
    mNative->setManualRender(mTimer.get());
}

void GlobeScene::useNamePlaces(bool on, bool markersApart) {
    using O = LabelUnit::LabelUnitOrigin;
    // Label pixels from the city: right, left, above, below of the 16-pixel marker, then the
    // diagonals; the first is where the name hangs without decluttering.
    const std::vector<LabelAnchor> around{
        {O::LUO_MIDDLE_LEFT, {9, 0}},   {O::LUO_MIDDLE_RIGHT, {-9, 0}},
        {O::LUO_BOTTOM_CENTER, {0, 8}}, {O::LUO_TOP_CENTER, {0, -8}},
        {O::LUO_BOTTOM_LEFT, {6, 6}},   {O::LUO_BOTTOM_RIGHT, {-6, 6}},
        {O::LUO_TOP_LEFT, {6, -6}},     {O::LUO_TOP_RIGHT, {-6, -6}},
    };
    // Apart from the markers: the order map makers prefer for a point's name, the diagonals
    // first, above right first of all.
    const std::vector<LabelAnchor> diagonalsFirst{
        around[4], around[6], around[5], around[7], around[0], around[1], around[2], around[3],
    };
    const bool apart = on && markersApart;
    LabelManager::getSingleton().setPicturesApart(apart);
    mCities->setTextAnchors(!on ? std::vector<LabelAnchor>() : apart ? diagonalsFirst : around);
}

void GlobeScene::setOrbit(float longitude, float latitude, float distance) {
    mCamera->setFarClipDistance(distance + 2 * RADIUS);
    mCamera->setPosition(onSphere(latitude, longitude, distance));
    mCamera->lookAt(Vector3::ZERO);
    // Cities beyond the horizon are not chosen at all: hidden by the depth check alone, they would
    // still take room from the cities in sight when decluttering, and be picked. Setting it walks
    // every object, so only when the distance changes.
    if (distance == mHorizonFor)
        return;
    mHorizonFor = distance;
    const float horizon = std::sqrt(std::max(0.0f, distance * distance - RADIUS * RADIUS));
    mCities->setFarClipDist(horizon);
    mNative->setFarClipDist(horizon);
}

float GlobeScene::fittingDistance() const {
    return 1.05f * RADIUS / std::sin(mCamera->getFOVy() * 0.5f);
}

double GlobeScene::takePassSeconds() {
    return mTimer->take();
}

LabelObject* GlobeScene::nearestCityInSight() const {
    // A point of the sphere is in sight exactly when it is no farther than the horizon.
    const float distance = mCamera->getDerivedPosition().length();
    const float horizon = std::sqrt(std::max(0.0f, distance * distance - RADIUS * RADIUS));
    LabelObject* nearest = nullptr;
    float best = Math::POS_INFINITY;
    auto it = mCities->getLabelObjectIterator();
    while (it.hasMoreElements()) {
        LabelObject* object = it.getNext();
        float d = object->getPosition().distance(mCamera->getDerivedPosition());
        if (d <= horizon && d < best && mCamera->isVisible(object->getPosition())) {
            best = d;
            nearest = object;
        }
    }
    return nearest;
}
