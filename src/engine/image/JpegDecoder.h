#pragma once
// JPEG decoding with libjpeg-turbo, which checks its input where the single-file decoder does not.
#include "Orv/Prerequisites.h"

#include <functional>

namespace Orv {

/// Whether the data starts like a JPEG stream (a start-of-image marker).
bool looksLikeJpeg(const uint8* data, std::size_t size);

/// Decodes to bytes R, G, B, A, rows top first, into a new[] buffer the caller owns. `refuse`
/// is asked about the size before any pixel memory is taken and returns the reason to refuse, or
/// empty. On failure (corrupt or truncated data, a refused size) returns null with the reason.
uint8* decodeJpeg(const uint8* data, std::size_t size, std::size_t& width, std::size_t& height,
                  const std::function<String(int width, int height)>& refuse, String& reason);

} // namespace Orv
