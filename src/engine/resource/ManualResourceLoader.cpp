#include "Orv/Resource.h"

namespace Orv {

ManualResourceLoader::~ManualResourceLoader() = default;

} // namespace Orv
