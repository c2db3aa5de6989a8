/*
 * Checks how the demo reads its places and how it names them in another language. A small location
 * file in the test data gives cities with known keys, contexts and capitals; the installed
 * database is read too where it is present. The cities then go to the translator, which replaces
 * their names from the catalogues of a test folder. The reader's tests thereby fix the contexts
 * and marks that the last translation test starts from.
 */
#include "CityByKey.h"
#include "CityLanguage.h"
#include "PlacesReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

const std::string FIXTURE = ORV_TEST_DATA "/gweather/Locations.xml";
const std::string LOCALES = ORV_TEST_DATA "/locale";

TEST(PlacesReader, ReadsCitiesWithCountryContextAndCapital) {
    std::vector<City> cities = readGweatherPlaces(FIXTURE);
    std::vector<std::string> keys;
    for (const City& c : cities)
        keys.push_back(c.zone);
    // Stations and cities without coordinates are left out; a name taken twice in one state
    // gets a key of its own.
    EXPECT_EQ(keys, (std::vector<std::string>{"GB/London", "GB/Manchester", "RU/Moscow",
                                              "RU/Kigali", "US/Illinois/Springfield",
                                              "US/Ohio/Springfield", "US/Ohio/Springfield #2"}));

    const City& london = byKey(cities, "GB/London");
    EXPECT_EQ(london.name, "London");
    EXPECT_EQ(london.context, "City in United Kingdom");
    EXPECT_EQ(london.country, "GB");
    EXPECT_EQ(london.region, "Europe");
    EXPECT_TRUE(london.translatable);
    EXPECT_TRUE(london.capital);
    EXPECT_NEAR(london.latitude, 51.5, 1e-9);
    EXPECT_NEAR(london.longitude, -0.116667, 1e-9);

    EXPECT_TRUE(byKey(cities, "RU/Moscow").capital) << "'Capital of' marks one too";
    EXPECT_FALSE(byKey(cities, "GB/Manchester").capital);
    // An empty context does not rule out a translation: Manchester is still expected to get its
    // Russian name below.
    EXPECT_TRUE(byKey(cities, "GB/Manchester").context.empty());
    EXPECT_FALSE(byKey(cities, "US/Illinois/Springfield").capital);
    EXPECT_FALSE(byKey(cities, "RU/Kigali").translatable);
    EXPECT_EQ(byKey(cities, "US/Ohio/Springfield").region, "America");
}

TEST(PlacesReader, RefusesMissingAndMalformedFiles) {
    std::string bad = (std::filesystem::temp_directory_path() / "orvlabel_bad_places.xml").string();
    // The _name element is not closed before its region ends, so this is not well-formed XML. The
    // unnamed stream closes at the end of the statement, which puts the text on disk before the
    // reader opens it.
    std::ofstream(bad) << "<gweather><region><_name>Europe</region></gweather>";
    for (const std::string& path : {std::string("/nonexistent/Locations.xml"), bad}) {
        try {
            readGweatherPlaces(path);
            // Reached only when the reader did not throw.
            ADD_FAILURE() << path << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(bad);
}

// The installed database: every city gets a key of its own (a taken object name would merge
// two cities into one label) and the capitals the comments mark are found.
TEST(PlacesReader, ReadsTheInstalledDatabase) {
    if (!std::filesystem::exists(GWEATHER_LOCATIONS))
        GTEST_SKIP() << GWEATHER_LOCATIONS << " is not installed (libgweather-4-common)";
    std::vector<City> cities = readGweatherPlaces(GWEATHER_LOCATIONS);
    // Lower bounds, not exact numbers, because the contents depend on the version installed.
    EXPECT_GT(cities.size(), 4000u);
    std::set<std::string> keys;
    std::size_t capitals = 0;
    for (const City& c : cities) {
        // insert reports false in second when the key is already there, and the message then names
        // the repeated key.
        EXPECT_TRUE(keys.insert(c.zone).second) << c.zone;
        EXPECT_EQ(c.country.size(), 2u) << c.zone;
        capitals += c.capital;
    }
    EXPECT_GT(capitals, 150u);
    EXPECT_TRUE(byKey(cities, "JP/Tokyo").capital);
    EXPECT_FALSE(byKey(cities, "JP/Osaka").capital);
}

TEST(CityLanguage, ChecksLanguageCodes) {
    CityLanguage chooser(LOCALES);
    for (const char* good : {"en", "mixed", "ru", "pt_BR"})
        EXPECT_EQ(chooser.check(good), "") << good;
    // "ru/../ru" leads back to "ru", which is accepted above. Its refusal shows that the form of
    // the code is checked, not only whether a catalogue can be found.
    struct Case {
        const char* code;
        const char* reason;
    } bad[] = {{"xx", "no translation"},
               {"ja", "no translation"},
               {"../ru", "language code"},
               {"ru/../ru", "language code"}};
    for (const Case& c : bad)
        EXPECT_NE(chooser.check(c.code).find(c.reason), std::string::npos) << c.code;
}

TEST(CityLanguage, PicksTheCatalogueOfACountry) {
    CityLanguage chooser(LOCALES);
    struct Case {
        const char* country;
        // An empty name means no catalogue, whether the country speaks English, its language has
        // no catalogue here, or the code is no country's.
        const char* catalogue;
        const char* why;
    } cases[] = {
        {"RU", "ru", "the language"},
        {"BR", "pt_BR", "the language of the country before the language"},
        {"PT", "pt", "the language where the country has none of its own"},
        {"CN", "zh_CN", "Chinese in simplified characters"},
        {"US", "", "English: the database's own names"},
        {"JP", "", "no catalogue for Japanese in the folder"},
        {"", "", "no country"},
        {"R/", "", "not a country code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser.catalogueForCountry(c.country), c.catalogue)
            << c.country << ": " << c.why;
}

TEST(CityLanguage, TranslatesWithTheMessageContext) {
    CityLanguage chooser(LOCALES);
    const std::vector<City> english = readGweatherPlaces(FIXTURE);
    // gettext looks at LANGUAGE before the locale, so a value left in force would steer the
    // lookups to German. It also gives the last check a value to find restored.
    setenv("LANGUAGE", "de", 1);

    // translate writes into the list it is given, so each language starts from a fresh copy. The
    // keys stay as they were, which is why the cities can still be found by their English names.
    std::vector<City> russian = english;
    chooser.translate(russian, "ru");
    EXPECT_EQ(byKey(russian, "GB/London").name, "Лондон");
    EXPECT_EQ(byKey(russian, "GB/Manchester").name, "Манчестер");
    EXPECT_EQ(byKey(russian, "US/Ohio/Springfield").name, "Springfield") << "untranslated";
    EXPECT_EQ(byKey(russian, "RU/Kigali").name, "Kigali") << "not a message of the catalogue";

    // Each city in the language of its country: Russian for Moscow only.
    std::vector<City> mixed = english;
    chooser.translate(mixed, "mixed");
    EXPECT_EQ(byKey(mixed, "RU/Moscow").name, "Москва");
    EXPECT_EQ(byKey(mixed, "GB/London").name, "London");
    EXPECT_EQ(byKey(mixed, "GB/Manchester").name, "Manchester");

    std::vector<City> same = english;
    chooser.translate(same, "en");
    EXPECT_EQ(byKey(same, "RU/Moscow").name, "Moscow");
    EXPECT_STREQ(std::getenv("LANGUAGE"), "de") << "the caller's LANGUAGE comes back";
    unsetenv("LANGUAGE");
}

} // namespace
