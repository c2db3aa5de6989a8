// The image readers, compiled from the system's single-file header into the engine, so that they
// are built with the engine's flags (sanitizers and fuzzing instrumentation included).
// The formats hosts use for pictures, but JPEG (libjpeg-turbo reads it: this decoder indexes its
// Huffman tables out of bounds on corrupt streams). The others stay out: the PNM reader writes
// past its buffer on 16-bit files, and the rest only widen what outside bytes can reach.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop
