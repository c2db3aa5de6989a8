#pragma once
#include "CityTable.h"

#include <string>
#include <vector>

namespace Orv {
class LabelSet;
}

/// Shows each capital's name in bold over its country's name, smaller and grey, the two lines
/// centred. The country is named in `lang` (a catalogue name such as "ja" or "pt_BR"; English
/// for "" and "mixed"). The cities' objects are those of `set`, named by their zones.
void showCapitalsWithCountry(Orv::LabelSet& set, const std::vector<City>& cities,
                             const std::string& lang);

/// Writes every city's name in vertical lines, hanging below its marker.
void writeNamesVertically(Orv::LabelSet& set);
