#pragma once
// Four floats, or four lanes of a test, worked on at once: the vectors of the compiler (GCC and
// Clang), which the target's vector unit carries out lane by lane, each lane rounded as the
// scalar operation would be.
#include <cstdint>

namespace Orv {

typedef float Float4 __attribute__((vector_size(16)));
/// A test's lanes: -1 where it holds, 0 where not.
typedef int32_t Int4 __attribute__((vector_size(16)));

inline Float4 splat(float v) {
    return Float4{v, v, v, v};
}

} // namespace Orv
