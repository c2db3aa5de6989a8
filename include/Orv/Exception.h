#pragma once
#include "Orv/Prerequisites.h"

#include <exception>

namespace Orv {

/// The engine's one exception type, thrown and caught by value.
class ORV_EXPORT Exception : public std::exception {
public:
    /// The numbers the engine throws with; hosts may throw others.
    enum ExceptionCodes {
        ERR_CANNOT_WRITE_TO_FILE = 1, ///< a file could not be written
        ERR_INVALID_STATE = 2,        ///< the call does not fit the object's state
        ERR_INVALIDPARAMS = 3,        ///< a value passed is out of range or unusable
        ERR_RENDERINGAPI_ERROR = 4,   ///< the render system failed
        ERR_FILE_NOT_FOUND = 5,       ///< a file is missing or unreadable
        ERR_DUPLICATE_ITEM = 6,       ///< the name is taken
        ERR_ITEM_NOT_FOUND = 7,       ///< nothing of that name exists
        ERR_INTERNAL_ERROR = 8,       ///< an internal fault
        ERR_NOT_IMPLEMENTED = 9,      ///< the engine does not do that
    };

    /// Usually thrown through ORV_EXCEPT, which fills in the file and line.
    Exception(int number, const String& description, const String& source, const char* file,
              long line);

    /// One of ExceptionCodes, or the thrower's own number.
    int getNumber() const noexcept { return mNumber; }
    /// What went wrong, naming the file or value and the reason.
    const String& getDescription() const noexcept { return mDescription; }
    /// The function that threw, e.g. "Image::load".
    const String& getSource() const noexcept { return mSource; }
    /// The source file that threw.
    const String& getFile() const noexcept { return mFile; }
    /// The line that threw.
    long getLine() const noexcept { return mLine; }
    /// One readable line: number, description, source, file and line.
    const String& getFullDescription() const noexcept { return mFullDescription; }
    /// getFullDescription(), valid while the exception lives.
    const char* what() const noexcept override { return mFullDescription.c_str(); }

private:
    int mNumber;
    String mDescription;
    String mSource;
    String mFile;
    long mLine;
    String mFullDescription;
};

} // namespace Orv

#define ORV_EXCEPT(number, description, source)                                                    \
    throw ::Orv::Exception((number), (description), (source), __FILE__, __LINE__)
