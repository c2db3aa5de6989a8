// Sanitizer settings for this test binary, read by the sanitizer runtime at start-up.
// fontconfig keeps a few bytes of its parsed configuration unreachable after Pango's font-map
// thread loads it; nothing of ours is involved. Matching that frame needs whole allocation stacks,
// which frame-pointer unwinding loses inside the system libraries.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:FcInitLoadConfigAndFonts\n";
}
