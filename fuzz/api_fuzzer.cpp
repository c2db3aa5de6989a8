// The label API as a state machine: bytes decode into operations on the tree, the renderer and its
// settings, font files, the engine objects it draws through (cameras and their listeners,
// viewports, targets, scenes) and the frame loop; after every step the tree, the counters and the
// cell pool must agree, hard values are refused with the documented exception, and picks answer
// only for what the last frame drew: a pixel picked lies on a quad that frame drew.
#include "FuzzInput.h"
#include "LabelHarness.h"
#include "LabelTestAccess.h"
#include "render/TextPageSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;

namespace {

// Printing and aborting, rather than throwing, means that no catch block around a caller can
// swallow a broken invariant, and the fuzzing engine sees a crash it can tie to the input.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// A snapshot of raw, unowned pointers into the label tree. It holds good only until something in
// the tree is destroyed, so the main loop takes a new one before each step and checkInvariants
// another after it.
struct Live {
    std::vector<LabelSet*> sets;
    std::vector<LabelObject*> objects;
    std::vector<LabelUnit*> units;
};

// Walks sets, then their objects, then their units, and flattens them into three lists. The lists
// lose the parentage: an object chosen from one need not belong to the set chosen from another.
Live walk(LabelManager* manager) {
    Live live;
    auto sets = manager->getLabelSetIterator();
    while (sets.hasMoreElements()) {
        LabelSet* set = sets.getNext();
        live.sets.push_back(set);
        auto objects = set->getLabelObjectIterator();
        while (objects.hasMoreElements()) {
            LabelObject* object = objects.getNext();
            live.objects.push_back(object);
            auto units = object->getLabelUnitIterator();
            while (units.hasMoreElements())
                live.units.push_back(units.getNext());
        }
    }
    return live;
}

// An empty list returns null without reading a byte, so how the following bytes decode depends on
// what the tree holds. One byte is the whole index, so an element past the 256th is out of reach.
template <typename T> T* pick(FuzzInput& in, const std::vector<T*>& from) {
    if (from.empty())
        return nullptr;
    return from[in.byte() % from.size()];
}

// The short table makes names collide often, which is what brings up duplicates and look-ups that
// hit. The modulus must equal the number of entries.
String name(FuzzInput& in) {
    static const char* const names[] = {"",         "a",         "b",        "Z",
                                        "Alpha",    "Beta",      "Noname_0", "Noname_1",
                                        "Noname_2", "Noname_10", "x",        "y"};
    return names[in.byte() % 12];
}

String words(FuzzInput& in) {
    // The space after \xfe ends the hex escape; without it the letters of "bad" would be read as
    // more hex digits. The bytes 0xff and 0xfe never occur in valid UTF-8.
    static const char* const table[] = {"", "Hello", "Αθήνα", "\xff\xfe bad",
                                        "a much longer label text"};
    // Bytes 0 to 199 choose from the table and the other 56 values take up to 40 raw input bytes,
    // which may hold zeros or broken UTF-8.
    uint8_t b = in.byte();
    return b < 200 ? String(table[b % 5]) : in.bytes(40);
}

Vector3 position(FuzzInput& in) {
    // One first byte in eight gives hard floats. Once the input has run out the byte is 0, which
    // takes this branch, and real() then yields 0 three times: the origin.
    if (in.byte() < 32)
        return Vector3(in.real(), in.real(), in.real());
    // Ordinary positions have x and y from -128 to 127 and z from -1020 to 0 in steps of 4, which
    // is ahead of a camera at the origin looking down -z.
    return Vector3(float(int8_t(in.byte())), float(int8_t(in.byte())), -float(in.byte()) * 4.0f);
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// The render buffer's dump file, one a process (4 MiB), removed when the process exits. In
/// memory where there is a tmpfs: the dump is written and synced often.
struct DumpFile {
    // The process id keeps fuzzers running side by side from writing to the same dump.
    const String path = String(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                        "/orvlabel_api_fuzzer_" + std::to_string(::getpid()) + ".bmp";
    ~DumpFile() { ::unlink(path.c_str()); }
};

const String& dumpPath() {
    static const DumpFile file;
    return file.path;
}

const char* imagePath() {
    // The static initialiser writes the picture once, at the first call, and later calls return
    // the same path.
    static String path = [] {
        String p = "/tmp/orvlabel_api_fuzzer_grid.png";
        uint8_t pixels[64 * 32 * 4];
        // Bytes step by 7 and wrap at 256, so the pixels differ and so does their alpha: the first
        // pixel is 0, 7, 14, 21.
        for (size_t i = 0; i < sizeof pixels; ++i)
            pixels[i] = uint8_t(i * 7);
        Image image;
        image.loadDynamicImage(pixels, 64, 32, PF_BYTE_RGBA);
        image.save(p);
        return p;
    }();
    return path.c_str();
}

/// Runs `call`, which may refuse its values: only with Exception ERR_INVALIDPARAMS, and only when
/// `valid` is false. Returns whether the call went through.
template <typename Call> bool refusedUnlessValid(bool valid, Call call) {
    // Checks both directions: a valid value must go through and an invalid one must be refused. An
    // exception of another type is not caught here and leaves the fuzz target.
    try {
        call();
    } catch (const Exception& e) {
        if (e.getNumber() != Exception::ERR_INVALIDPARAMS)
            fail("wrong exception");
        if (valid)
            fail("a valid value was refused");
        return false;
    }
    if (!valid)
        fail("an invalid value was taken");
    return true;
}

// Zero is invalid, and so is NaN, since it fails both comparisons.
bool validFontSize(float size) {
    return size > 0 && size <= LabelUnit::kMaxFontSize;
}

/// A font size from the table of hard floats, or an ordinary one.
float fontSize(FuzzInput& in) {
    // An odd first byte gives a whole size from 0 to 39, where 0 is one to be refused; an even one
    // gives a hard float.
    return in.byte() & 1 ? float(in.byte() % 40) : in.real();
}

/// Font files of every kind, made once: a real font, cut copies of it and paths that are no
/// regular file. Only a few real additions a process, since fontconfig keeps each.
struct FontFiles {
    // This font has to be installed where the fuzzer runs: add() fails the run when the manager
    // refuses it.
    static constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::vector<String> paths;
    std::size_t mayLoad = 0; ///< paths from here on are refused; before, fonts cut late
    std::size_t made = 0;    ///< the first paths are files made here, removed at exit
    // Counts over the whole process and not per input, because the one FontFiles object is static
    // in the entry point.
    int realAdditions = 0;

    // The order of the paths carries meaning: the late cuts come first, then the early cuts and
    // the FIFO, then paths that belong to the system. mayLoad and made are indexes into that
    // order.
    FontFiles() {
        const String base = "/tmp/orvlabel_api_fuzzer_" + std::to_string(::getpid());
        std::ifstream font(kFont, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(font)),
                                std::istreambuf_iterator<char>());
        // Cut late, a font may still hold a usable face; cut early, none.
        for (std::size_t cut : {bytes.size() / 2, bytes.size() - 1, std::size_t(0), std::size_t(12),
                                std::size_t(1000)}) {
            const String path = base + "_cut" + std::to_string(cut) + ".ttf";
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before its path is used.
            std::ofstream(path, std::ios::binary) << bytes.substr(0, std::min(cut, bytes.size()));
            paths.push_back(path);
        }
        // Covers the cuts at half the size and at one byte short, which are indexes 0 and 1.
        mayLoad = 2;
        // Opening a FIFO to read normally blocks until a writer comes, so a loader that opened it
        // without looking at its type would hang. Any leftover is unlinked first because mkfifo
        // fails on an existing path.
        const String fifo = base + "_fifo.ttf";
        ::unlink(fifo.c_str());
        if (::mkfifo(fifo.c_str(), 0600) == 0)
            paths.push_back(fifo);
        // Taken before the system's paths are appended, so the destructor unlinks only what was
        // made here. If mkfifo failed, the FIFO is not in the list and not counted.
        made = paths.size();
        paths.push_back("/dev/zero");
        paths.push_back("/tmp");
        paths.push_back("/nonexistent/font.ttf");
    }
    ~FontFiles() {
        for (std::size_t i = 0; i < made; ++i)
            ::unlink(paths[i].c_str());
    }

    void add(FuzzInput& in, LabelManager* manager) {
        const uint8_t which = in.byte();
        // After four real additions the byte 0xFF falls through and is treated as an index like
        // the others: with nine paths 255 % 9 is 3, the 12-byte cut.
        if (which == 0xFF && realAdditions < 4) {
            ++realAdditions;
            if (!manager->addFontFile(kFont))
                fail("a font file was refused");
            return;
        }
        const std::size_t index = which % paths.size();
        // For the first two paths either answer is accepted; from mayLoad on, being taken is a
        // failure.
        if (manager->addFontFile(paths[index]) && index >= mayLoad)
            fail("a font file without a face, or a path that is no regular file, was taken");
    }
};

/// Host code run when a camera goes: nothing, a frame, the other harness camera destroyed, or the
/// manager deleted.
struct HostileListener : Camera::Listener {
    // The order matters: the entry point makes listeners[i] of kind i by a cast, and case 42
    // chooses one with two bits.
    enum Kind { NOTHING, DRAW, DESTROY_OTHER, DELETE_MANAGER } kind = NOTHING;
    LabelHarness* harness = nullptr;

    void cameraDestroyed(Camera* camera) override {
        switch (kind) {
        case NOTHING:
            break;
        // No exception at all is accepted from this frame, unlike the one drawn in the render
        // buffer's notice, which may be refused with ERR_INVALID_STATE.
        case DRAW:
            try {
                harness->root.renderOneFrame();
            } catch (const Exception&) {
                fail("a frame drawn as a camera goes threw");
            }
            break;
        // Destroying the other camera sends a second notice from within the first. If this
        // listener hears that one too, the harness has cleared both pointers by then, so the
        // nesting ends there.
        case DESTROY_OTHER:
            // The harness forgot the camera going before this listener heard of it.
            if (Camera* other = harness->camera ? harness->camera : harness->spare)
                if (other != camera)
                    harness->scene->destroyCamera(other);
            break;
        // Leaves the main loop's manager pointer dangling. The loop notices by comparing it with
        // the singleton after the step, before it uses the pointer again.
        case DELETE_MANAGER:
            delete LabelTestAccess::singleton();
            break;
        }
    }
};

/// The ray through pixel (x, y) of the last pass's viewport meets the box of one of the quads the
/// null system recorded in that frame (the box picking tests, within rounding).
bool pixelOnADrawnQuad(LabelManager* manager, const NullRenderSystem& system, int x, int y) {
    const Camera* camera = LabelTestAccess::renderer(manager)->getLastCamera();
    const Viewport* viewport = camera ? camera->getViewport() : nullptr;
    if (!viewport)
        return false;
    // Pixels become fractions of the viewport's size, so x = 16 in a viewport 64 wide is 0.25.
    const Ray ray = camera->getCameraToViewportRay(Real(x) / Real(viewport->getActualWidth()),
                                                   Real(y) / Real(viewport->getActualHeight()));
    // Relies on the null system recording its draws, which the entry point turns on for each
    // input.
    for (const DrawRecord& draw : system.getDraws()) {
        if (draw.positions.empty())
            continue;
        AxisAlignedBox box;
        for (const Vector3& corner : draw.positions)
            box.merge(draw.world * corner);
        // The margin is a thousandth of the box's size plus a fixed 1e-4, so an extent of 10 grows
        // by 0.0101 at either end. The fixed part gives a flat quad some thickness for the ray to
        // meet.
        const Vector3 slack = (box.getMaximum() - box.getMinimum()) * 1e-3f + Vector3(1e-4f);
        box.setExtents(box.getMinimum() - slack, box.getMaximum() + slack);
        if (Math::intersects(ray, box).first)
            return true;
    }
    return false;
}

/// The maximum in force when the last pass ran: the count of drawn objects answers for that pass.
struct PassWatch {
    uint64_t passes = 0;
    unsigned int maxAtPass = 300;

    // Lowering the maximum without a new frame must not count as a fault: with 5 labels drawn
    // under 300 and the maximum then set to 2, the 5 are still judged against 300. This holds as
    // long as no step both draws and then changes the maximum.
    void afterStep(LabelManager* manager) {
        uint64_t now = LabelTestAccess::renderer(manager)->getPassCount();
        if (now != passes)
            maxAtPass = manager->getMaxRenderNum();
        passes = now;
    }
};

// Walks the tree afresh, since the step just run may have destroyed what the loop's own snapshot
// points to. `picked` is null unless the step was a pick that hit.
void checkInvariants(LabelManager* manager, LabelUnit* picked, const PassWatch& watch) {
    Live live = walk(manager);
    // The classes' own counts are compared with what can be reached from the manager, so an object
    // that is lost from the tree but still counted shows up here.
    if (LabelObject::getCount() != live.objects.size())
        fail("object count");
    if (LabelUnit::getCount() != live.units.size())
        fail("unit count");
    LabelRenderer* renderer = LabelTestAccess::renderer(manager);
    if (renderer->getCurrRendNum() > watch.maxAtPass)
        fail("drawn above the maximum");
    // Also makes the loop over the drawn part of the list further down stay within its bounds.
    if (renderer->getCurrRendNum() > renderer->getRenderList().size())
        fail("drawn above selected");

    std::set<LabelUnit*> liveUnits(live.units.begin(), live.units.end());
    // Tallies how often each of the 272 cells turns up among the free and the held ones together.
    // The range checks come first because the cell is used as an index here.
    std::vector<int> seen(272, 0);
    for (uint32 cell : renderer->getFreeCells()) {
        if (cell >= 272)
            fail("free cell out of range");
        ++seen[cell];
    }
    for (const auto& [unit, cell] : renderer->getUnitCells()) {
        if (cell >= 272)
            fail("held cell out of range");
        ++seen[cell];
        // The unit is only compared as a pointer until it is known to be alive; the type check
        // after it reads the unit, so the two must stay in this order.
        if (!liveUnits.count(unit))
            fail("a destroyed unit holds a cell");
        if (LabelTestAccess::unitType(unit) != 0)
            fail("a picture unit holds a cell");
    }
    // A tally of 2 means a cell both free and held, or listed twice; 0 means one that was lost. In
    // the glyph mode, where no cell may be held, this demands that all 272 are free.
    for (int n : seen)
        if (n != 1)
            fail("a cell is not in exactly one place");

    // Packed rectangles: held by live text units, inside their pages, never overlapping. The
    // fixed mode's cells in use are the ones held; the glyph mode holds no cell, and each of its
    // units in use is a live text unit.
    if (manager->getCellMode() == LCM_GLYPHS) {
        if (!renderer->getUnitCells().empty())
            fail("a cell held in the glyph mode");
        // Only an upper bound is checked, so a live text unit that is not in use is no fault.
        std::size_t textUnits = 0;
        for (LabelUnit* each : liveUnits)
            textUnits += LabelTestAccess::unitType(each) == 0;
        if (manager->getCellsInUse() > textUnits)
            fail("glyph units in use miscounted");
    } else if (manager->getCellMode() != LCM_PACKED) {
        if (manager->getCellsInUse() != renderer->getUnitCells().size())
            fail("cells in use miscounted");
    } else {
        const TextPageSet& pages = renderer->getPages();
        if (pages.getPageCount() > pages.getMaxPages())
            fail("more pages than the maximum");
        if (manager->getCellsInUse() != pages.getHeldCount())
            fail("rectangles in use miscounted");
        std::vector<std::pair<uint32, PageRect>> rects;
        for (const auto& [unit, held] : pages.getHeld()) {
            if (!liveUnits.count(unit))
                fail("a destroyed unit holds a rectangle");
            // The far edges may touch the border: x 1000 with width 24 ends at 1024 and passes,
            // width 25 does not.
            if (held.page >= pages.getPageCount() || held.rect.x + held.rect.width > 1024 ||
                held.rect.y + held.rect.height > 1024)
                fail("a rectangle outside its page");
            // Compares with the rectangles already collected on the same page. The tests are
            // strict, so neighbours may share an edge: one at x 0 of width 10 and one at x 10 do
            // not overlap.
            for (const auto& [page, other] : rects)
                if (page == held.page && held.rect.x < other.x + other.width &&
                    other.x < held.rect.x + held.rect.width &&
                    held.rect.y < other.y + other.height &&
                    other.y < held.rect.y + held.rect.height)
                    fail("rectangles overlap");
            // Added after the comparison, so a rectangle is never tested against itself.
            rects.emplace_back(held.page, held.rect);
        }
    }

    std::set<LabelObject*> liveObjects(live.objects.begin(), live.objects.end());
    for (LabelObject* object : renderer->getRenderList())
        if (!liveObjects.count(object))
            fail("a destroyed object is in the render list");
    if (picked) {
        if (!liveUnits.count(picked))
            fail("picking returned a dead unit");
        const auto& list = renderer->getRenderList();
        bool drawn = false;
        // The drawn objects are the first getCurrRendNum() entries of the render list; those after
        // them were selected but not drawn.
        for (uint32 i = 0; i < renderer->getCurrRendNum(); ++i)
            drawn = drawn || list[i] == picked->getParentObject();
        if (!drawn)
            fail("picking returned a unit of an object not drawn");
        // A quad has area when it extends along at least two axes: a size of (4, 2, 0) passes, (4,
        // 0, 0) is only a line.
        const Vector3 size = LabelTestAccess::quadMax(picked) - LabelTestAccess::quadMin(picked);
        if (int(size.x != 0) + int(size.y != 0) + int(size.z != 0) < 2)
            fail("picking returned a quad with no area");
    }
}

} // namespace

// Runs one input. The engine, the fonts and the listeners are static and outlive it, so the end of
// the function has to bring the harness back to its starting state and delete the manager;
// otherwise one input would change the result of the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LabelHarness h;
    static FontFiles fonts;
    static HostileListener listeners[4];
    auto& system = static_cast<NullRenderSystem&>(*h.root.getRenderSystem());
    system.setRecording(true); // for the picks' check, and to fuzz the recording itself
    for (int i = 0; i < 4; ++i) {
        listeners[i].kind = HostileListener::Kind(i);
        listeners[i].harness = &h;
    }
    FuzzInput in(data, size);
    bool dumped = false; // a dump writes 4 MiB, the bulk of an input's time: one an input
    // The pointer is used without a null check, here and after each deletion, so the code counts
    // on getSingletonPtr() giving a manager again once the old one is gone.
    LabelManager* manager = LabelManager::getSingletonPtr();
    PassWatch watch;
    int steps = 0;
    // A frame: the drawn list answers for it, or is empty when no label pass ran in it.
    auto frame = [&] {
        // Compares the pass count before and after the frame. The lambda holds `manager` by
        // reference, so it follows the pointer when a step replaces the manager.
        const uint64_t before = LabelTestAccess::renderer(manager)->getPassCount();
        h.root.renderOneFrame();
        if (LabelTestAccess::renderer(manager)->getPassCount() == before &&
            manager->getCurrRendNum() != 0)
            fail("a frame without a label pass left labels to pick");
    };
    // A step that starts with bytes left may run past the end and reads zeros for the rest. The
    // limit of 4000 steps bounds the time a long input can take.
    while (!in.empty() && steps++ < 4000) {
        Live live = walk(manager);
        // The three picks are independent, so later calls may hand a set an object of another set,
        // or an object another's unit. They are read before the operation's byte, whether or not
        // the operation uses them.
        LabelSet* set = pick(in, live.sets);
        LabelObject* object = pick(in, live.objects);
        LabelUnit* unit = pick(in, live.units);
        LabelUnit* picked = nullptr;
        // The modulus must match the number of case labels. Changing it gives existing inputs
        // another meaning.
        switch (in.byte() % 43) {
        case 0:
            try {
                // Roughly half of the sets stay unattached at first; case 25 can attach them
                // later.
                LabelSet* made = manager->createLabelSet(name(in));
                if ((in.byte() & 1) && h.node)
                    h.node->attachObject(made);
            } catch (const Exception& e) {
                if (e.getNumber() != Exception::ERR_DUPLICATE_ITEM)
                    fail("wrong exception");
            }
            break;
        case 1:
            // A miss is fine, but a hit must be one of the sets the walk saw at the start of this
            // step.
            if (LabelSet* found = manager->getLabelSet(name(in)))
                if (std::find(live.sets.begin(), live.sets.end(), found) == live.sets.end())
                    fail("look-up found a stranger");
            break;
        case 2:
            manager->removeLabelSet(name(in));
            break;
        case 3:
            manager->removeLabelSet(in.byte() & 1 ? set : nullptr);
            break;
        case 4:
            // From here on the picked pointers may dangle, as after the other removals; nothing
            // later in the step reads them.
            if (set)
                set->release();
            break;
        case 5:
            // Done for one byte in eight only, so that trees get a chance to grow.
            if ((in.byte() & 7) == 0)
                manager->removeAllLabelSet();
            break;
        case 6:
            if (set)
                (in.byte() & 1) ? set->createLabelObject(name(in)) : set->createLabelObject();
            break;
        case 7:
            if (set) {
                // Three ways to remove an object: by name, by pointer, which may be null or belong
                // to another set, and through the object itself.
                uint8_t how = in.byte() % 3;
                if (how == 0)
                    set->removeLabelObject(name(in));
                else if (how == 1)
                    set->removeLabelObject(object);
                else if (object)
                    object->release();
            }
            break;
        case 8:
            if (set && (in.byte() & 3) == 0)
                set->removeAllLabelObject();
            break;
        case 9:
            if (object)
                object->setPosition(position(in));
            break;
        case 10:
            if (object)
                object->setVisible(in.byte() & 1);
            break;
        case 11:
            if (in.byte() & 1) {
                if (object)
                    object->setNearClipDist(in.distance());
                if (object)
                    object->setFarClipDist(in.distance());
            } else if (set) {
                set->setNearClipDist(in.distance());
                set->setFarClipDist(in.distance());
            }
            break;
        case 12:
            if (object)
                object->setStandOut(in.byte() & 1);
            // One byte in four also changes the decluttering, and its low bits are the switches: 5
            // turns declutter on, overlap off and ignoring placement on. The padding runs from -32
            // to 31.75, so negative values are tried too.
            if (uint8_t how = in.byte(); how < 64) {
                manager->setDeclutter(how & 1);
                manager->setDeclutterPadding(float(int8_t(in.byte())) / 4);
                if (object)
                    object->setPriority(int8_t(in.byte()));
                if (set) {
                    set->setAllowOverlap(how & 2);
                    set->setIgnorePlacement(how & 4);
                }
            }
            break;
        case 13:
            if (set) {
                set->setEnableComDir(in.byte() & 1);
                set->setComDir(float(int8_t(in.byte())), float(int8_t(in.byte())), 0);
            }
            break;
        case 14:
            if (object) {
                const float size = fontSize(in);
                // name() can return the empty string as well, and that also leads to the overload
                // without a name.
                const String unitName = in.byte() & 1 ? name(in) : String();
                const String text = words(in);
                const unsigned long colour = in.u32();
                // A taken name (the automatic ones too) returns its unit, whatever the size; a
                // size out of range makes no unit.
                const unsigned units = object->numLabelUnits();
                try {
                    if (!unitName.empty())
                        object->createLabelUnitByString(unitName, text, "DejaVu Sans", size,
                                                        colour);
                    else
                        object->createLabelUnitByString(text, "DejaVu Sans", size, colour);
                } catch (const Exception& e) {
                    if (e.getNumber() != Exception::ERR_INVALIDPARAMS || validFontSize(size))
                        fail("a valid font size was refused");
                }
                if (!validFontSize(size) && object->numLabelUnits() != units)
                    fail("a unit of an invalid font size was made");
            }
            break;
        case 15:
            if (unit) {
                uint8_t what = in.byte() % 3;
                if (what == 0)
                    unit->setWords(words(in));
                else if (what == 1)
                    unit->setColor(in.u32());
                else
                    unit->setFontName(in.byte() & 1 ? "DejaVu Sans" : "No Such Family");
            }
            break;
        case 16:
            if (unit) {
                unit->setOriginType(LabelUnit::LabelUnitOrigin(in.byte() % 12));
                unit->setOffset(float(int8_t(in.byte())), float(int8_t(in.byte())));
                unit->setEnableOffset(in.byte() & 1);
                unit->setScale(in.real(), in.real(), in.real());
            }
            break;
        case 17:
            if (unit)
                unit->setVisible(in.byte() & 1);
            break;
        case 18:
            if (object) {
                // A release with no unit at hand falls through to the last branch and removes all
                // units of the object.
                uint8_t how = in.byte() % 4;
                if (how == 0)
                    object->removeLabelUnit(name(in));
                else if (how == 1)
                    object->removeLabelUnit(unit);
                else if (how == 2 && unit)
                    unit->release();
                else
                    object->removeAllLabelUnit();
            }
            break;
        case 19:
            // The small range, 0 to 7, makes the maximum bite even with few labels in the scene.
            manager->setMaxRenderNum(in.u16() % (in.byte() & 1 ? 65536 : 8));
            break;
        case 20:
            manager->refleshAll();
            break;
        case 21:
        case 22:
            // Two case labels share this step, which makes frames twice as likely. The direction's
            // z is fixed at -1, so it is never a zero vector; without a camera the frame is still
            // drawn.
            if (h.camera) {
                h.camera->setPosition(float(int8_t(in.byte())), float(int8_t(in.byte())),
                                      float(int8_t(in.byte())));
                h.camera->setDirection(Vector3(float(int8_t(in.byte())) * 0.01f,
                                               float(int8_t(in.byte())) * 0.01f, -1));
            }
            frame();
            break;
        case 23:
            if (in.byte() & 1) {
                // Coordinates run from -8 to 247, so many fall outside the 64 x 48 target, on
                // either side.
                const int x = int(in.byte()) - 8, y = int(in.byte()) - 8;
                picked = manager->intersects(x, y);
                if (picked && !LabelTestAccess::renderer(manager)->getLastCamera())
                    fail("a pixel was picked without the last pass's camera");
                if (picked && !pixelOnADrawnQuad(manager, system, x, y))
                    fail("a picked pixel lies on no quad the frame drew");
            } else if (h.camera) {
                picked = manager->intersects(
                    Ray(h.camera->getDerivedPosition(), h.camera->getDerivedDirection()));
            }
            break;
        case 24:
            // The new manager has its own renderer, so the pass count and maximum remembered for
            // the old one are dropped with it.
            delete manager;
            manager = LabelManager::getSingletonPtr();
            watch = PassWatch();
            break;
        case 25:
            if (set) {
                if (set->isAttached())
                    set->getParentSceneNode()->detachObject(set);
                else if (h.node)
                    h.node->attachObject(set);
            }
            break;
        case 26:
            if (h.node)
                h.node->setVisible(in.byte() & 1);
            break;
        case 27:
            if (object) {
                const char* path = in.byte() & 1 ? imagePath() : "/nonexistent/grid.png";
                LabelUnit* made = object->createLabelUnitByImgFile(
                    name(in), path, in.byte(), in.byte() & 1, in.byte() % 40, in.byte() % 40);
                // The picked unit may be a text unit, so this also asks for a picture on one that
                // was made from words.
                if (made && unit && (in.byte() & 1))
                    unit->setImagePath(path, in.byte());
            }
            break;
        case 28:
            switch (in.byte() % 3) {
            case 0:
                try {
                    manager->setCellMode(LabelCellMode(in.byte() % 4)); // 3: no mode
                } catch (const Exception&) {
                }
                break;
            case 1:
                manager->setMaxRenderPages(in.byte() % 4);
                break;
            default:
                if (unit)
                    unit->setWrapWidth(in.byte() & 1 ? float(in.byte()) : in.f32());
                break;
            }
            break;
        case 29:
            // The camera from the table of hard floats, then a frame.
            if (h.camera) {
                h.camera->setPosition(in.real(), in.real(), in.real());
                h.camera->setDirection(Vector3(in.real(), in.real(), in.real()));
                try {
                    // Only the near distance may be refused. Position and direction are set
                    // outside the try block, so an exception from them would end the run.
                    h.camera->setNearClipDistance(in.real());
                } catch (const Exception& e) {
                    if (e.getNumber() != Exception::ERR_INVALIDPARAMS)
                        fail("wrong exception");
                }
            }
            frame();
            break;
        case 30: {
            // A ray from anywhere, in any direction: one that is not finite meets nothing.
            const Ray ray(Vector3(in.real(), in.real(), in.real()),
                          Vector3(in.real(), in.real(), in.real()));
            picked = manager->intersects(ray);
            // Ray picks are not compared with the recorded quads as pixel picks are; beyond this
            // test they rely on checkInvariants.
            if (picked && (!finite(ray.getOrigin()) || !finite(ray.getDirection())))
                fail("a ray that is not finite picked a unit");
            break;
        }
        case 31:
            // Destroying the camera runs the listeners added in case 42, so a frame may be drawn
            // or the manager deleted inside this call. The harness clears its own pointer in its
            // notice.
            if (h.camera)
                h.destroyCamera();
            else if (h.scene)
                h.makeCamera();
            break;
        case 32:
            if (h.scene && (in.byte() & 3) == 0)
                h.destroyScene();
            else if (!h.scene)
                h.makeScene();
            break;
        case 33:
            if (h.target)
                h.destroyTarget();
            else
                h.makeTarget();
            break;
        case 34:
            if (h.target) {
                // The camera may be null here, so a viewport without one is among the states
                // reached.
                if (h.target->getNumViewports() > 0)
                    h.target->removeViewport(0);
                else
                    h.target->addViewport(h.camera);
            }
            break;
        case 35: {
            // The notice may re-enter: change words, draw a frame, destroy the manager.
            const uint8_t how = in.byte() % 4;
            // The order of the two tests matters: `dumped` is set only when the first lets the
            // step through, so a skipped step does not use up the input's one dump.
            if ((in.byte() & 3) != 0 || std::exchange(dumped, true))
                break;
            LabelUnit* changed = unit;
            manager->setRenderBufDumpPath(dumpPath());
            manager->setNoticeHandler([&, how, changed](const String&) {
                if (how == 1 && changed)
                    changed->setWords("changed in the notice");
                // 0 does nothing, 1 changes the words and draws, 2 only draws, and 3 deletes the
                // manager while its own saveRenderBuf is still running.
                if (how == 1 || how == 2) {
                    try {
                        h.root.renderOneFrame();
                    } catch (const Exception& e) {
                        if (e.getNumber() != Exception::ERR_INVALID_STATE)
                            fail("wrong exception");
                    }
                }
                if (how == 3)
                    delete manager;
            });
            try {
                manager->saveRenderBuf();
            } catch (const Exception&) {
                fail("saving the render buffer failed");
            }
            if (how == 3) {
                manager = LabelManager::getSingletonPtr();
                watch = PassWatch();
            } else {
                // Replaces the handler before this step ends, because the old one keeps a pointer
                // to a unit that a later step may destroy.
                manager->setNoticeHandler([](const String&) {});
            }
            break;
        }
        case 36:
            if (object) {
                object->setPosition(position(in));
                object->setNearClipDist(in.real());
                object->setFarClipDist(in.real());
            }
            break;
        case 37:
            if (in.byte() & 1) {
                const int mode = in.byte() % 3;
                refusedUnlessValid(mode < 2, [&] { manager->setSizeMode(LabelSizeMode(mode)); });
            } else {
                // The ordinary ratios are sixteenths from 0 to 15.94, valid from byte 4 (0.25) to
                // byte 128 (8). NaN fails both comparisons and so must be refused.
                const float ratio = in.byte() & 1 ? float(in.byte()) / 16 : in.real();
                refusedUnlessValid(ratio >= 0.25f && ratio <= 8.0f,
                                   [&] { manager->setPixelRatio(ratio); });
            }
            break;
        case 38:
            if (unit) {
                const unsigned long colour = in.u32();
                // Whole values from 0 to 11 fall on both sides of the outline's limit of 8; real()
                // adds negatives, NaN and infinities.
                const float a = in.byte() & 1 ? float(in.byte() % 12) : in.real();
                const float b = in.byte() & 1 ? float(in.byte() % 12) : in.real();
                const float most = std::numeric_limits<float>::max();
                switch (in.byte() % 4) {
                case 0:
                    refusedUnlessValid(a >= 0 && a <= 8, [&] { unit->setOutline(colour, a); });
                    break;
                case 1:
                    // Comparing with the largest finite float rules out infinity, and NaN fails
                    // the comparisons as well.
                    refusedUnlessValid(a >= 0 && a <= most && b >= 0 && b <= most,
                                       [&] { unit->setBackground(colour, a, b); });
                    break;
                case 2:
                    // The test and the call use the same a / 12, so rounding cannot make them
                    // disagree. The whole values give 0 to 11/12, all valid; the refused ones come
                    // from real().
                    refusedUnlessValid(a / 12 >= 0 && a / 12 <= 1,
                                       [&] { unit->setOpacity(a / 12); });
                    break;
                default: {
                    const float size = fontSize(in);
                    refusedUnlessValid(validFontSize(size), [&] { unit->setFontSize(size); });
                    break;
                }
                }
            }
            break;
        case 39:
            fonts.add(in, manager);
            break;
        case 40:
            if (set)
                set->setDepthCheck(in.byte() & 1);
            break;
        case 41: {
            static const std::size_t caps[] = {
                0, 1, 2047, 2048, 4096, 1 << 20, std::size_t(1) << 40, SIZE_MAX};
            manager->setMaxPicturePixels(caps[in.byte() % 8]);
            // Whatever was asked for, up to SIZE_MAX, the cap that is read back must not exceed
            // the engine's own limit.
            if (manager->getMaxPicturePixels() > Image::MAX_PIXELS)
                fail("a picture cap above the engine's");
            manager->setReleasePictures(in.byte() & 1);
            break;
        }
        case 42: {
            // Camera listeners: a spare camera to destroy, and host code that runs as one goes.
            const uint8_t how = in.byte();
            // The bits of `how` choose: two for the listener, then spare or main camera, remove or
            // add, and a viewport for a new spare; the top three give its z-order. So 0x36 with no
            // spare yet makes one, with a viewport at z-order 2.
            HostileListener& listener = listeners[how % 4];
            Camera* camera = (how & 4) ? h.spare : h.camera;
            if (how & 8) {
                if (camera)
                    camera->removeListener(&listener);
            } else if (camera) {
                camera->addListener(&listener);
            } else if ((how & 4) && h.scene) {
                // Made through newCamera() so that the harness is its first listener. This step
                // only creates the spare; a later one can add a hostile listener to it.
                h.spare = h.newCamera();
                const int zOrder = 1 + (how >> 5);
                if (h.target && (how & 16)) {
                    try {
                        h.target->addViewport(h.spare, zOrder, 0.5f, 0.5f, 0.5f, 0.5f);
                    } catch (const Exception& e) {
                        if (e.getNumber() != Exception::ERR_DUPLICATE_ITEM)
                            fail("wrong exception");
                        // A z-order already taken means that the target has at least one viewport,
                        // so index 0 exists and the spare can be given to it.
                        h.target->getViewport(0)->setCamera(h.spare);
                    }
                }
            }
            break;
        }
        }
        // Host code in a notice may have deleted the manager.
        if (LabelTestAccess::singleton() != manager) {
            manager = LabelManager::getSingletonPtr();
            watch = PassWatch();
        }
        // Must come before the check, which judges the drawn count against the maximum recorded
        // here.
        watch.afterStep(manager);
        checkInvariants(manager, picked, watch);
    }
    // The hostile listeners go first, because restore() destroys the spare camera and their
    // notices could then delete the manager that is deleted again below.
    for (HostileListener& listener : listeners)
        for (Camera* camera : {h.camera, h.spare})
            if (camera)
                camera->removeListener(&listener);
    h.restore();
    delete manager;
    // With the manager gone no object or unit may remain, so the next input starts from counts of
    // zero.
    if (LabelObject::getCount() != 0 || LabelUnit::getCount() != 0)
        fail("tree left behind");
    return 0;
}
