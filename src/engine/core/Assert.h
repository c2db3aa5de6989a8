#pragma once
// ORV_ASSERT(condition, message) checks an internal invariant in debug builds (NDEBUG not
// defined, as in the sanitizer builds): a broken one prints the message, the condition, the file
// and the line to stderr and aborts. Release builds never evaluate the condition. Bad input from
// a host is never an assertion: it gets an Exception or the documented result.
#include <cstdio>
#include <cstdlib>

#ifdef NDEBUG
#define ORV_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#else
#define ORV_ASSERT(condition, message)                                                             \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::Orv::assertionFailed(#condition, message, __FILE__, __LINE__))
#endif

namespace Orv {

[[noreturn]] inline void assertionFailed(const char* condition, const char* message,
                                         const char* file, int line) {
    std::fprintf(stderr, "%s:%d: internal invariant broken: %s (%s)\n", file, line, message,
                 condition);
    std::abort();
}

} // namespace Orv
