/*
 * Turns a tab-separated time-zone table into City records and maps region names to cells of the
 * marker grid. readCityTable splits each line, has parseCoordinates and parseAngle decode the
 * position, and takes region and name from the zone. A line that fails any step is dropped whole,
 * so half-filled cities never reach the result.
 */
#include "CityTable.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

/// Parses "+DDMM", "+DDMMSS" (latitude, degDigits 2) or "+DDDMM[SS]" (longitude, degDigits 3).
bool parseAngle(const std::string& s, std::size_t degDigits, double& out) {
    // One sign, the degrees, two digits of minutes and perhaps two of seconds: 5 or 7 characters
    // for a latitude, 6 or 8 for a longitude.
    if (s.size() != degDigits + 3 && s.size() != degDigits + 5)
        return false;
    if (s[0] != '+' && s[0] != '-')
        return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    double deg = std::atof(s.substr(1, degDigits).c_str());
    double min = std::atof(s.substr(1 + degDigits, 2).c_str());
    double sec = s.size() == degDigits + 5 ? std::atof(s.substr(3 + degDigits, 2).c_str()) : 0;
    // The sign is applied last, so it survives zero degrees: "-0000731" gives -(0 + 7/60 +
    // 31/3600), about -0.1253.
    out = (deg + min / 60.0 + sec / 3600.0) * (s[0] == '-' ? -1 : 1);
    return true;
}

bool parseCoordinates(const std::string& s, double& lat, double& lon) {
    // Starts at 1 to pass over the latitude's own sign; the next sign begins the longitude.
    std::size_t split = s.find_first_of("+-", 1);
    if (split == std::string::npos)
        return false;
    return parseAngle(s.substr(0, split), 2, lat) && parseAngle(s.substr(split), 3, lon);
}

} // namespace

std::vector<City> readCityTable(const std::string& path) {
    std::vector<City> cities;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string codes, coordinates, zone;
        if (!std::getline(fields, codes, '\t') || !std::getline(fields, coordinates, '\t') ||
            !std::getline(fields, zone, '\t'))
            continue;
        City city;
        if (!parseCoordinates(coordinates, city.latitude, city.longitude))
            continue;
        std::size_t slash = zone.find('/');
        if (slash == std::string::npos)
            continue;
        // country, context and translatable keep their defaults, so CityLanguage leaves these
        // names alone.
        city.zone = zone;
        city.region = zone.substr(0, slash);
        // The region ends at the first slash, the name starts after the last:
        // "America/Argentina/Buenos_Aires" gives "America" and "Buenos Aires".
        city.name = zone.substr(zone.rfind('/') + 1);
        for (char& c : city.name)
            if (c == '_')
                c = ' ';
        cities.push_back(std::move(city));
    }
    return cities;
}

unsigned int regionIndex(const std::string& region) {
    // The order is that of the marker image's cells and of the region colours in GlobeScene;
    // change them together.
    static const char* const regions[] = {"Africa",   "America",   "Antarctica", "Asia",
                                          "Atlantic", "Australia", "Europe",     "Indian",
                                          "Pacific",  "Arctic"};
    for (unsigned int i = 0; i < sizeof(regions) / sizeof(regions[0]); ++i)
        if (region == regions[i])
            return i;
    return 10;
}
