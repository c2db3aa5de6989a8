// UTF-16 conversion shared by the tree and the renderer; depends on neither.
#pragma once

#include "Orv/Prerequisites.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orv {

/// Null-terminated UTF-16 copy of UTF-8 `text`, owned by the caller (free with delete[]), or null
/// when the buffer cannot be obtained. Each maximal ill-formed subpart becomes one U+FFFD.
uint16_t* utf8ToUtf16(const std::string& text);

/// UTF-8 form of null-terminated UTF-16 `text`, read up to `maxUnits` code units without
/// splitting a surrogate pair; unpaired surrogates become U+FFFD. Null gives an empty string.
std::string utf16ToUtf8(const uint16_t* text, size_t maxUnits = SIZE_MAX);

} // namespace Orv
