// The named constants of Vector2, Vector3 and Vector4 (the rest is inline in their headers).
#include "Orv/ColourValue.h"
#include "Orv/Vector2.h"
#include "Orv/Vector3.h"
#include "Orv/Vector4.h"

namespace Orv {

const Vector2 Vector2::ZERO(0, 0);
const Vector2 Vector2::UNIT_X(1, 0);
const Vector2 Vector2::UNIT_Y(0, 1);

const Vector3 Vector3::ZERO(0, 0, 0);
const Vector3 Vector3::UNIT_X(1, 0, 0);
const Vector3 Vector3::UNIT_Y(0, 1, 0);
const Vector3 Vector3::UNIT_Z(0, 0, 1);
const Vector3 Vector3::NEGATIVE_UNIT_X(-1, 0, 0);
const Vector3 Vector3::NEGATIVE_UNIT_Y(0, -1, 0);
const Vector3 Vector3::NEGATIVE_UNIT_Z(0, 0, -1);
const Vector3 Vector3::UNIT_SCALE(1, 1, 1);

const Vector4 Vector4::ZERO(0, 0, 0, 0);

const ColourValue ColourValue::Black(0, 0, 0);
const ColourValue ColourValue::White(1, 1, 1);
const ColourValue ColourValue::Red(1, 0, 0);
const ColourValue ColourValue::Green(0, 1, 0);
const ColourValue ColourValue::Blue(0, 0, 1);

namespace {
uint32 toByte(float v) {
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return uint32(v * 255.0f + 0.5f);
}
} // namespace

uint32 ColourValue::getAsBytesRGBA() const {
    // Little-endian word whose memory bytes are R, G, B, A.
    return toByte(r) | (toByte(g) << 8) | (toByte(b) << 16) | (toByte(a) << 24);
}

} // namespace Orv
