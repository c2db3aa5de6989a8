// ManualResourceLoader's out-of-line destructor, so that its vtable has one home.
#include "Orv/Resource.h"

namespace Orv {

ManualResourceLoader::~ManualResourceLoader() = default;

} // namespace Orv
