// UTF-8 to UTF-16 and back, with U+FFFD for ill-formed input; used by the tree (units keep UTF-16
// copies of their words and font) and the renderer (the rasteriser reads them).
#include "common/Utf16.h"

#include <new>

namespace Orv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

/// Decodes the next code point of [p, end) and advances p; an ill-formed sequence yields U+FFFD
/// and consumes only its maximal subpart, so the byte that broke it is decoded again.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int trail;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0; // overlong below U+0800
        else if (lead == 0xED)
            hi = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90; // overlong below U+10000
        else if (lead == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return kReplacement; // stray continuation, C0, C1 or F5..FF
    }
    for (int i = 0; i < trail; ++i, lo = 0x80, hi = 0xBF) {
        if (p == end || *p < lo || *p > hi)
            return kReplacement;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

/// Calls `emit` with the UTF-16 code units of every code point of `text`.
template <typename Emit> void forEachUtf16Unit(const std::string& text, Emit emit) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    while (p != end) {
        const char32_t cp = decodeUtf8(p, end);
        if (cp >= 0x10000) {
            emit(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            emit(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            emit(static_cast<uint16_t>(cp));
        }
    }
}

void appendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHighSurrogate(uint16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(uint16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

uint16_t* utf8ToUtf16(const std::string& text) {
    size_t units = 0;
    forEachUtf16Unit(text, [&units](uint16_t) { ++units; });
    uint16_t* result = new (std::nothrow) uint16_t[units + 1];
    if (!result)
        return nullptr;
    uint16_t* out = result;
    forEachUtf16Unit(text, [&out](uint16_t unit) { *out++ = unit; });
    *out = 0;
    return result;
}

std::string utf16ToUtf8(const uint16_t* text, size_t maxUnits) {
    std::string out;
    if (!text)
        return out;
    for (size_t i = 0; i < maxUnits && text[i]; ++i) {
        const uint16_t unit = text[i];
        if (isHighSurrogate(unit) && isLowSurrogate(text[i + 1])) {
            if (i + 1 == maxUnits)
                break;
            appendUtf8(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(kReplacement, out);
        } else {
            appendUtf8(unit, out);
        }
    }
    return out;
}

} // namespace Orv
