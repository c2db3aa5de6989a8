#pragma once
#include "Orv/Prerequisites.h"

#include <exception>

namespace Orv {

/// The engine's one exception type, thrown and caught by value.
class ORV_EXPORT Exception : public std::exception {
public:
    enum ExceptionCodes {
        ERR_CANNOT_WRITE_TO_FILE = 1,
        ERR_INVALID_STATE = 2,
        ERR_INVALIDPARAMS = 3,
        ERR_RENDERINGAPI_ERROR = 4,
        ERR_FILE_NOT_FOUND = 5,
        ERR_DUPLICATE_ITEM = 6,
        ERR_ITEM_NOT_FOUND = 7,
        ERR_INTERNAL_ERROR = 8,
        ERR_NOT_IMPLEMENTED = 9,
    };

    Exception(int number, const String& description, const String& source, const char* file,
              long line);

    int getNumber() const noexcept { return mNumber; }
    const String& getDescription() const noexcept { return mDescription; }
    const String& getSource() const noexcept { return mSource; }
    const String& getFile() const noexcept { return mFile; }
    long getLine() const noexcept { return mLine; }
    /// One readable line: number, description, source, file and line.
    const String& getFullDescription() const noexcept { return mFullDescription; }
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
