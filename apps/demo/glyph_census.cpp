// orvlabel-glyph-census: how many characters of the location database's city names, in each of
// a set of languages, the installed fonts have no glyph for. Exits 1 when any is missing.
#include "CityLanguage.h"
#include "MissingGlyphs.h"
#include "PlacesReader.h"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// Reads the place list once, then takes each language in turn: it checks the language, translates
// a copy of the list, counts missing glyphs name by name and prints one table row. The total over
// the languages decides between exit status 0 and 1. A list that cannot be read or a language that
// fails its check ends the run with 2, even after rows were printed.
int main(int argc, char** argv) {
    std::vector<std::string> languages = {"en", "ru", "el", "ar", "he",
                                          "hi", "th", "ja", "ko", "zh_CN"};
    // Languages given as arguments replace the default list.
    if (argc > 1)
        languages.assign(argv + 1, argv + argc);
    std::vector<City> english;
    try {
        english = readGweatherPlaces(GWEATHER_LOCATIONS);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvlabel-glyph-census: %s\n", e.what());
        return 2;
    }
    CityLanguage chooser("/usr/share/locale");
    std::printf("%-6s %6s %10s %10s %8s  %s\n", "lang", "names", "translated", "characters",
                "missing", "first names with a missing glyph");
    long allMissing = 0;
    for (const std::string& language : languages) {
        std::string why = chooser.check(language);
        if (!why.empty()) {
            std::fprintf(stderr, "orvlabel-glyph-census: %s\n", why.c_str());
            return 2;
        }
        // A fresh copy each time: translate changes the names in place, and the untouched list is
        // compared with them index by index below.
        std::vector<City> cities = english;
        chooser.translate(cities, language);
        long translated = 0, characters = 0, missing = 0;
        std::string examples;
        for (std::size_t i = 0; i < cities.size(); ++i) {
            const std::string& name = cities[i].name;
            translated += name != english[i].name;
            // Counts code points, not bytes: "Рим" adds 3, though it takes 6 bytes.
            characters += g_utf8_strlen(name.c_str(), gssize(name.size()));
            // The demo draws names in this family at this size.
            int n = countMissingGlyphs(name, "DejaVu Sans", 14);
            missing += n;
            // The length is tested before appending, so the last name may pass 60 bytes: 59 plus
            // ", " and a 10-byte name gives 71.
            if (n > 0 && examples.size() < 60)
                examples += (examples.empty() ? "" : ", ") + name;
        }
        allMissing += missing;
        std::printf("%-6s %6zu %10ld %10ld %8ld  %s\n", language.c_str(), cities.size(), translated,
                    characters, missing, examples.c_str());
    }
    return allMissing == 0 ? 0 : 1;
}
