// NullRenderSystem: accepts every call, draws nothing and records each draw (pass, material,
// vertices), checking the vertices as the gl system does; logic tests run on it.
#include "Orv/NullRenderSystem.h"

#include "scene/DrawnVertices.h"

#include "Orv/ColourValue.h"
#include "Orv/Exception.h"
#include "Orv/HardwareBuffer.h"
#include "Orv/HostTarget.h"
#include "Orv/Material.h"
#include "Orv/RenderTarget.h"
#include "Orv/VertexData.h"
#include "Orv/Viewport.h"

#include <algorithm>
#include <cstring>

namespace Orv {

namespace {

const String kName = "null";

// What a target shows: black until a viewport clears part of it. Owned by the target.
class NullTargetData : public RenderSystemData {
public:
    std::vector<uint32> pixels; ///< bytes R, G, B, A, top row first; empty until the first clear
};

// Returns the target's pixel record, making one on first use or when the target holds render data
// of another type, which is then replaced. The reference is good only as long as the target keeps
// that data.
NullTargetData& targetData(RenderTarget* target) {
    auto data = dynamic_cast<NullTargetData*>(target->_getRenderData());
    if (!data) {
        auto made = std::make_unique<NullTargetData>();
        // The raw pointer is taken before the move, after which made is null and the target owns
        // the object.
        data = made.get();
        target->_setRenderData(std::move(made));
    }
    return *data;
}

// Copies one element of every drawn vertex; nothing when the vertices have no such element.
template <typename T>
void copyElement(const VertexElementReader& element, std::size_t count, std::vector<T>& out) {
    if (!element.first)
        return;
    // T must be no larger than the element as stored, since sizeof(T) bytes are read from each
    // vertex. memcpy puts no demand on how the element is aligned in the vertex.
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&out[i], element.at(i), sizeof(T));
}

} // namespace

const String& NullRenderSystem::getName() const {
    return kName;
}

// Attaches the record early, but with no pixels yet: they are allocated by the first viewport that
// clears.
void NullRenderSystem::_initialiseTarget(OffscreenTarget* target) {
    targetData(target);
}

void NullRenderSystem::_initialiseHostTarget(HostTarget* target) {
    targetData(target);
}

std::unique_ptr<RenderWindow> NullRenderSystem::_createRenderWindow(const String& name,
                                                                    unsigned int, unsigned int,
                                                                    const String&) {
    // The request fails with an exception, so code that runs on this system has to draw to
    // offscreen or host targets.
    ORV_EXCEPT(Exception::ERR_NOT_IMPLEMENTED,
               "The null render system opens no windows (asked for '" + name + "')",
               "NullRenderSystem::_createRenderWindow");
}

void NullRenderSystem::_beginFrame() {
    RenderSystem::_beginFrame();
    // The records of a frame stay readable after it ends, until the next frame begins.
    mDraws.clear();
}

// The only place where this system changes pixels, as draws leave none. A viewport that does not
// clear keeps what the target showed before.
void NullRenderSystem::_beginViewport(Viewport* viewport) {
    if (!viewport->getClearEveryFrame())
        return;
    RenderTarget* target = viewport->getTarget();
    NullTargetData& data = targetData(target);
    std::size_t width = target->getWidth(), height = target->getHeight();
    // The first clear blackens the whole target, so that the part outside the viewport has a
    // defined colour.
    if (data.pixels.empty())
        data.pixels.assign(width * height, ColourValue::Black.getAsBytesRGBA());
    // The rectangle is cut to the target, as a viewport may reach past its edges. On a target 100
    // wide, a viewport at -10 with width 50 fills columns 0 to 39; one that starts at 150 gets
    // left = right = 100 and fills nothing.
    std::size_t left = std::size_t(std::clamp(viewport->getActualLeft(), 0, int(width)));
    std::size_t top = std::size_t(std::clamp(viewport->getActualTop(), 0, int(height)));
    // The lower bound is left, not 0, so that right cannot fall below it and the fill below cannot
    // run backwards. The bottom edge is treated the same way against top.
    std::size_t right = std::size_t(
        std::clamp(viewport->getActualLeft() + viewport->getActualWidth(), int(left), int(width)));
    std::size_t bottom = std::size_t(
        std::clamp(viewport->getActualTop() + viewport->getActualHeight(), int(top), int(height)));
    uint32 colour = viewport->getBackgroundColour().getAsBytesRGBA();
    for (std::size_t y = top; y < bottom; ++y)
        std::fill(data.pixels.begin() + std::ptrdiff_t(y * width + left),
                  data.pixels.begin() + std::ptrdiff_t(y * width + right), colour);
}

void NullRenderSystem::_setViewProjection(const Matrix4&, const Matrix4&) {}

// The draw is counted even with recording off, but then its vertices are neither checked nor
// copied.
void NullRenderSystem::_render(const Pass& pass, const RenderOperation& op, const Matrix4& world) {
    ++mStats.drawsSubmitted;
    if (!mRecording)
        return;
    DrawRecord record;
    // Only the address is kept, so it must not be followed once the pass is gone. The material
    // name and the vertices are copied and outlive their sources.
    record.pass = &pass;
    // A pass without a technique, or a technique without a material, is accepted and leaves the
    // name unset.
    if (const Technique* technique = pass.getParent())
        if (const Material* material = technique->getParent())
            record.materialName = material->getName();
    record.operationType = op.operationType;
    record.world = world;
    // Checked as the gl system checks what it draws, so faults show in tests on this system too.
    if (op.vertexData) {
        // The reading comes before the record is stored, so if it throws, mDraws gains no entry,
        // though the draw has been counted.
        const DrawnVertices drawn = readDrawnVertices(*op.vertexData, "NullRenderSystem::_render");
        copyElement(drawn.positions, drawn.count, record.positions);
        copyElement(drawn.texCoords, drawn.count, record.texCoords);
        copyElement(drawn.colours, drawn.count, record.colours);
        copyElement(drawn.rimColours, drawn.count, record.rimColours);
        // The layer is the third float of the texture coordinate element, 8 bytes in, after u and
        // v. A copy of the reader is shifted, so drawn.texCoords still points at the start for the
        // units below.
        if (drawn.texLayers) {
            VertexElementReader layers = drawn.texCoords;
            layers.first += 2 * sizeof(float);
            copyElement(layers, drawn.count, record.layers);
        }
        // The unit is the fourth float, 12 bytes into the same element.
        if (drawn.texUnits) {
            VertexElementReader units = drawn.texCoords;
            units.first += 3 * sizeof(float);
            copyElement(units, drawn.count, record.units);
        }
    }
    mDraws.push_back(std::move(record));
}

void NullRenderSystem::_endViewport() {}

// Fills rgba with 4 bytes per pixel, rows from the top, and replaces its former size. It attaches
// no data to the target, which is const here.
void NullRenderSystem::_readPixels(const RenderTarget* target, std::vector<uint8>& rgba) {
    std::size_t count = std::size_t(target->getWidth()) * target->getHeight();
    rgba.resize(count * 4);
    auto data = dynamic_cast<const NullTargetData*>(target->_getRenderData());
    // A target that was not cleared yet, or whose pixel count differs from its present size, reads
    // as black.
    if (data && data->pixels.size() == count) {
        std::memcpy(rgba.data(), data->pixels.data(), count * 4);
        return;
    }
    uint32 black = ColourValue::Black.getAsBytesRGBA();
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(rgba.data() + i * 4, &black, 4);
}

} // namespace Orv
