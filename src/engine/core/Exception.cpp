// Exception: the engine's error number, description and source, and the message built from them.
#include "Orv/Exception.h"

namespace Orv {

Exception::Exception(int number, const String& description, const String& source, const char* file,
                     long line)
    : mNumber(number), mDescription(description), mSource(source), mFile(file ? file : ""),
      mLine(line) {
    mFullDescription =
        "Orv exception " + std::to_string(mNumber) + ": " + mDescription + " in " + mSource;
    if (!mFile.empty())
        mFullDescription += " at " + mFile + " (line " + std::to_string(mLine) + ")";
}

} // namespace Orv
