// Image decoding from arbitrary bytes, from memory and through a file: every outcome is an image
// or an engine exception.
#include "Orv/Exception.h"
#include "Orv/Image.h"
#include "Orv/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

/// The file inputs go through, one a process, removed when the process exits.
struct InputFile {
    const std::string path = "/tmp/orvlabel_image_fuzzer_" + std::to_string(::getpid()) + ".img";
    ~InputFile() { ::unlink(path.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Orv::Log::setLevel(Orv::LL_NONE), true);
    (void)quiet;
    Orv::Image image;
    try {
        // One input in eight goes through a file, so that the file reading is fuzzed as well.
        if (size > 0 && (data[0] & 7) == 0) {
            static const InputFile input;
            if (FILE* file = std::fopen(input.path.c_str(), "wb")) {
                std::fwrite(data, 1, size, file);
                std::fclose(file);
            }
            image.load(input.path);
        } else {
            image.loadFromMemory(data, size, "fuzz input");
        }
    } catch (const Orv::Exception&) {
        return 0;
    }
    // A decoded image is whole: every byte of its pixels is readable.
    if (image.getWidth() == 0 || image.getHeight() == 0 ||
        image.getWidth() > Orv::Image::MAX_DIMENSION ||
        image.getHeight() > Orv::Image::MAX_DIMENSION)
        std::abort();
    volatile Orv::uint8 sink = 0;
    const Orv::uint8* pixels = image.getData();
    for (size_t i = 0; i < image.getSize(); i += 4093)
        sink = sink ^ pixels[i];
    sink = sink ^ pixels[image.getSize() - 1];
    return 0;
}
