#pragma once
// Collects what the engine logs while it lives, in place of the default sink.
#include "Orv/Log.h"

#include <utility>
#include <vector>

namespace Orv {

class LogCapture {
public:
    LogCapture() {
        Log::setSink([this](LogLevel level, const String& text) {
            mLines.push_back({level, text});
        });
    }
    ~LogCapture() { Log::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::pair<LogLevel, String>>& lines() const { return mLines; }

private:
    std::vector<std::pair<LogLevel, String>> mLines;
};

} // namespace Orv
