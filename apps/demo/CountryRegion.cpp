/*
 * Asks ICU for the continent that contains a country and translates its numeric code into a marker
 * grid region, so BR goes through "019" to "America".
 */
#include "CountryRegion.h"

#include <unicode/uregion.h>

#include <cstring>

std::string countryRegion(const std::string& country) {
    // Answered before ICU is asked, so the result does not depend on a containing continent being
    // found.
    if (country == "AQ")
        return "Antarctica";
    UErrorCode status = U_ZERO_ERROR;
    const URegion* region = uregion_getRegionFromCode(country.c_str(), &status);
    if (U_FAILURE(status) || !region)
        return "";
    const URegion* continent = uregion_getContainingRegionOfType(region, URGN_CONTINENT);
    // Not every region code has a continent above it.
    if (!continent)
        return "";
    // UN M.49 codes of the continents.
    static const struct {
        const char* code;
        const char* region;
    } continents[] = {{"150", "Europe"}, {"002", "Africa"},    {"019", "America"},
                      {"142", "Asia"},   {"009", "Australia"}, {"AQ", "Antarctica"}};
    const char* code = uregion_getRegionCode(continent);
    for (const auto& c : continents)
        if (std::strcmp(code, c.code) == 0)
            return c.region;
    return "";
}
