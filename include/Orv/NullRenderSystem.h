#pragma once
#include "Orv/RenderOperation.h"
#include "Orv/RenderSystem.h"
#include "Orv/Vector2.h"

namespace Orv {

/// One draw as the null render system saw it.
struct DrawRecord {
    const Pass* pass = nullptr; ///< not owned; valid while its material lives
    String materialName;        ///< the pass's material; empty without one
    /// As the operation gave it.
    RenderOperation::OperationType operationType = RenderOperation::OT_TRIANGLE_LIST;
    Matrix4 world;                  ///< the renderable's world transform
    std::vector<Vector3> positions; ///< copies, in the renderable's own space
    std::vector<Vector2> texCoords; ///< set 0; empty when the vertices have none
    std::vector<uint32> colours; ///< bytes R, G, B, A in memory; empty when the vertices have none
    std::vector<uint32> rimColours; ///< the second colours, as `colours`
    /// The third texture coordinate (an array texture's layer); empty for two coordinates.
    std::vector<float> layers;
    /// The fourth texture coordinate (the pass's texture unit it samples); empty for fewer.
    std::vector<float> units;
};

/// Accepts every call and draws nothing. Keeps the draws of the current frame (cleared when a
/// frame starts) while recording is on; targets read back as their viewports' clear colour.
class ORV_EXPORT NullRenderSystem : public RenderSystem {
public:
    /// "null".
    const String& getName() const override;
    void _initialiseTarget(OffscreenTarget* target) override;
    /// Accepted: a host target reads back as an offscreen one does.
    void _initialiseHostTarget(HostTarget* target) override;
    std::unique_ptr<RenderWindow> _createRenderWindow(const String& name, unsigned int width,
                                                      unsigned int height,
                                                      const String& title) override;
    /// Resets the counts and forgets the previous frame's draws.
    void _beginFrame() override;
    void _beginViewport(Viewport* viewport) override;
    /// Ignored.
    void _setViewProjection(const Matrix4& view, const Matrix4& projection) override;
    void _render(const Pass& pass, const RenderOperation& op, const Matrix4& world) override;
    void _endViewport() override;
    void _readPixels(const RenderTarget* target, std::vector<uint8>& rgba) override;

    /// The draws since the frame started (or clearDraws()), in order; valid until the next draw.
    const std::vector<DrawRecord>& getDraws() const { return mDraws; }
    /// Forgets the draws kept so far.
    void clearDraws() { mDraws.clear(); }
    /// Off: draws are counted but not kept (no memory traffic per draw).
    void setRecording(bool recording) { mRecording = recording; }

private:
    std::vector<DrawRecord> mDraws;
    bool mRecording = true;
};

} // namespace Orv
