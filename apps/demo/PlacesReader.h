#pragma once
#include "CityTable.h"

#include <string>
#include <vector>

/// Where Debian's libgweather-4-common puts its world location database.
constexpr const char* GWEATHER_LOCATIONS = "/usr/share/libgweather-4/Locations.xml";

/// Reads the cities of a location database in libgweather's Locations.xml layout (regions,
/// countries, states, cities; weather stations are left out). Names keep the message context
/// the file gives; a city whose comment begins "The capital of" or "Capital of" is marked a
/// capital. Cities without coordinates are skipped. Throws std::runtime_error naming the file
/// and the reason when it cannot be read or is not well-formed.
std::vector<City> readGweatherPlaces(const std::string& path);
