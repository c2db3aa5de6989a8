#pragma once
#include <string>

/// The time-zone region of the marker grid that holds a country (ISO 3166 code), by its
/// continent in the Unicode CLDR data ICU carries: "Europe", "Africa", "America", "Asia",
/// "Australia" (for Oceania) or "Antarctica"; "" for a code ICU does not know.
std::string countryRegion(const std::string& country);
