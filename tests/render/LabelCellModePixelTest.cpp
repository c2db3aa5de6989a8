// Text as the gl render system draws it in the modes that draw every text whole: the packed
// pictures and the glyph atlas. One table of text settings runs in each mode; the glyph mode's
// frames must also look like the packed mode's.
#include "GLLabelFixture.h"
#include "InstalledFonts.h"
#include "LabelTestAccess.h"

#include <algorithm>
#include <functional>
#include <set>

namespace Orv {
namespace {

// Frame pixels, drawn rectangles and pick coordinates are compared directly with each other below,
// so the viewport has to cover the whole frame from its corner.
constexpr int W = 320, H = 160; // pixels

// Each row starts as white 20-size DejaVu Sans text made from `words`, and `dress` then changes
// it. A row whose `needsFamily` is not installed is skipped without a failure.
struct Style {
    const char* name;
    const char* words;
    const char* needsFamily; ///< a family beyond DejaVu the case needs, or null
    // Runs after the unit exists, so it may replace the words; rows with empty `words` set markup
    // here instead.
    std::function<void(LabelUnit*)> dress;
    /// What the frame shows within the unit's box: a colour that some pixels take (within 40
    /// levels a channel), and the most any channel reaches.
    uint8 shown[3];
    // Checked as a band: the brightest channel found must be at most this and at least 30 less.
    // The opacity row's 140 therefore accepts 110 to 140, while full white would fail.
    int brightest;
    /// The fewest pixels that a run along one row of the box, every channel above 100, must
    /// reach (a line drawn under or through the text); 0 for no such run.
    int lineRun;
};

// Tests below use rows 0, 1 and 5 by index, so new rows belong at the end. The expected colours
// are blends over the black frame: blue at 0.8 alpha gives 0.8 * 255 = 204, white at half opacity
// about 128. The grid in `GlyphModeLooks::styles` has room for 16 rows; a 17th would start at y =
// 4 + 40 * 4 = 164, below the 160-pixel frame.
const Style kStyles[] = {
    {"plain", "Harbour Street", nullptr, [](LabelUnit*) {}, {255, 255, 255}, 255, 0},
    {"two lines", "line one\nline two", nullptr, [](LabelUnit*) {}, {255, 255, 255}, 255, 0},
    {"wrapped",
     "the quick brown fox jumps over the lazy dog",
     nullptr,
     [](LabelUnit* u) { u->setWrapWidth(120); },
     {255, 255, 255},
     255,
     0},
    {"ellipsis",
     "the quick brown fox jumps over the lazy dog",
     nullptr,
     [](LabelUnit* u) {
         // Same words and width as the wrapped row, so the line limit is the only difference
         // between the two.
         u->setWrapWidth(120);
         u->setMaxLines(1);
     },
     {255, 255, 255},
     255,
     0},
    {"outline",
     "Outlined",
     nullptr,
     [](LabelUnit* u) { u->setOutline(ColourValue(1, 0, 0), 3); },
     {255, 0, 0},
     255,
     0},
    {"background",
     "Boxed",
     nullptr,
     [](LabelUnit* u) { u->setBackground(ColourValue(0, 0, 1, 0.8f), 4, 6); },
     {0, 0, 204},
     255,
     0},
    {"opacity",
     "Half seen",
     nullptr,
     [](LabelUnit* u) { u->setOpacity(0.5f); },
     {128, 128, 128},
     140,
     0},
    {"markup",
     "",
     nullptr,
     [](LabelUnit* u) {
         // The colour looked for is the green of the second line, so the row fails if the span's
         // colour is lost, even though the white first line alone would satisfy `brightest`.
         u->setMarkup("<b>Paris</b>\n<span size='0.75' color='#00FF00'>France</span>");
         u->setTextAlign(LabelUnit::LTA_CENTER);
     },
     {0, 255, 0},
     255,
     0},
    {"emoji",
     "Sun \xE2\x98\x80\xEF\xB8\x8F \xF0\x9F\x98\x80",
     "Noto Color Emoji",
     [](LabelUnit*) {},
     {255, 255, 255},
     255,
     0},
    {"arabic",
     "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9",
     nullptr,
     [](LabelUnit*) {},
     {255, 255, 255},
     255,
     0},
    {"vertical",
     "\xE6\x9D\xB1\xE4\xBA\xAC",
     "WenQuanYi Micro Hei",
     [](LabelUnit* u) { u->setVerticalText(true); },
     {255, 255, 255},
     255,
     0},
    {"underline",
     "",
     nullptr,
     [](LabelUnit* u) { u->setMarkup("<u>Harbour Street</u>"); },
     {255, 255, 255},
     255,
     100},
    {"strike-through",
     "",
     nullptr,
     [](LabelUnit* u) {
         // The outline is pure red, with green and blue at 0, so it cannot add to a run that needs
         // every channel above 100; the white line has to reach 100 pixels itself.
         u->setMarkup("<s>Harbour Street</s>");
         u->setOutline(ColourValue(1, 0, 0), 2);
     },
     {255, 255, 255},
     255,
     100},
    {"missing glyph", "\xF3\xB0\x80\x80", nullptr, [](LabelUnit*) {}, {255, 255, 255}, 255, 0},
    {"see-through fill",
     "Hill",
     nullptr,
     [](LabelUnit* u) {
         // Half-transparent white over black gives about 128 in each channel. Over the red outline
         // it would give 255 in red, outside the 40 levels allowed, so the pixels counted are
         // those where no outline shows through the fill.
         u->setFontSize(32);
         u->setColor(ColourValue(1, 1, 1, 0.5f));
         u->setOutline(ColourValue(1, 0, 0), 3);
     },
     {128, 128, 128},
     255,
     0},
};

/// A black W x H frame in screen-pixel mode at ratio 1, one set, in the cell mode of the
/// parameter.
class CellModePixels : public GLLabelFixture, public ::testing::WithParamInterface<LabelCellMode> {
protected:
    // A fatal assertion inside `open` only returns from `open`; the wrapper passes the failure on,
    // so that the test body does not run on a half-made scene.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(GetParam())); }
    void TearDown() override { close(); }

    void open(LabelCellMode mode) {
        ASSERT_NO_FATAL_FAILURE(openScene(W, H, 0, 0, W, H, ColourValue::Black));
        manager->setCellMode(mode);
        manager->setSizeMode(LSM_SCREEN_PIXELS);
        set = manager->createLabelSet("labels");
        scene->getRootSceneNode()->attachObject(set);
    }
    // The manager is deleted while the root still exists. Clearing the pointer makes a second call
    // harmless, which the `GlyphModeLooks` tests need: they close each scene themselves and the
    // inherited `TearDown` closes once more.
    void close() {
        delete manager;
        manager = nullptr;
        root.reset();
    }
    /// The style's unit with its top-left corner at pixel (x, y).
    LabelUnit* styled(const Style& style, const String& name, float x, float y) {
        LabelObject* object = set->createLabelObject(name);
        // The ray through the pixel puts the anchor there at any distance; 300 matters only to the
        // depth test, whose wall stands at 200. `x` and `y` are floats, so these are not integer
        // divisions.
        object->setPosition(camera->getCameraToViewportRay(x / W, y / H).getPoint(300));
        LabelUnit* unit =
            object->createLabelUnitByString("u", style.words, "DejaVu Sans", 20, 0xFFFFFF);
        // With this origin the anchor is the box's top-left corner, which lets the tests expect
        // the box to begin at (x, y). `dress` comes last so that a style can override what is set
        // here.
        unit->setOriginType(LabelUnit::LUO_TOP_LEFT);
        style.dress(unit);
        return unit;
    }
    // Rows follow each other from the top, four bytes a pixel: (2, 1) begins at byte (320 + 2) * 4
    // = 1288. The caller keeps x and y inside the frame; nothing is checked here.
    static const uint8* at(const std::vector<uint8>& rgba, int x, int y) {
        return &rgba[(std::size_t(y) * W + std::size_t(x)) * 4];
    }
    /// The pixels the unit's drawn record covers.
    ScreenRect drawnBox(const LabelUnit* unit) {
        // Joins all quads recorded for the unit, since a text may be drawn as more than one. The
        // record is that of the last pass, so call `frame` first; a unit that was not drawn leaves
        // the box at `nowhere`.
        ScreenRect box = ScreenRect::nowhere();
        const LabelDrawList& list = LabelTestAccess::renderer(manager)->getDrawList();
        for (const LabelDrawnQuad& quad : list.quads)
            if (quad.unit == unit)
                box.extend(quad.pixels);
        return box;
    }
};

TEST_P(CellModePixels, EachStyleIsDrawnWithinItsBoxInItsColoursAndPickedOverIt) {
    for (const Style& style : kStyles) {
        SCOPED_TRACE(style.name);
        if (style.needsFamily && !fontFamilyInstalled(style.needsFamily))
            continue;
        LabelUnit* unit = styled(style, style.name, 20, 20);
        const std::vector<uint8> rgba = frame();
        const ScreenRect box = drawnBox(unit);
        // These stop the test, because the pixel counts below mean nothing if the box is wrong.
        ASSERT_EQ(box.right - box.left, float(unit->getWidth()));
        ASSERT_EQ(box.bottom - box.top, float(unit->getHeight()));
        EXPECT_EQ(box.left, 20.0f);
        EXPECT_EQ(box.top, 20.0f);
        int inked = 0, outside = 0, shown = 0, brightest = 0, longestRun = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0, run = 0; x < W; ++x) {
                const uint8* p = at(rgba, x, y);
                // Right and bottom are exclusive, as in the picks at the end of the loop.
                const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                // `run` restarts with each row and at each dim pixel, so only unbroken horizontal
                // runs count. The background's blue, (0, 0, 204), fails on red and green and so
                // never passes for a line.
                run = in && p[0] > 100 && p[1] > 100 && p[2] > 100 ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
                const bool lit = p[0] > 8 || p[1] > 8 || p[2] > 8;
                (in ? inked : outside) += lit;
                if (!in)
                    continue;
                brightest = std::max({brightest, int(p[0]), int(p[1]), int(p[2])});
                // The bytes are promoted to int before subtracting, so a darker pixel gives a
                // negative difference rather than wrapping round.
                shown += std::abs(p[0] - style.shown[0]) <= 40 &&
                         std::abs(p[1] - style.shown[1]) <= 40 &&
                         std::abs(p[2] - style.shown[2]) <= 40;
            }
        EXPECT_GT(inked, 40);
        EXPECT_EQ(outside, 0) << "nothing is drawn beyond the unit's box";
        EXPECT_GT(shown, 10) << "pixels in the style's colour";
        EXPECT_LE(brightest, style.brightest);
        EXPECT_GE(brightest, style.brightest - 30);
        if (style.lineRun)
            EXPECT_GE(longestRun, style.lineRun);
        else
            EXPECT_LT(longestRun, 60) << "no line where the style draws none";
        // Picked over the whole box, ink or not, and not beside it.
        EXPECT_EQ(manager->intersects(int(box.left), int(box.top)), unit);
        EXPECT_EQ(manager->intersects(int(box.right) - 1, int(box.bottom) - 1), unit);
        EXPECT_EQ(manager->intersects(int(box.right), int(box.top)), nullptr);
        EXPECT_EQ(manager->intersects(int(box.left), int(box.bottom)), nullptr);
        // The next style is drawn at the same place in the same scene; a label left behind would
        // show up in its `outside` count and picks.
        unit->getParentObject()->getParentSet()->removeLabelObject(style.name);
    }
}

TEST_P(CellModePixels, TheDepthCheckHidesALabelWholeBehindTheScene) {
    // A grey wall 200 units away over the left half; labels at 300 units on both halves.
    ManualObject* wall = scene->createManualObject("wall");
    // The corners go bottom left, bottom right, top left, top right, which winds the strip
    // counter-clockwise towards the camera.
    wall->begin("", RenderOperation::OT_TRIANGLE_STRIP);
    for (const auto& [x, y] :
         {std::pair<float, float>{0, H}, {W / 2.0f, H}, {0, 0}, {W / 2.0f, 0}}) {
        wall->position(camera->getCameraToViewportRay(x / W, y / H).getPoint(200));
        // Half grey is about 128, below the 200 that a pixel needs to be counted as text further
        // down.
        wall->colour(ColourValue(0.5f, 0.5f, 0.5f));
    }
    wall->end();
    scene->getRootSceneNode()->attachObject(wall);
    set->setDepthCheck(true);
    styled(kStyles[0], "behind", 20, 60);
    styled(kStyles[0], "before", W / 2.0f + 10, 60);
    const std::vector<uint8> rgba = frame();
    int behind = 0, before = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8* p = at(rgba, x, y);
            (x < W / 2 ? behind : before) += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_EQ(behind, 0);
    EXPECT_GT(before, 40);
}

TEST_P(CellModePixels, GlyphQuadsLieOnWholePixels) {
    // Fractional positions, so that whole edges can only come from snapping and not from the
    // input.
    styled(kStyles[1], "lines", 20.4f, 30.7f);
    styled(kStyles[5], "box", 150.6f, 40.2f);
    frame();
    const LabelDrawList& list = LabelTestAccess::renderer(manager)->getDrawList();
    // Without a quad the loop would check nothing and pass.
    ASSERT_GT(list.quadCount(), 0u);
    for (const LabelDrawnQuad& quad : list.quads) {
        for (float edge :
             {quad.pixels.left, quad.pixels.top, quad.pixels.right, quad.pixels.bottom})
            EXPECT_EQ(edge, std::floor(edge));
    }
}

INSTANTIATE_TEST_SUITE_P(WholeText, CellModePixels, ::testing::Values(LCM_PACKED, LCM_GLYPHS),
                         [](const ::testing::TestParamInfo<LabelCellMode>& info) {
                             return info.param == LCM_PACKED ? "Packed" : "Glyphs";
                         });

/// The share of pixels whose channels differ by more than 16 levels.
double differingShare(const std::vector<uint8>& a, const std::vector<uint8>& b) {
    // Steps a pixel at a time and ignores alpha. Levels 100 and 117 differ, 100 and 116 do not.
    // Both frames must have the same size and not be empty.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        differing += std::abs(a[i] - b[i]) > 16 || std::abs(a[i + 1] - b[i + 1]) > 16 ||
                     std::abs(a[i + 2] - b[i + 2]) > 16;
    return double(differing) / double(a.size() / 4);
}

class GlyphModeLooks : public CellModePixels {
protected:
    // Left empty because these tests are not parameterised, so `GetParam` has no value to give,
    // and because each needs both modes in turn and opens its own scenes.
    void SetUp() override {}
    /// The frame of every style, four to a row, and the objects drawn, in `mode`.
    std::vector<uint8> styles(LabelCellMode mode, std::set<String>& drawn) {
        open(mode);
        manager->setDeclutter(true);
        int i = 0;
        for (const Style& style : kStyles)
            if (!style.needsFamily || fontFamilyInstalled(style.needsFamily)) {
                // `i` counts only the rows drawn, so a missing font leaves no gap: i = 5 goes to
                // (84, 44). Texts wider than the 80-pixel step reach into their neighbours, which
                // gives decluttering something to hide.
                styled(style, style.name, 4 + 80.0f * float(i % 4), 4 + 40.0f * float(i / 4));
                ++i;
            }
        const std::vector<uint8> rgba = frame();
        // The names are copied out before `close` destroys the objects.
        for (unsigned k = 0; k < manager->getDrawnObjectNum(); ++k)
            drawn.insert(manager->getDrawnObject(k)->getName());
        close();
        return rgba;
    }
};

TEST_F(GlyphModeLooks, EachStyleAloneAsThePackedMode) {
    for (const Style& style : kStyles) {
        SCOPED_TRACE(style.name);
        if (style.needsFamily && !fontFamilyInstalled(style.needsFamily))
            continue;
        std::vector<uint8> frames[2];
        int boxPixels = 0;
        for (LabelCellMode mode : {LCM_PACKED, LCM_GLYPHS}) {
            open(mode);
            LabelUnit* unit = styled(style, style.name, 20, 20);
            frames[mode == LCM_GLYPHS] = frame();
            // Read before `close`, which destroys the unit.
            boxPixels = int(unit->getWidth() * unit->getHeight());
            close();
        }
        // Turns the share of the frame into a share of the box, so that a small text is not lost
        // among 51200 black pixels. For a box of 150 x 25 = 3750 pixels, fewer than 150 may
        // differ.
        const double share = differingShare(frames[0], frames[1]) * W * H / boxPixels;
        EXPECT_LT(share, 0.04) << "of the unit's box differs by more than 16 levels";
    }
}

TEST_F(GlyphModeLooks, AsThePackedModeWithTheSameLabelsDecluttered) {
    std::set<String> packedDrawn, glyphsDrawn;
    const std::vector<uint8> packed = styles(LCM_PACKED, packedDrawn);
    const std::vector<uint8> glyphs = styles(LCM_GLYPHS, glyphsDrawn);
    // Both modes must hide the same labels; otherwise the frames would differ for reasons other
    // than how glyphs are drawn.
    EXPECT_EQ(glyphsDrawn, packedDrawn);
    EXPECT_GT(packedDrawn.size(), 2u);
    EXPECT_LT(packedDrawn.size(), 11u) << "decluttering hides some";
    // One percent of the frame is 512 pixels.
    EXPECT_LT(differingShare(packed, glyphs), 0.01);
}

} // namespace
} // namespace Orv
