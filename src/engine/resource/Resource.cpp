#include "Orv/Resource.h"

namespace Orv {

Resource::~Resource() = default;

} // namespace Orv
