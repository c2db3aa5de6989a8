// The label API as a state machine: bytes decode into operations on the tree, the renderer, the
// engine objects it draws through (cameras, viewports, targets, scenes) and the frame loop; after
// every step the tree, the counters and the cell pool must agree, and picks answer only for what
// the last frame drew.
#include "FuzzInput.h"
#include "LabelHarness.h"
#include "LabelTestAccess.h"
#include "render/TextPageSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unistd.h>

using namespace Orv;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

struct Live {
    std::vector<LabelSet*> sets;
    std::vector<LabelObject*> objects;
    std::vector<LabelUnit*> units;
};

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

template <typename T> T* pick(FuzzInput& in, const std::vector<T*>& from) {
    if (from.empty())
        return nullptr;
    return from[in.byte() % from.size()];
}

String name(FuzzInput& in) {
    static const char* const names[] = {"",         "a",         "b",        "Z",
                                        "Alpha",    "Beta",      "Noname_0", "Noname_1",
                                        "Noname_2", "Noname_10", "x",        "y"};
    return names[in.byte() % 12];
}

String words(FuzzInput& in) {
    static const char* const table[] = {"", "Hello", "Αθήνα", "\xff\xfe bad",
                                        "a much longer label text"};
    uint8_t b = in.byte();
    return b < 200 ? String(table[b % 5]) : in.bytes(40);
}

Vector3 position(FuzzInput& in) {
    if (in.byte() < 32)
        return Vector3(in.real(), in.real(), in.real());
    return Vector3(float(int8_t(in.byte())), float(int8_t(in.byte())), -float(in.byte()) * 4.0f);
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const String& dumpPath() {
    // In memory where there is a tmpfs: the dump is written and synced often.
    static const String path = String(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                               "/orvlabel_api_fuzzer_" + std::to_string(::getpid()) + ".bmp";
    return path;
}

const char* imagePath() {
    static String path = [] {
        String p = "/tmp/orvlabel_api_fuzzer_grid.png";
        uint8_t pixels[64 * 32 * 4];
        for (size_t i = 0; i < sizeof pixels; ++i)
            pixels[i] = uint8_t(i * 7);
        Image image;
        image.loadDynamicImage(pixels, 64, 32, PF_BYTE_RGBA);
        image.save(p);
        return p;
    }();
    return path.c_str();
}

/// The maximum in force when the last pass ran: the count of drawn objects answers for that pass.
struct PassWatch {
    uint64_t passes = 0;
    unsigned int maxAtPass = 300;

    void afterStep(LabelManager* manager) {
        uint64_t now = LabelTestAccess::renderer(manager)->getPassCount();
        if (now != passes)
            maxAtPass = manager->getMaxRenderNum();
        passes = now;
    }
};

void checkInvariants(LabelManager* manager, LabelUnit* picked, const PassWatch& watch) {
    Live live = walk(manager);
    if (LabelObject::getCount() != live.objects.size())
        fail("object count");
    if (LabelUnit::getCount() != live.units.size())
        fail("unit count");
    LabelRenderer* renderer = LabelTestAccess::renderer(manager);
    if (renderer->getCurrRendNum() > watch.maxAtPass)
        fail("drawn above the maximum");
    if (renderer->getCurrRendNum() > renderer->getRenderList().size())
        fail("drawn above selected");

    std::set<LabelUnit*> liveUnits(live.units.begin(), live.units.end());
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
        if (!liveUnits.count(unit))
            fail("a destroyed unit holds a cell");
        if (LabelTestAccess::unitType(unit) != 0)
            fail("a picture unit holds a cell");
    }
    for (int n : seen)
        if (n != 1)
            fail("a cell is not in exactly one place");

    // Packed rectangles: held by live text units, inside their pages, never overlapping.
    const TextPageSet& pages = renderer->getPages();
    if (pages.getPageCount() > pages.getMaxPages())
        fail("more pages than the maximum");
    if (manager->getCellMode() == LCM_PACKED && manager->getCellsInUse() != pages.getHeldCount())
        fail("rectangles in use miscounted");
    std::vector<std::pair<uint32, PageRect>> rects;
    for (const auto& [unit, held] : pages.getHeld()) {
        if (!liveUnits.count(unit))
            fail("a destroyed unit holds a rectangle");
        if (held.page >= pages.getPageCount() || held.rect.x + held.rect.width > 1024 ||
            held.rect.y + held.rect.height > 1024)
            fail("a rectangle outside its page");
        for (const auto& [page, other] : rects)
            if (page == held.page && held.rect.x < other.x + other.width &&
                other.x < held.rect.x + held.rect.width && held.rect.y < other.y + other.height &&
                other.y < held.rect.y + held.rect.height)
                fail("rectangles overlap");
        rects.emplace_back(held.page, held.rect);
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
        for (uint32 i = 0; i < renderer->getCurrRendNum(); ++i)
            drawn = drawn || list[i] == picked->getParentObject();
        if (!drawn)
            fail("picking returned a unit of an object not drawn");
        const Vector3 size = LabelTestAccess::quadMax(picked) - LabelTestAccess::quadMin(picked);
        if (int(size.x != 0) + int(size.y != 0) + int(size.z != 0) < 2)
            fail("picking returned a quad with no area");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LabelHarness h;
    FuzzInput in(data, size);
    LabelManager* manager = LabelManager::getSingletonPtr();
    PassWatch watch;
    int steps = 0;
    // A frame: the drawn list answers for it, or is empty when no label pass ran in it.
    auto frame = [&] {
        const uint64_t before = LabelTestAccess::renderer(manager)->getPassCount();
        h.root.renderOneFrame();
        if (LabelTestAccess::renderer(manager)->getPassCount() == before &&
            manager->getCurrRendNum() != 0)
            fail("a frame without a label pass left labels to pick");
    };
    while (!in.empty() && steps++ < 4000) {
        Live live = walk(manager);
        LabelSet* set = pick(in, live.sets);
        LabelObject* object = pick(in, live.objects);
        LabelUnit* unit = pick(in, live.units);
        LabelUnit* picked = nullptr;
        switch (in.byte() % 37) {
        case 0:
            try {
                LabelSet* made = manager->createLabelSet(name(in));
                if ((in.byte() & 1) && h.node)
                    h.node->attachObject(made);
            } catch (const Exception& e) {
                if (e.getNumber() != Exception::ERR_DUPLICATE_ITEM)
                    fail("wrong exception");
            }
            break;
        case 1:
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
            if (set)
                set->release();
            break;
        case 5:
            if ((in.byte() & 7) == 0)
                manager->removeAllLabelSet();
            break;
        case 6:
            if (set)
                (in.byte() & 1) ? set->createLabelObject(name(in)) : set->createLabelObject();
            break;
        case 7:
            if (set) {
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
                float fontSize = float(in.byte() % 40);
                if (in.byte() & 1)
                    object->createLabelUnitByString(name(in), words(in), "DejaVu Sans", fontSize,
                                                    in.u32());
                else
                    object->createLabelUnitByString(words(in), "DejaVu Sans", fontSize, in.u32());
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
            manager->setMaxRenderNum(in.u16() % (in.byte() & 1 ? 65536 : 8));
            break;
        case 20:
            manager->refleshAll();
            break;
        case 21:
        case 22:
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
                picked = manager->intersects(int(in.byte()) - 8, int(in.byte()) - 8);
                if (picked && !LabelTestAccess::renderer(manager)->getLastCamera())
                    fail("a pixel was picked without the last pass's camera");
            } else if (h.camera) {
                picked = manager->intersects(
                    Ray(h.camera->getDerivedPosition(), h.camera->getDerivedDirection()));
            }
            break;
        case 24:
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
                if (made && unit && (in.byte() & 1))
                    unit->setImagePath(path, in.byte());
            }
            break;
        case 28:
            switch (in.byte() % 3) {
            case 0:
                try {
                    manager->setCellMode(LabelCellMode(in.byte() % 3));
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
            if (picked && (!finite(ray.getOrigin()) || !finite(ray.getDirection())))
                fail("a ray that is not finite picked a unit");
            break;
        }
        case 31:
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
                if (h.target->getNumViewports() > 0)
                    h.target->removeViewport(0);
                else
                    h.target->addViewport(h.camera);
            }
            break;
        case 35: {
            // The notice may re-enter: change words, draw a frame, destroy the manager.
            const uint8_t how = in.byte() % 4;
            LabelUnit* changed = unit;
            manager->setRenderBufDumpPath(dumpPath());
            manager->setNoticeHandler([&, how, changed](const String&) {
                if (how == 1 && changed)
                    changed->setWords("changed in the notice");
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
        }
        watch.afterStep(manager);
        checkInvariants(manager, picked, watch);
    }
    h.restore();
    delete manager;
    if (LabelObject::getCount() != 0 || LabelUnit::getCount() != 0)
        fail("tree left behind");
    return 0;
}
