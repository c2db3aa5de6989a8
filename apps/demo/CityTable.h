#pragma once
#include <string>
#include <vector>

/// One time-zone city: where it is and which region of the zone names it belongs to.
struct City {
    std::string zone;     ///< e.g. "America/New_York"
    std::string name;     ///< e.g. "New York"
    std::string region;   ///< e.g. "America"
    double latitude = 0;  ///< degrees, north positive
    double longitude = 0; ///< degrees, east positive
};

/// Reads a table in the layout of the tz database's zone1970.tab (country codes, ISO 6709
/// coordinates, zone name, comments; '#' starts a comment line). Malformed lines are skipped.
/// Empty when the file cannot be read.
std::vector<City> readCityTable(const std::string& path);

/// Index of a region in the marker grid: one cell per region, the last for any other.
unsigned int regionIndex(const std::string& region);
