/*
 * Tests the demo at two levels. The option parser, the city table and the globe scene are called
 * in this process, while whole runs go through a shell, so that exit codes and printed text are
 * checked as a user gets them. The runs are expected to end with 0 on success, 1 when a file
 * cannot be read, used or written, and 2 when the arguments are refused. Two tests skip themselves
 * where the machine's place data cannot show what they check.
 */
#include "CityTable.h"
#include "DemoOptions.h"
#include "GlobeScene.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <gtest/gtest.h>

#include <set>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Orv;

namespace {

// Runs the demo through the shell and drops what it prints. The arguments go into the command
// unquoted, so a path among them must be free of spaces and shell characters.
int runDemo(const std::string& arguments) {
    std::string command = std::string(ORV_DEMO_BINARY) + " " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // std::system gives a wait status with the exit code packed inside it. A command that did not
    // exit normally becomes -1, which matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Runs the demo; its exit code, and what it printed to both streams in `output`.
int runDemo(const std::string& arguments, std::string& output) {
    // popen reads standard output only, so the error stream is joined to it.
    std::string command = std::string(ORV_DEMO_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    // The loop below appends, so a string reused from an earlier run would otherwise keep its old
    // text.
    output.clear();
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // Closing the pipe also waits for the demo to end, and only then is its status known.
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Lines of `text` that hold `part`.
std::size_t linesHolding(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Counts the places where the part begins, which equals the number of lines as long as a line
    // holds it once.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(DemoOptions, RefusesBadArguments) {
    // clang-format off
    const char* cases[][3] = {
        {"--frames", "0", "--frames"}, {"--frames", "x", "--frames"},
        {"--size", "0x100", "--size"}, {"--size", "100000x100", "--size"},
        {"--size", "640", "--size"},   {"--max", "70000", "--max"},
        {"--pick", "3", "--pick"},     {"--bogus", "", "unknown argument"},
        {"--towns", "", "--towns"},    {"--places", "cities", "towns, gweather or tzdata"},
        {"--text-threads", "65", "--text-threads"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The parser takes the arguments as main gets them, with the program's name first and as
        // non-const pointers, hence the casts.
        std::vector<char*> argv = {const_cast<char*>("demo"), const_cast<char*>(c[0])};
        // An empty value is left off, so the option stands last with nothing after it: --towns is
        // then tested without its file.
        if (*c[1])
            argv.push_back(const_cast<char*>(c[1]));
        DemoOptions options;
        std::string error;
        EXPECT_FALSE(parseDemoOptions(int(argv.size()), argv.data(), options, error)) << c[0];
        EXPECT_NE(error.find(c[2]), std::string::npos) << error;
    }
    char* good[] = {const_cast<char*>("demo"), const_cast<char*>("--size"),
                    const_cast<char*>("320x200"), const_cast<char*>("--pick"),
                    const_cast<char*>("10,20")};
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(parseDemoOptions(5, good, options, error)) << error;
    EXPECT_EQ(options.width, 320u);
    EXPECT_EQ(options.height, 200u);
    EXPECT_TRUE(options.pick);
    EXPECT_EQ(options.pickY, 20);
}

TEST(DemoProgram, ExitCodes) {
    EXPECT_EQ(runDemo("--frames"), 2);
    EXPECT_EQ(runDemo("--size 0x0"), 2);
    EXPECT_EQ(runDemo("--help"), 0);
    // The arguments are well formed from here on, so the failure comes from the run and gives 1,
    // not 2.
    EXPECT_EQ(runDemo("--frames 1 --out /nonexistent/folder/x.png"), 1);
    EXPECT_EQ(runDemo("--frames 1 --size 64x48 --out /tmp/orvlabel_demo_test.png "
                      "--markers /nonexistent.png"),
              1);
}

TEST(DemoProgram, DrawsEveryNameWholeUnlessToldToUseTheFixedCells) {
    const std::string frame = "--frames 1 --max 2000 --overlap --out /tmp/orvlabel_demo_test.png";
    std::string fixed, packed;
    // The run with fixed cells goes first because it tells whether some name is too long for a
    // cell. Without such a name the second run would pass and prove nothing.
    ASSERT_EQ(runDemo(frame + " --fixed", fixed), 0) << fixed;
    if (linesHolding(fixed, "cut to its 128 \u00d7 30 cell") == 0)
        GTEST_SKIP() << "no name of this machine's place database is longer than a fixed cell";
    ASSERT_EQ(runDemo(frame, packed), 0) << packed;
    EXPECT_EQ(linesHolding(packed, "cut to its"), 0u) << packed;
}

TEST(DemoProgram, RefusesAMarkerGridOfAnotherSize) {
    // The process id keeps test runs side by side from writing to the same file.
    const std::string path = "/tmp/orvlabel_demo_markers_" + std::to_string(::getpid()) + ".png";
    // Each size misses 64x48 in its own way: 32x32 in both directions, 64x64 in height only, and
    // 48x64 has the two swapped.
    for (auto [w, h] : {std::pair{32, 32}, {64, 64}, {48, 64}}) {
        std::vector<uint8> pixels(std::size_t(w) * h * 4, 0xFF);
        Image image;
        image.loadDynamicImage(pixels.data(), w, h, PF_BYTE_RGBA);
        image.save(path);
        std::string errors;
        EXPECT_EQ(runDemo("--frames 1 --size 64x48 --places tzdata --out "
                          "/tmp/orvlabel_demo_test.png --markers " +
                              path,
                          errors),
                  1);
        // The message must give the size found next to the size needed: 4 cells of 16 make the
        // width of 64, and 3 rows of 16 the height of 48.
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        EXPECT_NE(errors.find("the marker image '" + path + "' is " + size +
                              " pixels; it must be 64x48: cells of 16x16, 4 across"),
                  std::string::npos)
            << errors;
    }
    ::unlink(path.c_str());
}

TEST(DemoProgram, OutputToAFifoFailsAtOnce) {
    const std::string fifo = "/tmp/orvlabel_demo_fifo_" + std::to_string(::getpid()) + ".png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody reads the FIFO: writing into it would block for ever.
    EXPECT_EQ(runDemo("--frames 1 --size 64x48 --places tzdata --out " + fifo), 1);
    struct stat info;
    EXPECT_EQ(::lstat(fifo.c_str(), &info), 0);
    // The FIFO must still be there as a FIFO, neither removed nor replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ::unlink(fifo.c_str());
}

TEST(DemoProgram, RefusesUnknownPlacesAndLanguages) {
    EXPECT_EQ(runDemo("--places nowhere"), 2);
    EXPECT_EQ(runDemo("--lang xx"), 2);
    EXPECT_EQ(runDemo("--lang ../../etc"), 2);
    EXPECT_EQ(runDemo("--places tzdata --lang ru"), 2);
    // The same places run without --lang, so the refusal above is due to the language.
    EXPECT_EQ(runDemo("--frames 1 --size 64x48 --places tzdata --out /tmp/orvlabel_demo_test.png"),
              0);
}

// A damaged towns file: the demo names it and the byte, and draws nothing.
TEST(DemoProgram, NamesTheByteOfADamagedTownsFile) {
    const std::string bad = "/tmp/orvlabel_demo_bad_towns_" + std::to_string(::getpid()) + ".pbf";
    const std::string png = bad + ".png";
    // One town of 9 bytes announced, 3 there.
    std::ofstream(bad, std::ios::binary) << "\x09\x12\x01X";
    std::string output;
    EXPECT_EQ(runDemo("--frames 1 --size 64x48 --towns " + bad + " --out " + png, output), 1);
    // Byte 0 is where the length of the cut town stands.
    EXPECT_NE(output.find("'" + bad + "' is damaged at byte 0"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_EQ(
        runDemo("--frames 1 --size 64x48 --places towns --towns /nonexistent.pbf --out " + png,
                output),
        1);
    EXPECT_NE(output.find("/nonexistent.pbf"), std::string::npos) << output;
    std::filesystem::remove(bad);
}

// The names drawn in the last frame, one a line, and the same frame drawn again without a change
// (without fading: a label that finishes fading out in that frame leaves its room to another).
TEST(DemoProgram, ListsTheDrawnLabelsAndHoldsThemStill) {
    if (!std::filesystem::is_regular_file(ORV_DEMO_TOWNS))
        GTEST_SKIP() << ORV_DEMO_TOWNS << " is absent (bash scripts/setup.sh fetches it with npm)";
    std::string output;
    ASSERT_EQ(runDemo("--frames 3 --list-drawn --still --no-fade --out /tmp/orvlabel_demo_test.png",
                      output),
              0)
        << output;
    std::set<std::string> lines;
    std::size_t drawn = 0;
    // Walks the output line by line. A last line without a newline runs to the end of the text,
    // and end + 1 then lies past it and stops the loop.
    for (std::size_t at = 0, end; at < output.size(); at = end + 1) {
        end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        lines.insert(output.substr(at, end - at));
        // The count starts after the 12 characters compared here; std::stoul stops at the first
        // character that is not a digit.
        if (output.compare(at, 12, "last frame: ") == 0)
            drawn = std::stoul(output.substr(at + 12));
    }
    for (const char* name : {"London", "Madrid", "Cairo"})
        EXPECT_TRUE(lines.count(name)) << name << " is not listed:\n" << output;
    // This also proves that the count line was found, since the number stays 0 without it.
    EXPECT_GT(drawn, 100u);
    // The set holds whole lines, so nothing may stand before or after this text on its line.
    EXPECT_TRUE(lines.count("still: 0 of " + std::to_string(drawn) +
                            " labels changed visibility, 0 changed anchor"))
        << output;
}

TEST(CityTable, ReadsZoneTableLines) {
    std::vector<City> cities = readCityTable(ORV_DEMO_DATA "/cities.tab");
    // Stops the test before front() is called on an empty table.
    ASSERT_GT(cities.size(), 20u);
    const City& london = cities.front();
    EXPECT_EQ(london.zone, "Europe/London");
    EXPECT_EQ(london.name, "London");
    // 51.5083 is 51 degrees, 30 minutes and 30 seconds; the tolerance is wider than one second of
    // arc, which is about 0.0003 degrees.
    EXPECT_NEAR(london.latitude, 51.5083, 1e-3);
    EXPECT_NEAR(london.longitude, -0.1253, 1e-3);
    EXPECT_EQ(regionIndex("Europe"), 6u);
    EXPECT_EQ(regionIndex("Nowhere"), 10u);
}

// The nearest city's label shows at its projected pixel, and picking there names the city.
TEST(GlobeScene, NearestCityIsDrawnAndPickedWhereItProjects) {
    // Declared before the scene, so the root is destroyed after the scene that was built on it.
    Root root("gl");
    OffscreenTarget* target = root.createOffscreenTarget("demo", 480, 270);
    std::vector<City> cities = readCityTable(ORV_DEMO_DATA "/cities.tab");
    GlobeScene scene(root, target, cities, ORV_DEMO_DATA "/markers.png");
    scene.setOrbit(15, 25, 300);
    root.renderOneFrame();

    LabelObject* city = scene.nearestCityInSight();
    ASSERT_NE(city, nullptr);
    Real u = 0, v = 0;
    ASSERT_TRUE(scene.getCamera()->projectToViewport(city->getPosition(), u, v));
    // The projection gives fractions of the viewport: 0.5 across and 0.5 down is pixel (240, 135).
    int x = int(u * 480), y = int(v * 270);
    LabelUnit* picked = LabelManager::getSingleton().intersects(x, y);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->getParentObject(), city);

    // The marker is a disc with a near-black rim: its centre is bright, far from the globe's blue.
    std::vector<uint8> rgba;
    target->readPixels(rgba);
    // Four bytes a pixel in rows of 480: pixel (240, 135) starts at byte (135 * 480 + 240) * 4 =
    // 260160.
    const uint8* p = &rgba[(std::size_t(y) * 480 + std::size_t(x)) * 4];
    EXPECT_GT(int(p[0]) + p[1], 200) << "rgb " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
}

} // namespace
