// The demo's laid-out names: capitals over their countries, and vertical writing.
#include "NameLayouts.h"

#include "OrvLabel/OrvLabel.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace {

/// The country of an ISO 3166 code in a language, UTF-8; empty when ICU does not know it.
std::string countryName(const std::string& code, const std::string& lang) {
    UChar name[128];
    UErrorCode status = U_ZERO_ERROR;
    // "mixed" is no language ICU could name a country in, so it falls back to English like the
    // empty string.
    const std::string display = lang.empty() || lang == "mixed" ? "en" : lang;
    const int32_t length = uloc_getDisplayCountry(("und_" + code).c_str(), display.c_str(), name,
                                                  int32_t(sizeof name / sizeof name[0]), &status);
    if (U_FAILURE(status) || length <= 0)
        return {};
    // 128 UTF-16 units take at most 3 bytes each in UTF-8, 384 in all, so a name that fits the
    // first buffer fits this one.
    char utf8[512];
    int32_t bytes = 0;
    u_strToUTF8(utf8, int32_t(sizeof utf8), &bytes, name, length, &status);
    const std::string result = U_FAILURE(status) ? std::string() : std::string(utf8, bytes);
    // ICU hands the code itself back for a region it has no name for, so an answer equal to the
    // input counts as unknown.
    return result == code ? std::string() : result;
}

/// Text for the label markup: the three characters it reserves as entities.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

} // namespace

void showCapitalsWithCountry(Orv::LabelSet& set, const std::vector<City>& cities,
                             const std::string& lang) {
    for (const City& city : cities) {
        if (!city.capital || city.country.empty())
            continue;
        Orv::LabelObject* object = set.getLabelObject(city.zone);
        // A city without an object in this set, or whose object has no "name" unit, is passed over
        // and keeps the label it has.
        Orv::LabelUnit* name = object ? object->getLabelUnit("name") : nullptr;
        const std::string country = countryName(city.country, lang);
        if (!name || country.empty())
            continue;
        // Both names are escaped before they join the tags: "Trinidad & Tobago" goes in as
        // "Trinidad &amp; Tobago", and its ampersand is not read as the start of an entity.
        name->setMarkup("<b>" + escaped(name->getWords()) + "</b>\n<span size='0.75' " +
                        "color='#C8C8C8'>" + escaped(country) + "</span>");
        name->setTextAlign(Orv::LabelUnit::LTA_CENTER);
        name->setLineSpacing(0.8f);
    }
}

void writeNamesVertically(Orv::LabelSet& set) {
    auto objects = set.getLabelObjectIterator();
    while (objects.hasMoreElements()) {
        Orv::LabelUnit* name = objects.getNext()->getLabelUnit("name");
        if (!name)
            continue;
        name->setVerticalText(true);
        // With the origin at the top centre the column starts at the offset and grows downwards,
        // however long the name is.
        name->setOriginType(Orv::LabelUnit::LUO_TOP_CENTER);
        name->setOffset(0, -9);
    }
}
