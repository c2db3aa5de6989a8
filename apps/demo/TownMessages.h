#pragma once
#include "CityTable.h"

#include <vector>

/// Makes towns translatable with the location database's catalogues: a town whose country and
/// name are a translatable city's of `places` (readGweatherPlaces) takes that city's message
/// context, the nearest such city's where the country has several. Other towns stay as they are.
void adoptPlaceMessages(std::vector<City>& towns, const std::vector<City>& places);
