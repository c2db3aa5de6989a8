#pragma once
#include "CityTable.h"

#include <string>
#include <vector>

/// The folder of the demo's own files (markers.png, cities.tab): beside the installed program
/// (PREFIX/share/orvlabel-demo) when that exists, else the source tree's.
std::string demoDataDir();

/// "gweather" when the location database is installed, else "tzdata".
std::string defaultPlaces();

/// Why the demo cannot label `places` in `language` ("" when it can): --lang needs the
/// translated location database.
std::string checkPlacesAndLanguage(const std::string& places, const std::string& language);

/// The cities to label: the location database translated into `language` (see CityLanguage),
/// or the system's time-zone table (the shipped copy when the system has none). Throws
/// std::runtime_error when the location database cannot be read.
std::vector<City> loadDemoCities(const std::string& places, const std::string& language);
