// Log: messages at or above the chosen level to stderr or the host's handler.
#include "Orv/Log.h"

#include <cstdio>

namespace Orv {

namespace {

struct LogState {
    LogLevel level = LL_WARNING;
    Log::Sink sink;
};

LogState& state() {
    // Built on the first call, so code that logs while other statics are still being constructed
    // finds a ready state.
    static LogState s;
    return s;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LL_DEBUG:
        return "debug";
    case LL_INFO:
        return "info";
    case LL_WARNING:
        return "warning";
    case LL_ERROR:
        return "error";
    default:
        return "";
    }
}

} // namespace

void Log::message(LogLevel level, const String& text) {
    LogState& s = state();
    // A message marked LL_NONE is dropped too, so setting the level to LL_NONE silences
    // everything: with that threshold each level is either below it or not below LL_NONE.
    if (level < s.level || level >= LL_NONE)
        return;
    if (s.sink) {
        s.sink(level, text);
        return;
    }
    std::fprintf(stderr, "orv %s: %s\n", levelName(level), text.c_str());
}

void Log::setLevel(LogLevel level) {
    state().level = level;
}

LogLevel Log::getLevel() {
    return state().level;
}

void Log::setSink(Sink sink) {
    state().sink = std::move(sink);
}

} // namespace Orv
