#pragma once
#include "Orv/Prerequisites.h"

#include <functional>

namespace Orv {

/// Severity of a message; LL_NONE silences the log.
enum LogLevel { LL_DEBUG = 0, LL_INFO = 1, LL_WARNING = 2, LL_ERROR = 3, LL_NONE = 4 };

/// The engine's log: messages at or above the level go to the sink, stderr by default.
class ORV_EXPORT Log {
public:
    /// Receives every message that passes the level.
    using Sink = std::function<void(LogLevel, const String&)>;

    /// Sends the text to the sink when the level is at or above the log's.
    static void message(LogLevel level, const String& text);
    /// Messages below the level are dropped; LL_WARNING at first.
    static void setLevel(LogLevel level);
    /// See setLevel().
    static LogLevel getLevel();
    /// An empty sink restores stderr.
    static void setSink(Sink sink);
};

} // namespace Orv
