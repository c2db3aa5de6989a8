#pragma once
#include "Orv/Prerequisites.h"

#include <functional>

namespace Orv {

enum LogLevel { LL_DEBUG = 0, LL_INFO = 1, LL_WARNING = 2, LL_ERROR = 3, LL_NONE = 4 };

/// The engine's log: messages at or above the level go to the sink, stderr by default.
class ORV_EXPORT Log {
public:
    using Sink = std::function<void(LogLevel, const String&)>;

    static void message(LogLevel level, const String& text);
    static void setLevel(LogLevel level);
    static LogLevel getLevel();
    /// An empty sink restores stderr.
    static void setSink(Sink sink);
};

} // namespace Orv
