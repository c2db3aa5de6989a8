#include "image/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Orv {

namespace {

// libjpeg reports errors through a callback that must not return: it jumps back to the decode.
// Warnings (such as data that ends early, which it would fill with grey) count as errors too.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void fail(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->jump, 1);
}

void warn(j_common_ptr info, int level) {
    if (level < 0)
        fail(info);
}

} // namespace

bool looksLikeJpeg(const uint8* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

uint8* decodeJpeg(const uint8* data, std::size_t size, std::size_t& width, std::size_t& height,
                  const std::function<String(int width, int height)>& refuse, String& reason) {
    // Only plain data lives across the jump: nothing here has a destructor to skip.
    jpeg_decompress_struct info;
    ErrorTrap trap;
    uint8* volatile pixels = nullptr;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = fail;
    trap.manager.emit_message = warn;
    trap.message[0] = '\0';
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        reason = String("corrupt or truncated data (") + trap.message + ")";
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const String refusal = refuse(int(info.image_width), int(info.image_height));
    if (!refusal.empty()) {
        jpeg_destroy_decompress(&info);
        reason = refusal;
        return nullptr;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = std::size_t(info.output_width) * 4;
    pixels = new uint8[rowBytes * info.output_height];
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    jpeg_destroy_decompress(&info);
    return pixels;
}

} // namespace Orv
