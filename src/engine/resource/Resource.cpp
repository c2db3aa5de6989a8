// Resource: the name, group and load state every managed resource has.
#include "Orv/Resource.h"

namespace Orv {

Resource::~Resource() = default;

} // namespace Orv
