/*
 * Follows towns from the bytes of a length-prefixed protobuf file to their rank and their
 * translated names. The helpers at the top build such files in memory, so the reader can be held
 * to exact keys, coordinates and fault offsets; the package's own file is read where it is
 * present. The later tests make towns by hand, to compare priorities and to give towns the message
 * contexts of the location database. That step has to come before the translation, which looks
 * names up by those contexts.
 */
#include "CityByKey.h"
#include "CityLanguage.h"
#include "PlacesReader.h"
#include "TownMessages.h"
#include "TownRank.h"
#include "TownsReader.h"

#include <protozero/pbf_writer.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

/// One town's message as the package writes it; coordinates as deltas in 1e-5 degrees.
std::string townMessage(const std::string& name, const std::string& country,
                        const std::string& feature, std::uint64_t population, std::int64_t dLon,
                        std::int64_t dLat) {
    std::string bytes;
    // The writer appends straight to the string it is given, so the message is complete once the
    // last field is added.
    protozero::pbf_writer town(bytes);
    town.add_sint64(1, 12345);
    town.add_string(2, name);
    town.add_string(3, country);
    town.add_string(7, feature);
    town.add_string(8, "ENG");
    // A population of 0 is left out, not written as 0, so the reader meets a town without field 9.
    if (population)
        town.add_uint64(9, population);
    // sint64 uses zigzag coding, which keeps small negative deltas short: -1 is stored as 1, and 1
    // as 2.
    town.add_sint64(10, dLon);
    town.add_sint64(11, dLat);
    return bytes;
}

/// A message with its length in front.
std::string record(const std::string& message) {
    std::string bytes;
    // A varint carries seven bits a byte, so a message of up to 127 bytes gets one length byte and
    // a longer one gets two or more.
    protozero::add_varint_to_buffer(&bytes, message.size());
    return bytes + message;
}

TEST(TownsReader, ReadsTownsInKeyOrderWithTheirDeltas) {
    std::string unknownField;
    // Field 15 is not one that townMessage writes. It is added to the first Newport, and the
    // reader has to step over it without losing that town or the ones after it.
    protozero::pbf_writer(unknownField).add_fixed32(15, 7);
    const std::string file =
        record(townMessage("London", "GB", "PPLC", 7556900, -12574, 5150853)) +
        record(townMessage("Newport", "GB", "PPLA2", 145700, -287200, 7047) + unknownField) +
        record(townMessage("Douglas", "IM", "PPLC", 26218, -148559, 257100)) +
        record(townMessage("Newport", "GB", "PPL", 0, 148000, 140000));
    // The deltas add up in file order, before the towns are sorted. For longitude, -12574 - 287200
    // = -299774 gives Newport -2.99774 degrees; -148559 more gives Douglas -4.48333; and +148000
    // brings the second Newport to -3.00333.
    std::vector<City> towns = parseTowns(file, "fixture.pbf");
    std::vector<std::string> keys;
    for (const City& town : towns)
        keys.push_back(town.zone);
    // By country and name; the second Newport of the file is numbered.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"GB/London", "GB/Newport", "GB/Newport #2", "IM/Douglas"}));

    const City& london = towns[0];
    EXPECT_EQ(london.name, "London");
    EXPECT_EQ(london.country, "GB");
    EXPECT_EQ(london.region, "Europe");
    EXPECT_TRUE(london.capital);
    EXPECT_EQ(london.population, 7556900u);
    EXPECT_NEAR(london.longitude, -0.12574, 1e-9);
    EXPECT_NEAR(london.latitude, 51.50853, 1e-9);
    const City& newport = byKey(towns, "GB/Newport");
    EXPECT_FALSE(newport.capital);
    EXPECT_EQ(newport.population, 145700u);
    EXPECT_NEAR(newport.longitude, -2.99774, 1e-9) << "the delta from London's";
    EXPECT_NEAR(newport.latitude, 51.579, 1e-9);
    EXPECT_NEAR(byKey(towns, "IM/Douglas").longitude, -4.48333, 1e-9);
    EXPECT_NEAR(byKey(towns, "IM/Douglas").latitude, 54.15, 1e-9);
    const City& second = byKey(towns, "GB/Newport #2");
    EXPECT_EQ(second.population, 0u) << "none given";
    EXPECT_NEAR(second.longitude, -3.00333, 1e-9) << "deltas run on across the file";
    EXPECT_NEAR(second.latitude, 55.55, 1e-9);
}

TEST(TownsReader, NamesTheByteWhereAFileIsDamaged) {
    const std::string london = record(townMessage("London", "GB", "PPLC", 7556900, 0, 5150853));
    // The added 1 steps over the second town's length, which takes a single byte as long as that
    // town is shorter than 128 bytes.
    const std::size_t body = london.size() + 1; // the second town's first field
    // A marker, not an offset: it stands for faults that need only lie inside the second town.
    const std::size_t FIELD_IN_SECOND_TOWN = SIZE_MAX;
    std::string wireType7, nameAsVarint, nameTooLong, noName;
    // A field key is the field number times 8 plus the wire type, here 2 * 8 + 7 = 23; protobuf
    // defines no wire type 7.
    protozero::add_varint_to_buffer(&wireType7, (2u << 3) | 7u);
    protozero::pbf_writer(nameAsVarint).add_uint32(2, 5);
    // 0x12 is the key of field 2 as a string (2 * 8 + 2), and 0x32 announces 50 bytes where only
    // the 5 of "Paris" follow.
    nameTooLong = std::string("\x12\x32", 2) + "Paris";
    protozero::pbf_writer(noName).add_sint64(10, 1);
    // This writer appends to what the one before it left, so the message holds both coordinates
    // and no name.
    protozero::pbf_writer(noName).add_sint64(11, 1);
    struct Case {
        const char* what;
        // Apart from the empty file, each case puts a sound London first, so a reported offset
        // must count from the start of the file, not from the start of the town.
        std::string file;
        // A fault in a town's length is placed at the length itself, and a fault in its first
        // field one byte later. The latitude case adds 4000000 to London's 5150853, which makes
        // 91.50853 degrees.
        std::size_t offset;
        const char* reason;
    } cases[] = {
        {"an empty file", "", 0, "no towns"},
        {"a length cut short", london + "\x85", london.size(), "a town's length"},
        {"a length past the end", london + "\x40" + "abc", london.size(),
         "a town of 64 bytes, 3 bytes before the end"},
        {"a field key cut short", london + record("\x85"), body, "ends inside a field"},
        {"an unknown wire type", london + record(wireType7 + "xx"), body, "unknown wire type"},
        {"a name that is a varint", london + record(nameAsVarint), body,
         "field 2 holds a varint, not a length-prefixed string"},
        {"a name past its town", london + record(nameTooLong), body, "ends inside a field"},
        {"a latitude past the pole",
         london + record(townMessage("Nord", "GL", "PPL", 0, 0, 4000000)), FIELD_IN_SECOND_TOWN,
         "latitude delta of 4000000"},
        {"a longitude delta far out",
         london + record(townMessage("X", "GB", "PPL", 0, INT64_MIN, 0)), FIELD_IN_SECOND_TOWN,
         "longitude delta"},
        {"a town without a name", london + record(noName), london.size() + 1, "without a name"},
    };
    for (const Case& c : cases) {
        try {
            // The bytes come from the first argument; the path given here has to turn up in the
            // message.
            parseTowns(c.file, "/data/cities.pbf");
            ADD_FAILURE() << c.what << " was read";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("'/data/cities.pbf'"), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
            // "at byte " is 8 characters long, so the number is read from right behind it.
            const std::size_t at = std::stoul(message.substr(message.find("at byte ") + 8));
            // Coordinate faults are at their field, somewhere in the second town.
            if (c.offset == FIELD_IN_SECOND_TOWN) {
                EXPECT_GT(at, body) << c.what << ": " << message;
                EXPECT_LT(at, c.file.size()) << c.what << ": " << message;
            } else {
                EXPECT_EQ(at, c.offset) << c.what << ": " << message;
            }
        }
    }
}

TEST(TownsReader, RefusesAFileThatCannotBeRead) {
    try {
        readTowns("/nonexistent/cities.pbf");
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'/nonexistent/cities.pbf'"), std::string::npos)
            << e.what();
    }
}

// The package's file: every town with a key of its own, in key order.
TEST(TownsReader, ReadsThePackagesTowns) {
    if (!std::filesystem::is_regular_file(ORV_DEMO_TOWNS))
        GTEST_SKIP() << ORV_DEMO_TOWNS << " is absent (bash scripts/setup.sh fetches it with npm)";
    std::vector<City> towns = readTowns(ORV_DEMO_TOWNS);
    // An exact count: a package file with more or fewer towns fails here, and the number then has
    // to change with it.
    EXPECT_EQ(towns.size(), 135233u);
    std::set<std::string> keys;
    for (const City& town : towns)
        EXPECT_TRUE(keys.insert(town.zone).second) << town.zone;
    // Compares country and then name, not the key. Neighbours equal in both are allowed, so
    // numbered towns of the same name pass.
    EXPECT_TRUE(std::is_sorted(towns.begin(), towns.end(), [](const City& a, const City& b) {
        return a.country < b.country || (a.country == b.country && a.name < b.name);
    }));
    const City& london = byKey(towns, "GB/London");
    EXPECT_TRUE(london.capital);
    EXPECT_GT(london.population, 7000000u);
    EXPECT_NEAR(london.latitude, 51.5, 0.1);
    EXPECT_TRUE(byKey(towns, "FR/Paris").capital);
    EXPECT_EQ(byKey(towns, "JP/Tokyo").region, "Asia");
    EXPECT_EQ(byKey(towns, "US/New York City").region, "America");
    EXPECT_GT(cityPriority(london), cityPriority(byKey(towns, "IM/Douglas")));
    EXPECT_GT(cityPriority(byKey(towns, "FR/Paris")), cityPriority(byKey(towns, "FR/Dax")));
}

TEST(TownRank, CapitalsOfStatesFirstThenTheLargest) {
    // Sets only the three fields that these cases vary; the rest keep their defaults.
    auto town = [](const char* country, bool capital, std::uint32_t population) {
        City c;
        c.country = country;
        c.capital = capital;
        c.population = population;
        return c;
    };
    struct Case {
        const char* why;
        // A capital's advantage depends on its country: 5000 people in LI must beat 3000000 in DE,
        // while IM's capital with 26218 must lose to a plain town of 83652.
        City higher, lower;
    } cases[] = {
        {"the larger town", town("GB", false, 500000), town("GB", false, 499999)},
        {"a state's capital over a larger town", town("LI", true, 5000),
         town("DE", false, 3000000)},
        {"the larger capital", town("GB", true, 7556900), town("FR", true, 2138551)},
        {"a dependency's capital by its size", town("GB", false, 83652), town("IM", true, 26218)},
        {"a capital without a population (the location database)", town("JP", true, 0),
         town("JP", false, 0)},
    };
    // The comparison is strict, so equal priorities fail. In the first case a single inhabitant at
    // half a million must still make a difference.
    for (const Case& c : cases)
        EXPECT_GT(cityPriority(c.higher), cityPriority(c.lower)) << c.why;
    // The empty code counts as a state too, so a place without a country is not treated as a
    // dependency.
    for (const char* state : {"GB", "FR", "LI", "VA", "XK", "TW", ""})
        EXPECT_TRUE(isSovereignState(state)) << state;
    for (const char* territory : {"IM", "JE", "GL", "PR", "HK", "AQ", "YT"})
        EXPECT_FALSE(isSovereignState(territory)) << territory;
}

TEST(TownMessages, TownsTakeTheMessageOfTheNearestCityOfTheirName) {
    std::vector<City> places = readGweatherPlaces(ORV_TEST_DATA "/gweather/Locations.xml");
    auto town = [](const char* country, const char* name, double lat, double lon) {
        City c;
        c.country = country;
        c.name = name;
        // Both Springfields get the same key here, so the checks below go by position in the list
        // and not by key.
        c.zone = std::string(country) + "/" + name;
        c.latitude = lat;
        c.longitude = lon;
        return c;
    };
    std::vector<City> towns = {
        town("GB", "London", 51.5, -0.13),      town("US", "Springfield", 39.8, -89.6), // Illinois
        town("US", "Springfield", 39.9, -83.8),                                         // Ohio
        town("CA", "London", 42.98, -81.25), // no London of Canada in the database
        town("RU", "Kigali", -1.9, 30.0),    // a name the catalogue does not hold
    };
    // The Springfields differ by only 0.1 degrees in latitude but by 5.8 in longitude, and each
    // has to find the one of its own state.
    adoptPlaceMessages(towns, places);
    EXPECT_TRUE(towns[0].translatable);
    EXPECT_EQ(towns[0].context, "City in United Kingdom");
    EXPECT_EQ(towns[1].context, "City in Illinois, United States");
    // The mark and the context are separate: a town can have a message to look up although its
    // context is empty.
    EXPECT_TRUE(towns[2].translatable);
    EXPECT_EQ(towns[2].context, "") << "Ohio's Springfields have none";
    // Sharing a name is not enough: the London of GB is in the database, but this one lies in CA.
    EXPECT_FALSE(towns[3].translatable);
    // This town does match a place by country and name, but that place is itself not translatable.
    EXPECT_FALSE(towns[4].translatable);

    CityLanguage(ORV_TEST_DATA "/locale").translate(towns, "ru");
    EXPECT_EQ(towns[0].name, "Лондон");
    // The catalogue has a Russian name for London, and this town must still keep its own because
    // it took no message.
    EXPECT_EQ(towns[3].name, "London");
}

} // namespace
