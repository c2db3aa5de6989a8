// Finding a town of the demo's tables by its key in the tests that read them.
#pragma once
#include "CityTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

/// The city whose key (City::zone) is `key`; throws std::runtime_error naming the key when none
/// has it.
inline const City& byKey(const std::vector<City>& cities, const std::string& key) {
    auto it =
        std::find_if(cities.begin(), cities.end(), [&](const City& c) { return c.zone == key; });
    if (it == cities.end())
        throw std::runtime_error("no city " + key);
    return *it;
}
