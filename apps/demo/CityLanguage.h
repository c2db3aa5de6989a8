#pragma once
#include "CityTable.h"

#include <string>
#include <vector>

/// The gettext domain of the location database's names.
constexpr const char* LOCATIONS_DOMAIN = "libgweather-4.0-locations";

/// Chooses and applies the translation of city names. The catalogues are gettext's, bound
/// from one locale folder (e.g. /usr/share/locale). The chooser switches the process's
/// LC_MESSAGES to C.UTF-8 (gettext ignores LANGUAGE in the "C" locale) and sets LANGUAGE while
/// it translates, restoring LANGUAGE after.
class CityLanguage {
public:
    explicit CityLanguage(std::string localeDir);

    /// Why `code` names no language to draw in ("" when it does): a catalogue name such as
    /// "ja", "pt_BR" or "sr@latin" that has a catalogue, "en" (the database's own names) or
    /// "mixed".
    std::string check(const std::string& code) const;

    /// The catalogue for cities of a country (ISO 3166 code): its most likely language by the
    /// Unicode CLDR data ICU carries, "ll_CC" before "ll". "" where no catalogue fits or the
    /// language is English.
    std::string catalogueForCountry(const std::string& country) const;

    /// Translates every translatable name into `code` (see check), each in the language of its
    /// country for "mixed". Names without a translation stay as they are.
    void translate(std::vector<City>& cities, const std::string& code) const;

private:
    bool haveCatalogue(const std::string& name) const;
    void translateMixed(std::vector<City>& cities) const;
    void translateInto(std::vector<City>& cities, const std::string& catalogue,
                       const std::vector<bool>& pick) const;

    std::string mLocaleDir;
};
