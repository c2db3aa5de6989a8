// What the host checks around its label call: the GL state it reads back with glGet*.
#pragma once
#include <epoxy/gl.h>

#include <string>
#include <vector>

/// The values of every piece of GL state the label library is to leave as found, read with
/// glGet* from the current context, each with its name for a report.
class GLStateRecord {
public:
    /// Reads the state now.
    static GLStateRecord read();
    /// The names of the values that differ from `other`'s, empty when all are equal.
    std::vector<std::string> differences(const GLStateRecord& other) const;

private:
    std::vector<std::string> mNames;
    std::vector<double> mValues;
};
