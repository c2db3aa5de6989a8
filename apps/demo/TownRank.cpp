#include "TownRank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

/// Above any town's size: the largest population is about 2^25, 2^25 log2 of it below 2^30.
constexpr int SOVEREIGN_CAPITAL = 1 << 30;

} // namespace

bool isSovereignState(const std::string& country) {
    // ISO 3166-1 codes of dependent territories and of land that belongs to no state, sorted.
    // clang-format off
    static const char* const notSovereign[] = {
        "AI", "AQ", "AS", "AW", "AX", "BL", "BM", "BQ", "BV", "CC", "CK", "CW", "CX", "EH", "FK",
        "FO", "GF", "GG", "GI", "GL", "GP", "GS", "GU", "HK", "HM", "IM", "IO", "JE", "KY", "MF",
        "MO", "MP", "MQ", "MS", "NC", "NF", "NU", "PF", "PM", "PN", "PR", "RE", "SH", "SJ", "SX",
        "TC", "TF", "TK", "UM", "VG", "VI", "WF", "YT",
    };
    // clang-format on
    return !std::binary_search(std::begin(notSovereign), std::end(notSovereign), country.c_str(),
                               [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

int cityPriority(const City& city) {
    const bool sovereignCapital = city.capital && isSovereignState(city.country);
    const double size = STEPS_PER_DOUBLING * std::log2(1.0 + double(city.population));
    return (sovereignCapital ? SOVEREIGN_CAPITAL : 0) +
           int(std::min(size, double(SOVEREIGN_CAPITAL - 1)));
}
