#pragma once
// The checks of the distance rules' setters: each failure throws Exception (ERR_INVALIDPARAMS)
// naming the value and the reason, before anything is stored.
#include "OrvLabel/OrvLabelDistanceRule.h"

namespace Orv {

/// A rule from the setter's values, switched on. Distances and values must be finite and not
/// negative, far above near; values at most `maxValue` too. `source` names the setter.
LabelDistanceRule checkedDistanceRule(float nearDistance, float nearValue, float farDistance,
                                      float farValue, float maxValue, const char* source);
/// `value` when finite and not negative; `what` names it in the message.
float checkedLength(float value, const char* what, const char* source);

} // namespace Orv
