/*
 * Checks what adding a font file to the label manager does to text that is already set up: a real
 * font makes its family usable, and a refused path changes nothing but the log. The fixture keeps
 * one unit of text, whose drawn width shows whether its family was found. Warnings are gathered
 * through a log sink, and the manager's count of rasterised pictures, read before and after a
 * call, shows whether anything was redrawn.
 */
#include "LabelFixture.h"

#include "../engine/TempFolder.h"
#include "Orv/Log.h"

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;

namespace {

const String kTuffy = ORV_TEST_DATA "/fonts/Tuffy-Bold.ttf";

class FontFileTest : public LabelFixture {
protected:
    FontFileTest() {
        LabelSet* set = manager->createLabelSet("set");
        node->attachObject(set);
        LabelObject* object = set->createLabelObject("o");
        object->setPosition(0, 0, -10);
        unit = object->createLabelUnitByString("u", "Tuffy", "Tuffy", 20, 0xFFFFFF);
        // The sink captures this object, so the destructor takes it away before the members are
        // gone.
        Log::setSink([this](LogLevel level, const String& text) {
            if (level >= LL_WARNING)
                warnings.push_back(text);
        });
    }
    ~FontFileTest() override { Log::setSink({}); }

    // The frame comes first because the width is that of the drawn picture; the first test takes 1
    // or less to mean that the family was not found.
    unsigned drawnWidth() {
        root.renderOneFrame();
        return unit->getWidth();
    }

    LabelUnit* unit;
    std::vector<String> warnings;
};

TEST_F(FontFileTest, AFileMakesItsFamilyUsableAndRedrawsTheUnits) {
    if (drawnWidth() > 1)
        GTEST_SKIP() << "Tuffy is installed on this machine: the file adds nothing new";
    warnings.clear(); // the log's word on the family that is not installed yet
    const unsigned long long drawn = manager->getRasterisedCount();
    ASSERT_TRUE(manager->addFontFile(kTuffy));
    EXPECT_GT(drawnWidth(), 30u);
    EXPECT_EQ(manager->getRasterisedCount(), drawn + 1);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FontFileTest, AFileWithoutAFontIsRefusedWithALogLineNamingIt) {
    const String notAFont = ORV_TEST_DATA "/small.jpg";
    const String missing = ORV_TEST_DATA "/fonts/missing.ttf";
    const unsigned width = drawnWidth();
    const unsigned long long drawn = manager->getRasterisedCount();
    for (const String& path : {notAFont, missing}) {
        SCOPED_TRACE(path);
        warnings.clear();
        EXPECT_FALSE(manager->addFontFile(path));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(path), String::npos) << warnings[0];
    }
    EXPECT_EQ(drawnWidth(), width);
    EXPECT_EQ(manager->getRasterisedCount(), drawn) << "a refused file redraws nothing";
}

TEST_F(FontFileTest, APathThatIsNoRegularFileIsRefusedUnread) {
    TempFolder folder;
    const String fifo = folder.file("pipe.ttf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Whoever opens the FIFO to read it is handed an empty stream, so that a reader that waits
    // for a writer ends (and the test with it) instead of blocking for ever.
    std::atomic<bool> done{false};
    std::thread unblocker([&] {
        while (!done) {
            // With no reader this open fails at once instead of blocking, so the loop gets back to
            // checking done. With a reader it succeeds, and the close gives that reader its end of
            // file.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            ::usleep(20000);
        }
    });
    // /dev/zero never runs out of bytes, so reading it to its end would not finish.
    const struct {
        const char* name;
        String path;
        const char* reason;
    } cases[] = {
        {"FIFO", fifo, "is not a regular file"},
        {"character device", "/dev/zero", "is not a regular file"},
        {"folder", folder.path().string(), "is a directory"},
    };
    const unsigned long long drawn = manager->getRasterisedCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        EXPECT_FALSE(manager->addFontFile(c.path));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.path), String::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), String::npos) << warnings[0];
    }
    // The thread loops until this flag is set, so it has to be set before the join.
    done = true;
    unblocker.join();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(manager->getRasterisedCount(), drawn) << "a refused path redraws nothing";
}

} // namespace
