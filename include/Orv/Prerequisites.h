#pragma once
// Common types, forward declarations and the export macro of the engine and the label library.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define ORV_EXPORT __attribute__((visibility("default")))

namespace Orv {

using Real = float;
using String = std::string;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using int32 = std::int32_t;

class AxisAlignedBox;
class Camera;
class ColourValue;
class Exception;
class FrameListener;
class HardwareBuffer;
class HardwareBufferManager;
class HardwarePixelBuffer;
class HardwareVertexBuffer;
class Image;
class Light;
class ManualObject;
class Material;
class MaterialManager;
class Matrix4;
class MovableObject;
class MovableObjectManualRender;
class Node;
class HostTarget;
class OffscreenTarget;
class Pass;
class Plane;
class Quaternion;
class Ray;
class Renderable;
class RenderOperation;
class RenderQueue;
class RenderSystem;
class RenderTarget;
class RenderWindow;
class Resource;
class ResourceGroupManager;
class Root;
class SceneManager;
class SceneNode;
class Sphere;
class Technique;
class Texture;
class TextureManager;
class TextureUnitState;
class Vector2;
class Vector3;
class Vector4;
class VertexBufferBinding;
class VertexData;
class VertexDeclaration;
class Viewport;

/// Shared handles: reference counted, empty (null) when they refer to nothing.
using TexturePtr = std::shared_ptr<Texture>;
using MaterialPtr = std::shared_ptr<Material>;
using HardwareVertexBufferSharedPtr = std::shared_ptr<HardwareVertexBuffer>;
using HardwarePixelBufferSharedPtr = std::shared_ptr<HardwarePixelBuffer>;

/// The engine has no lighting; renderables still report the (empty) list of lights they use.
using LightList = std::vector<Light*>;

} // namespace Orv
