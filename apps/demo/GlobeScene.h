#pragma once
#include "CityTable.h"

#include "Orv/Prerequisites.h"

#include <memory>
#include <string>
#include <vector>

class PassTimer;
namespace Orv {
class LabelObject;
class LabelSet;
class LabelUnit;
} // namespace Orv

/// A globe of radius RADIUS at the origin with one label per city (a marker from the grid image
/// and the city's name), a few names in other scripts, and an orbiting camera rendering into one
/// target. Labels behind the globe are hidden by the sets' depth check.
class GlobeScene {
public:
    static constexpr float RADIUS = 100.0f; ///< world units
    /// The marker image: cells of MARKER_CELL x MARKER_CELL pixels, MARKER_COLUMNS across, one
    /// per region of regionIndex (11), row by row.
    static constexpr unsigned MARKER_CELL = 16, MARKER_COLUMNS = 4, MARKER_ROWS = 3;

    /// Throws std::runtime_error when the marker image cannot be read or is not the grid's size.
    GlobeScene(Orv::Root& root, Orv::RenderTarget* target, const std::vector<City>& cities,
               const std::string& markerPath);
    /// The same shown nowhere until showIn(), so that a window can open once the scene is built.
    GlobeScene(Orv::Root& root, const std::vector<City>& cities, const std::string& markerPath);
    ~GlobeScene();

    /// Draws the camera's view into all of `target` from the next frame on.
    void showIn(Orv::RenderTarget* target);

    /// Each city's name at the first free of eight places around its marker (on at first), or
    /// right of it only. With `markersApart` the markers take their own room apart from the
    /// names (LabelManager::setPicturesApart) and the names try the diagonals first; in one box
    /// with its marker a name at a diagonal would take the empty corner between them too, so
    /// otherwise the sides come first.
    void useNamePlaces(bool on, bool markersApart = false);
    /// Places the camera above a point of the globe (degrees), distance in world units.
    void setOrbit(float longitude, float latitude, float distance);
    /// The camera distance at which the whole globe fits the picture's height.
    float fittingDistance() const;
    Orv::Camera* getCamera() const { return mCamera; }
    /// Seconds the label pass took in the frame just rendered.
    double takePassSeconds();
    std::size_t getLabelCount() const { return mLabelCount; }
    /// The nearest city label in sight, or null.
    Orv::LabelObject* nearestCityInSight() const;

private:
    void buildGlobe();
    void addCityLabels(const std::vector<City>& cities, const std::string& markerPath);
    void addNativeLabels(const std::vector<City>& cities);

    Orv::SceneManager* mScene = nullptr;
    Orv::Camera* mCamera = nullptr;
    Orv::LabelSet* mCities = nullptr;
    Orv::LabelSet* mNative = nullptr;
    float mHorizonFor = -1; ///< the camera distance the sets' far clip was last set for
    std::unique_ptr<PassTimer> mTimer;
    std::size_t mLabelCount = 0;
};
