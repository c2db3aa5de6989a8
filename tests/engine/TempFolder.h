/*
 * Owns one directory for the lifetime of the object: the constructor fills the path, the other
 * members derive file names from it, and every path handed out goes stale on destruction.
 */
#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it when the
// fixture ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        mPath = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing, as an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    // A copy would delete the same folder while the other still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::string file(const std::string& name) const { return (mPath / name).string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string filePath = file(name);
        std::filesystem::create_directories(std::filesystem::path(filePath).parent_path());
        std::ofstream(filePath, std::ios::binary) << bytes;
        return filePath;
    }

private:
    std::filesystem::path mPath;
};
