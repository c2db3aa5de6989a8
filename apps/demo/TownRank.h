#pragma once
#include "CityTable.h"

#include <string>

/// Whether a country (ISO 3166 code) is a sovereign state, not a territory of another (Isle of
/// Man, Jersey, Greenland, Puerto Rico, Hong Kong, ...) or land of none (Antarctica).
bool isSovereignState(const std::string& country);

/// The label priority of a city: its population, and above every town that is not one, the
/// capitals of sovereign states, largest first among them too. Without populations (the location
/// database, the time-zone table) only that capitals go first is left.
int cityPriority(const City& city);
