#pragma once
// The whole label API.
#include "OrvLabel/OrvLabelAnchor.h"
#include "OrvLabel/OrvLabelDistanceRule.h"
#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"
