// How every label material's first pass is set up: pictures of the tree's units and the
// renderer's pages draw alike (see the .cpp); tree and render both use it.
#pragma once

#include "Orv/Prerequisites.h"

namespace Orv {

class Pass;

/// Sets `pass` up for labels: texture `textureName` in unit 0, alpha blending, no depth write or
/// check, no lighting. `pass` is not owned.
void setUpLabelPass(Pass* pass, const String& textureName);

} // namespace Orv
