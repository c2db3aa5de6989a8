#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// One city: where it is, what it is called and which region of the marker grid it belongs to.
struct City {
    std::string zone;          ///< unique key, e.g. "America/New_York" or "GB/London"
    std::string name;          ///< e.g. "New York"; translated in place by translateCities
    std::string region;        ///< a time-zone region, e.g. "America"
    double latitude = 0;       ///< degrees, north positive
    double longitude = 0;      ///< degrees, east positive
    std::string country;       ///< ISO 3166 code, e.g. "GB"; empty where the source has none
    std::string context;       ///< gettext message context of the name; empty for none
    bool translatable = false; ///< whether the name is a message of the location catalogue
    bool capital = false;      ///< the capital of its country, as far as the source says
    /// People; 0 where the source gives none.
    std::uint32_t population = 0;
};

/// Reads a table in the layout of the tz database's zone1970.tab (country codes, ISO 6709
/// coordinates, zone name, comments; '#' starts a comment line). Malformed lines are skipped.
/// Empty when the file cannot be read.
std::vector<City> readCityTable(const std::string& path);

/// Index of a region in the marker grid: one cell per region, the last for any other.
unsigned int regionIndex(const std::string& region);
