/*
 * Matches towns with translatable places by country and name, and copies the message context of
 * the match. The places are indexed once by that key, so each town is compared only with its
 * namesakes in the same country.
 */
#include "TownMessages.h"

#include <cmath>
#include <unordered_map>

namespace {

/// Squared chord between two points of the unit sphere; orders by great-circle distance.
double chord2(const City& a, const City& b) {
    // Working on the sphere keeps points on either side of the 180th meridian close. The result
    // runs from 0 for the same point through 2 at a quarter turn to 4 for opposite points.
    constexpr double DEG = 3.14159265358979323846 / 180.0;
    auto unit = [](const City& c, double out[3]) {
        double lat = c.latitude * DEG, lon = c.longitude * DEG;
        out[0] = std::cos(lat) * std::cos(lon);
        out[1] = std::cos(lat) * std::sin(lon);
        out[2] = std::sin(lat);
    };
    double p[3], q[3];
    unit(a, p);
    unit(b, q);
    return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
           (p[2] - q[2]) * (p[2] - q[2]);
}

} // namespace

void adoptPlaceMessages(std::vector<City>& towns, const std::vector<City>& places) {
    // Holds pointers into `places`, which stays unchanged during the call.
    std::unordered_multimap<std::string, const City*> byName;
    for (const City& place : places)
        if (place.translatable)
            byName.emplace(place.country + "/" + place.name, &place);
    std::string key;
    for (City& town : towns) {
        key = town.country + "/" + town.name;
        auto [first, last] = byName.equal_range(key);
        const City* nearest = nullptr;
        for (auto it = first; it != last; ++it)
            if (!nearest || chord2(town, *it->second) < chord2(town, *nearest))
                nearest = it->second;
        if (!nearest)
            continue;
        town.translatable = true;
        town.context = nearest->context;
    }
}
