/*
 * Reads a binary file of towns, each a varint length followed by a protobuf message of that size,
 * and returns them sorted with unique keys. readTowns loads the file into memory, parseTowns cuts
 * it into messages and hands them in order to one TownParser, and nameTowns then sorts and names
 * the result. The order matters because coordinates are stored as differences from the town
 * before. A fault found on the way is thrown as Damage with its byte offset, which parseTowns
 * turns into a std::runtime_error naming the file.
 */
#include "TownsReader.h"

#include "CountryRegion.h"

#include <protozero/pbf_reader.hpp>
#include <protozero/varint.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// The limits are in the file's integer unit: 9000000 times 1e-5 is 90 degrees, and 18000000 is
// 180.
constexpr std::int64_t MAX_LATITUDE = 9000000;   ///< 1e-5 degrees
constexpr std::int64_t MAX_LONGITUDE = 18000000; ///< 1e-5 degrees

// clang-format off
enum Field : protozero::pbf_tag_type {
    // Field numbers not listed here are skipped by the parser, so a file may carry more fields.
    ID = 1, NAME = 2, COUNTRY = 3, FEATURE_CODE = 7, POPULATION = 9, LONGITUDE = 10, LATITUDE = 11,
};
// clang-format on

/// What protozero found wrong, in words.
std::string describe(const protozero::exception& e) {
    if (dynamic_cast<const protozero::end_of_buffer_exception*>(&e))
        return "the town ends inside a field";
    if (dynamic_cast<const protozero::unknown_pbf_wire_type_exception*>(&e))
        return "an unknown wire type";
    if (dynamic_cast<const protozero::invalid_tag_exception*>(&e))
        return "a field number of 0 or from 19000 to 19999";
    if (dynamic_cast<const protozero::varint_too_long_exception*>(&e))
        return "a varint of more than 10 bytes";
    return e.what();
}

/// A fault of the file at one byte.
struct Damage {
    // Not derived from protozero::exception, so one thrown inside parse() passes the handler there
    // and reaches parseTowns with its own offset.
    std::size_t offset; ///< bytes from the start of the file
    std::string reason;
};

const char* wireTypeName(protozero::pbf_wire_type type) {
    switch (type) {
    case protozero::pbf_wire_type::varint:
        return "a varint";
    case protozero::pbf_wire_type::fixed64:
        return "64 bits";
    case protozero::pbf_wire_type::length_delimited:
        return "a length-prefixed string";
    case protozero::pbf_wire_type::fixed32:
        return "32 bits";
    default:
        return "an unknown wire type";
    }
}

/// Reads the fields of one town's message after another, the coordinates as deltas from the
/// town before.
class TownParser {
public:
    /// `fileStart` is not owned; offsets in faults count from it.
    explicit TownParser(const char* fileStart) : mFileStart(fileStart) {}

    /// Throws Damage.
    City parse(const char* begin, std::size_t size) {
        protozero::pbf_reader message(begin, size);
        City town;
        bool haveName = false, haveLongitude = false, haveLatitude = false;
        // Start of the field being read, tag included, so that a fault is reported where its field
        // begins and not where reading stopped.
        const char* field = begin;
        try {
            while (message.next()) {
                switch (message.tag()) {
                case ID:
                    // The id is not kept, but its type is still checked.
                    expect(message, protozero::pbf_wire_type::varint, field);
                    message.skip();
                    break;
                case NAME:
                    expect(message, protozero::pbf_wire_type::length_delimited, field);
                    town.name = message.get_string();
                    // An empty name counts as none, and the town is refused after the loop.
                    haveName = !town.name.empty();
                    break;
                case COUNTRY:
                    expect(message, protozero::pbf_wire_type::length_delimited, field);
                    town.country = message.get_string();
                    break;
                case FEATURE_CODE: {
                    expect(message, protozero::pbf_wire_type::length_delimited, field);
                    protozero::data_view code = message.get_view();
                    // The view is not null-terminated, so the length is compared first and memcmp
                    // then reads exactly four bytes.
                    town.capital = code.size() == 4 && std::memcmp(code.data(), "PPLC", 4) == 0;
                    break;
                }
                case POPULATION: {
                    expect(message, protozero::pbf_wire_type::varint, field);
                    // Read as 64 bits to check the range before narrowing; a cast alone would turn
                    // 4294967296 into 0.
                    std::uint64_t people = message.get_uint64();
                    if (people > UINT32_MAX)
                        throw Damage{offset(field), "a population of " + std::to_string(people)};
                    town.population = std::uint32_t(people);
                    break;
                }
                case LONGITUDE:
                    expect(message, protozero::pbf_wire_type::varint, field);
                    // The delta is zigzag-coded, hence get_sint64; the sum becomes the base for
                    // the next town.
                    mLongitude =
                        step(mLongitude, message.get_sint64(), MAX_LONGITUDE, "longitude", field);
                    haveLongitude = true;
                    break;
                case LATITUDE:
                    expect(message, protozero::pbf_wire_type::varint, field);
                    mLatitude =
                        step(mLatitude, message.get_sint64(), MAX_LATITUDE, "latitude", field);
                    haveLatitude = true;
                    break;
                default:
                    message.skip();
                }
                // What is left of the message now begins at the next field's tag.
                field = message.data().data();
            }
        } catch (const protozero::exception& e) {
            throw Damage{offset(field), describe(e)};
        }
        // Country, capital mark and population may be absent, but a name and both coordinates are
        // required. A coordinate equal to the one before still needs its field, with a delta of 0.
        if (!haveName || !haveLongitude || !haveLatitude)
            throw Damage{offset(begin),
                         !haveName ? "a town without a name" : "a town without coordinates"};
        town.longitude = double(mLongitude) * 1e-5;
        town.latitude = double(mLatitude) * 1e-5;
        return town;
    }

private:
    std::size_t offset(const char* at) const { return std::size_t(at - mFileStart); }

    void expect(const protozero::pbf_reader& message, protozero::pbf_wire_type type,
                const char* field) const {
        // Has to run before the value is read, since protozero's getters only assert the wire type
        // and do not report a mismatch as an exception.
        if (message.wire_type() != type)
            throw Damage{offset(field), "field " + std::to_string(message.tag()) + " holds " +
                                            wireTypeName(message.wire_type()) + ", not " +
                                            wireTypeName(type)};
    }

    // Two valid positions lie at most 2 * limit apart, so larger deltas are refused before the sum
    // is formed. With a limit of 9000000, going from 4885000 by 5000000 gives 9885000 and is
    // refused too.
    std::int64_t step(std::int64_t from, std::int64_t delta, std::int64_t limit, const char* what,
                      const char* field) const {
        // Both stay far from overflow: |from| <= limit and a sint64 delta may be anything.
        if (delta > 2 * limit || delta < -2 * limit || from + delta > limit ||
            from + delta < -limit)
            throw Damage{offset(field), std::string("a ") + what + " delta of " +
                                            std::to_string(delta) +
                                            " leaves the range of degrees, from " +
                                            std::to_string(from) + " (1e-5 degrees)"};
        return from + delta;
    }

    const char* mFileStart;
    // Carried over from one parse() call to the next, so one parser has to see the towns of a file
    // from the first on, without gaps. The first town counts from 0.
    std::int64_t mLongitude = 0; ///< of the town before, 1e-5 degrees
    std::int64_t mLatitude = 0;  ///< of the town before, 1e-5 degrees
};

/// Puts the towns in key order and gives each its key and region: same names of one country
/// numbered in the file's order, the regions looked up once a country.
std::vector<City> nameTowns(std::vector<City>& read) {
    // Indices are sorted instead of the towns, which moves 4 bytes at a time rather than whole
    // City objects.
    std::vector<std::uint32_t> order(read.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stability keeps towns of the same country and name in file order, which the numbering below
    // relies on.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const City &x = read[a], &y = read[b];
        const int country = x.country.compare(y.country);
        return country < 0 || (country == 0 && x.name < y.name);
    });
    std::vector<City> towns;
    towns.reserve(read.size());
    // An empty start value would equal the country of a town without that field, and towns.back()
    // would then be called on an empty vector.
    std::string lastCountry = "\n", region;
    unsigned int times = 0;
    for (std::uint32_t i : order) {
        City& town = read[i];
        // A new country also restarts the count, since the same name may end one country and begin
        // the next.
        if (town.country != lastCountry) {
            lastCountry = town.country;
            region = countryRegion(town.country);
            times = 0;
        } else if (towns.back().name != town.name) {
            times = 0;
        }
        // Three towns of one name get "US/Springfield", "US/Springfield #2" and "US/Springfield
        // #3".
        town.zone = town.country + "/" + town.name;
        if (++times > 1)
            town.zone += " #" + std::to_string(times);
        town.region = region;
        // Leaves the entry in `read` moved from, which is why the name comparison above looks at
        // towns.back().
        towns.push_back(std::move(town));
    }
    return towns;
}

} // namespace

std::vector<City> parseTowns(const std::string& bytes, const std::string& path) {
    const char* const start = bytes.data();
    const char* const end = start + bytes.size();
    // For the size given below, dividing by 46 reserves 139,300 places, slightly more than needed,
    // so the vector does not grow while it is filled.
    std::vector<City> towns;
    // The package's file holds 135,233 towns in 6,407,845 bytes.
    towns.reserve(bytes.size() / 46);
    TownParser parser(start);
    try {
        for (const char* at = start; at != end;) {
            // decode_varint moves `at` past the length, so the record's start is kept for the
            // error offsets.
            const char* record = at;
            std::uint64_t size = 0;
            try {
                size = protozero::decode_varint(&at, end);
            } catch (const protozero::exception& e) {
                throw Damage{std::size_t(record - start), "a town's length: " + describe(e)};
            }
            // Checked before the size is narrowed or added to `at`, so the position cannot pass
            // `end` and the loop's test for equality holds.
            if (size > std::uint64_t(end - at))
                throw Damage{std::size_t(record - start),
                             "a town of " + std::to_string(size) + " bytes, " +
                                 std::to_string(end - at) + " bytes before the end"};
            towns.push_back(parser.parse(at, std::size_t(size)));
            at += size;
        }
        // An empty file skips the loop and ends up here as well.
        if (towns.empty())
            throw Damage{0, "no towns"};
    } catch (const Damage& damage) {
        throw std::runtime_error("the towns file '" + path + "' is damaged at byte " +
                                 std::to_string(damage.offset) + ": " + damage.reason);
    }
    return nameTowns(towns);
}

std::vector<City> readTowns(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) {
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        in.seekg(0);
        // A failed seek or tell gives -1 and leaves the stream in a failed state, which the check
        // below picks up, as it does a read that comes up short.
        if (size >= 0) {
            bytes.resize(std::size_t(size));
            in.read(&bytes[0], size);
        }
    }
    if (!in)
        throw std::runtime_error("cannot read the towns file '" + path +
                                 "': " + std::strerror(errno));
    return parseTowns(bytes, path);
}
