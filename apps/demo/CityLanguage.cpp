/*
 * Translates city names in place through gettext, which picks its catalogue from the LANGUAGE
 * variable. translate saves LANGUAGE, runs translateInto once for a single language, or lets
 * translateMixed run it once per catalogue, then puts LANGUAGE back. The variable, the LC_MESSAGES
 * locale and the catalogue counter belong to the whole process, so no other thread may use gettext
 * or the environment meanwhile.
 */
#include "CityLanguage.h"

#include <unicode/uloc.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <libintl.h>
#include <map>

// glibc's message catalogue generation: bumping it makes gettext look at LANGUAGE again.
extern "C" int _nl_msg_cat_cntr;

namespace {

/// Letters, digits, '_' and '@' only: a catalogue name, never a path.
bool plainName(const std::string& code) {
    if (code.empty() || code.size() > 32)
        return false;
    // Dots and slashes fail here, so "../x" cannot lead out of the locale folder. The cast keeps
    // bytes above 127 from reaching isalnum as negative values, which is undefined.
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '@')
            return false;
    return true;
}

} // namespace

CityLanguage::CityLanguage(std::string localeDir) : mLocaleDir(std::move(localeDir)) {
    bindtextdomain(LOCATIONS_DOMAIN, mLocaleDir.c_str());
    // Names come back as UTF-8 whatever character set the catalogue or the locale uses.
    bind_textdomain_codeset(LOCATIONS_DOMAIN, "UTF-8");
}

bool CityLanguage::haveCatalogue(const std::string& name) const {
    std::error_code error;
    // plainName runs first, so no path is built from a name it refuses. With the error_code
    // overload a folder that cannot be read counts as no catalogue instead of throwing.
    return plainName(name) &&
           std::filesystem::is_regular_file(
               mLocaleDir + "/" + name + "/LC_MESSAGES/" + LOCATIONS_DOMAIN + ".mo", error);
}

std::string CityLanguage::check(const std::string& code) const {
    if (code == "en" || code == "mixed" || haveCatalogue(code))
        return "";
    // Tells a malformed code from a well-formed one that merely has no catalogue.
    if (!plainName(code))
        return "--lang takes a language code such as ja or pt_BR, not '" + code + "'";
    return "no translation of the location names into '" + code + "' in " + mLocaleDir;
}

std::string CityLanguage::catalogueForCountry(const std::string& country) const {
    if (country.empty() || !plainName(country))
        return "";
    char likely[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    // Fills in the likeliest language and script: "und_JP" becomes "ja_Jpan_JP".
    uloc_addLikelySubtags(("und_" + country).c_str(), likely, sizeof likely, &status);
    if (U_FAILURE(status))
        return "";
    char language[ULOC_LANG_CAPACITY], script[ULOC_SCRIPT_CAPACITY];
    status = U_ZERO_ERROR;
    uloc_getLanguage(likely, language, sizeof language, &status);
    uloc_getScript(likely, script, sizeof script, &status);
    // ICU calls do nothing once status holds a failure, so one test covers both calls above.
    if (U_FAILURE(status) || std::string(language) == "en" || std::string(language) == "und")
        return "";
    // Serbian in Latin letters has a catalogue of its own.
    if (std::string(script) == "Latn" && haveCatalogue(std::string(language) + "@latin"))
        return std::string(language) + "@latin";
    // For BR this tries "pt_BR", then "pt".
    for (const std::string& name : {std::string(language) + "_" + country, std::string(language)})
        if (haveCatalogue(name))
            return name;
    return "";
}

// pick runs parallel to cities and must be at least as long.
void CityLanguage::translateInto(std::vector<City>& cities, const std::string& catalogue,
                                 const std::vector<bool>& pick) const {
    setenv("LANGUAGE", catalogue.c_str(), 1);
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    // Without this, a second catalogue in the same run could be answered from the first one's
    // cached lookups.
    ++_nl_msg_cat_cntr;
    for (std::size_t i = 0; i < cities.size(); ++i) {
        City& city = cities[i];
        if (!pick[i] || !city.translatable)
            continue;
        // A message with a context is stored as "context\4message".
        std::string id = city.context.empty() ? city.name : city.context + '\4' + city.name;
        const char* translated = dgettext(LOCATIONS_DOMAIN, id.c_str());
        // dgettext hands back the id pointer itself when it finds nothing. That id may carry the
        // context prefix, which must not end up in the name.
        if (translated != id.c_str() && id != translated)
            city.name = translated;
    }
}

void CityLanguage::translate(std::vector<City>& cities, const std::string& code) const {
    if (code == "en")
        return;
    const char* before = std::getenv("LANGUAGE");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards `before` only
    // tells unset from empty.
    const std::string saved = before ? before : "";
    if (code != "mixed")
        translateInto(cities, code, std::vector<bool>(cities.size(), true));
    else
        translateMixed(cities);
    if (before)
        setenv("LANGUAGE", saved.c_str(), 1);
    else
        unsetenv("LANGUAGE");
    ++_nl_msg_cat_cntr;
}

// Groups the cities by catalogue first, so that LANGUAGE switches once per catalogue and not once
// per city. ofCountry also remembers countries without a catalogue, as "".
void CityLanguage::translateMixed(std::vector<City>& cities) const {
    std::map<std::string, std::vector<bool>> byCatalogue;
    std::map<std::string, std::string> ofCountry;
    for (std::size_t i = 0; i < cities.size(); ++i) {
        auto known = ofCountry.find(cities[i].country);
        if (known == ofCountry.end())
            known =
                ofCountry.emplace(cities[i].country, catalogueForCountry(cities[i].country)).first;
        if (known->second.empty())
            continue;
        std::vector<bool>& pick = byCatalogue[known->second];
        // Sizes a new entry to all false and changes nothing later: cities 1 and 3 of 4 give 0, 1,
        // 0, 1.
        pick.resize(cities.size());
        pick[i] = true;
    }
    for (const auto& [catalogue, pick] : byCatalogue)
        translateInto(cities, catalogue, pick);
}
