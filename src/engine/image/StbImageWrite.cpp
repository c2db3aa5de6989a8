// The PNG and BMP writers, compiled from the system's single-file header into the engine with its
// flags. Fuzzing builds leave their instrumentation out (CMakeLists.txt): they write the pixels
// the engine gives them, and their per-pixel loop would otherwise take most of a fuzzer's time.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image_write.h>
#pragma GCC diagnostic pop
